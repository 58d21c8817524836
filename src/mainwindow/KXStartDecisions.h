#pragma once
// What the main window decides while it comes up, apart from its widgets: which catalogue
// file to open, how the catalogue's questions are answered, which player driver to take when
// none is usable, and what the media keys do.
//
// Questions and warnings go through the question service. Thread rules: main thread only.

#include "catalogue/KXDataBase.h"
#include "mainwindow/KXMainSettings.h"
#include "players/Player.h"

#include <functional>

class TKXPlayer;
class TPlayersList;

using TFileExists = std::function<bool(const QString& path)>;

// The catalogue file to open at start, empty for none: the command-line path when it names an
// existing file other than a tree file (".kxt" only warns), else "DBFileName" when it exists;
// "ForceOpenFileName" wins when "ForceOpenFile" is on and the file exists.
QString ChooseCatalogueFile(const TKXMainSettings& settings, const QString& commandLinePath,
                            const TFileExists& fileExists);

// The catalogue's data queries: 1 a name for a newly seen disc, 2 insert a disc, 3 records
// already in a play list (the answer, a TPlayListDupMode, in the low byte of param.Data).
void HandleDataQuery(TKXDataBase* sender, uint32_t queryReason, TKXMultiQueryParam& param, void* data);

// After the fade-in: when the current driver cannot be used, the null player gives way to the
// first registered driver that finds its program or can be used; a driver that lacks its
// plug-in inside the player offers to install it; otherwise the user is offered the player
// settings (openSettings).
void CheckPlayer(TKXPlayer& player, const TPlayersList& drivers, const std::function<void()>& openSettings);

// The four media keys as global hot keys: each gets an identifier from the desktop, or -1
// when the desktop offers none (the keys are then simply unavailable).
enum TKXMediaKey { mkNextTrack, mkPrevTrack, mkStop, mkPlayPause };

class IKXGlobalHotKeys
{
public:
    virtual ~IKXGlobalHotKeys() = default;
    // The identifier of the registered key, -1 when it cannot be had.
    virtual int RegisterHotKey(const QString& atomName, TKXMediaKey key) = 0;
    virtual void UnregisterHotKey(int id) = 0;
};

class TKXMediaHotKeys
{
public:
    static QString AtomName(TKXMediaKey key);

    void Register(IKXGlobalHotKeys* desktop);
    void Unregister();
    // Tells the driver what the key with this identifier asks; false when it is none of ours.
    bool HandleHotKey(int id, TCustomPlayer* driver) const;

    int idNextTrack = -1, idPrevTrack = -1, idStop = -1, idPlayPause = -1;

private:
    IKXGlobalHotKeys* FDesktop = nullptr;
};
