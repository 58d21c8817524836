#pragma once
// The player driver interface. The program does not play audio itself: it drives a player
// through a driver, and every command and question goes through one operation,
// ExecAction(action, data). The public calls and properties below are thin wrappers over it.
// A plain TCustomPlayer answers every action with 0 and stands in when no driver is chosen
// (the null player).
//
// ExecAction's result is pointer-sized: the text actions (exComment, exDisplayName,
// exTechInfo, exExeNameFilter) answer with a pointer to a NUL-terminated UTF-16 text that the
// driver keeps; the caller copies it at once (the wrappers do).
//
// Thread rules: called from the main thread and from the catalogue player's watch thread,
// which reads Ready, NowPlayningIndex, PlayningFileName, NowPlayningTotalTime and PlayState.
// The texts a driver keeps are guarded by its lock, so the watch thread reads them whole.

#include "items/KXIDLists.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>

class TKXDataBase;

enum TPlayState : uint8_t { psPlay, psStop, psPause, psUnknown };

enum TPlayerAction : uint8_t {
    paPlay, paStop, paPause, paGetPosition, paSetPosition, paGetNowPlayningTotalTime, paGetPlayState,
    paGoNext, paGoPrev, paSeecForward, paSeecRewird, paGetPlayListItemsCount, paGetNowPlayningIndex,
    paGetNowPlayningFileName, paSetNowPlayningIndex, paWritePlayList, paClearPlayList, paGetShuffle,
    paSetShuffle, paGetRepeat, paSetRepeat, paGetMaxVolume, paGetVolume, paSetVolume, paClose,
    exGetCanUsePlaer, exComment, exDisplayName, exTechInfo, exNeedExeName, exExeNameFilter, exNeedPlugin,
    exCheckPlugin, exReady, exPluginInstall, exStartPlayer, exShowConfig,
};
constexpr int PlayerActionCount = exShowConfig + 1;

// A driver that takes catalogue item IDs and builds its play list from the catalogue itself;
// the others get a play-list file. Support is asked by casting to this interface alone.
class IKXFrendlyPlayer
{
public:
    virtual ~IKXFrendlyPlayer() = default;
    // The driver may keep an ID list bound to the catalogue, so it takes it changeable.
    virtual void frEnqueueFiles(TKXDataBase& dataBase, const TDBFieldIDList& idList) = 0;
};

// Raw state of paGetPlayState: 0 stopped, 1 playing, 3 paused, anything else unknown.
TPlayState PlayStateFromRaw(intptr_t raw);

class TCustomPlayer
{
public:
    TCustomPlayer() = default;
    virtual ~TCustomPlayer() = default;
    TCustomPlayer(const TCustomPlayer&) = delete;
    TCustomPlayer& operator=(const TCustomPlayer&) = delete;

    // Rebuilds the technical information from the program file's version data.
    virtual void UpdateTechInfo();
    virtual intptr_t ExecAction(TPlayerAction action, intptr_t data);
    virtual QString GetPlayListFileName() { return {}; }
    virtual bool GetPlayList(QStringList& list) { return false; }
    // The desktop's handler opens the file.
    virtual void PlayFile(const QString& fileName);
    // No desktop here offers an "enqueue" verb: nothing in the base class.
    virtual void EnqueueFile(const QString& fileName) {}
    virtual void ShowPlayer() {}
    virtual bool FindExe() { return NeedExeName(); }
    // The driver's key in PlayersList, in the settings and in the registry.
    virtual QString KeyName() const { return QStringLiteral("NULL Player"); }
    virtual void InstallPlugin() {}

    void StartPlayer() { ExecAction(exStartPlayer, 0); }
    // Sets the now-playing index first when it is 0 or more.
    void Play(int playListIndex);
    void PlayPause();
    void Pause() { ExecAction(paPause, 0); }
    void Stop() { ExecAction(paStop, 0); }
    void GoToNexTrack() { ExecAction(paGoNext, 0); }
    void GoToPrevTrack() { ExecAction(paGoPrev, 0); }
    void SeecForward() { ExecAction(paSeecForward, 0); }
    void SeekRewird() { ExecAction(paSeecRewird, 0); }
    void ClearPlayList() { ExecAction(paClearPlayList, 0); }
    void Close() { ExecAction(paClose, 0); }
    bool CheckPlugin() { return ExecAction(exCheckPlugin, 0) != 0; }
    void ShowConfig(uintptr_t monitorForm) { ExecAction(exShowConfig, intptr_t(monitorForm)); }

    bool CanUsePlaer() { return ExecAction(exGetCanUsePlaer, 0) != 0; }
    QString Comment() { return TextOf(exComment); }
    QString DisplayName() { return TextOf(exDisplayName); }
    QString TechInfo() { return TextOf(exTechInfo); }
    QString ExeNameFilter() { return TextOf(exExeNameFilter); }
    bool IsFrendlyPlayer() const { return false; } // nothing relies on it; ask the interface
    int MaxVolume() { return int(ExecAction(paGetMaxVolume, 0)); }
    bool NeedExeName() { return ExecAction(exNeedExeName, 0) != 0; }
    bool NeedPlugin() { return ExecAction(exNeedPlugin, 0) != 0; }
    bool Ready() { return ExecAction(exReady, 0) != 0; }
    int NowPlayningIndex() { return int(ExecAction(paGetNowPlayningIndex, 0)); }
    void SetNowPlayningIndex(int index) { ExecAction(paSetNowPlayningIndex, index); }
    int NowPlayningTotalTime() { return int(ExecAction(paGetNowPlayningTotalTime, 0)); }
    int PlayListItemsCount() { return int(ExecAction(paGetPlayListItemsCount, 0)); }
    QString PlayningFileName();
    TPlayState PlayState() { return PlayStateFromRaw(ExecAction(paGetPlayState, 0)); }
    void SetPlayState(TPlayState value);
    int Position() { return int(ExecAction(paGetPosition, 0)); }
    void SetPosition(int ms) { ExecAction(paSetPosition, ms); }
    bool RepeatTrack() { return ExecAction(paGetRepeat, 0) != 0; }
    void SetRepeatTrack(bool value) { ExecAction(paSetRepeat, value ? 1 : 0); }
    bool Shuffle() { return ExecAction(paGetShuffle, 0) != 0; }
    void SetShuffle(bool value) { ExecAction(paSetShuffle, value ? 1 : 0); }
    int Volume() { return int(ExecAction(paGetVolume, 0)); }
    void SetVolume(int value) { ExecAction(paSetVolume, value); }
    QString PlayerExeName() const;
    void SetPlayerExeName(const QString& value);
    bool InUse() const { return FInUse; }
    void SetInUse(bool value) { FInUse = value; }
    QString PlayerVersion() const;

protected:
    // A driver's answer to paGetNowPlayningFileName stores the name here.
    void SetPlayningFileNameField(const QString& value);
    void SetTechInfoField(const QString& techInfo, const QString& version);
    QString TechInfoField() const;
    // Keeps text for a text action's answer until the next one of this driver.
    intptr_t KeepText(const QString& text);

private:
    QString TextOf(TPlayerAction action);

    mutable std::mutex FTextLock; // FPlayerExeName, FTechInfo, FPlayerVersion, FPlayningFileName
    QString FPlayerExeName;
    bool FInUse = false;
    QString FTechInfo;
    QString FPlayerVersion;
    QString FPlayningFileName;
    QString FAnswerText;
};

struct TMessageTarget;
// The full path of the program file of the process that owns a player's window (endpoint);
// empty when it cannot be told.
QString GetWindowExeName(const TMessageTarget& window);
