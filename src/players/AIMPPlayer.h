#pragma once
// The driver of the outside player AIMP 3. AIMP's window of the class "Winamp v1.x" speaks the
// Winamp protocol (TWinampPlaer); the program's own plug-in for AIMP, "aimptokx.dll", opens
// the helper window "korvex_to_aimp" inside AIMP, through which the driver hands catalogue
// items over as file-information records (AIMPHelperFileRecord.h), reads the now-playing file name
// (the helper's window text) and asks whether AIMP plays the program's list. Without the
// helper window the driver falls back to the plain Winamp protocol and hands no items.
//
// The plug-in shipped beside the program ("plugins/aimptokx.dll") is copied into AIMP's
// folder on request, as the user's own file copy: no elevation, and a clear message when the
// folder cannot be written.
//
// Thread rules: as TWinampPlaer; frEnqueueFiles and InstallPlugin on the main thread.

#include "players/PlayerTechInfo.h"
#include "players/WinampPlayer.h"

#include <QCoreApplication>

#include <functional>
#include <mutex>
#include <optional>

// Requests to the helper window (lParam of KXM_AIMPCOMMAND).
enum : uint32_t { KXM_AIMPCOMMAND = WM_USER + 1 };
enum TAIMPRequest : int64_t {
    aimpBeginTransfer = 2, aimpEndTransfer = 3, aimpIsOwnPlayList = 4, aimpProgramClosing = 5,
};
// Data codes of WM_COPYDATA to the helper window.
enum TAIMPDataCode : int64_t { aimpdcItems = 1, aimpdcTreePages = 2 };

class TAIMPPlayer : public TWinampPlaer, public IKXFrendlyPlayer
{
public:
    using TVersionReader = std::function<std::optional<TFileVersionInfo>(const QString& fileName)>;

    // programFolder holds "plugins/aimptokx.dll"; versions of program files are read by
    // readVersion.
    explicit TAIMPPlayer(const QString& programFolder = QCoreApplication::applicationDirPath(),
                         TVersionReader readVersion = ReadFileVersionInfo);
    ~TAIMPPlayer() override;

    void UpdateTechInfo() override;
    intptr_t ExecAction(TPlayerAction action, intptr_t data) override;
    QString KeyName() const override { return QStringLiteral("aimp"); }
    void InstallPlugin() override;
    void frEnqueueFiles(TKXDataBase& dataBase, const TDBFieldIDList& idList) override;

    // The helper window, or an invalid target when AIMP or the plug-in does not run.
    TMessageTarget AIMPHelperHandle() const;
    // WM_COPYDATA of data under code to the helper window; nothing without one.
    void SentData(int64_t code, const QByteArray& data);

    QString PlugDir() const;
    QString InstaledPluginVersion() const;
    QString CurPluginVersion() const { return FCurPluginVer; }

    static QString HelperClassName() { return QStringLiteral("korvex_to_aimp"); }
    // Waits this long for the helper window after starting AIMP.
    static constexpr int LaunchWaitMs = 6000;

protected:
    QString ExeFileName() const override { return QStringLiteral("aimp3.exe"); }
    void LaunchPlayer() override;

private:
    intptr_t HelperAction(const TMessageTarget& helper, TPlayerAction action, intptr_t data);
    intptr_t ReadNowPlayningFileName(const TMessageTarget& helper);
    QString ShippedPluginPath() const;
    QString InstalledPluginFolder() const;
    // The product version of a plug-in file; "0" for a file whose version cannot be read,
    // empty when the file is missing.
    QString PluginVersionOf(const QString& fileName) const;
    QString PluginTechInfo(const QString& pluginPath) const;

    QString FProgramFolder;
    TVersionReader FReadVersion;
    mutable std::mutex FLock; // the fields below, asked from the watch thread too
    QString FPlugDir;
    QString FCurPluginVer;
    QString FInstaledPluginVersion;
    QString FPlayningFileNameBuf;
};
