#pragma once
// The catalogue side of playing: binds the catalogue to the chosen driver. Views and commands
// hand it item IDs or a play list; it turns them into the driver's play list (the IDs for a
// driver that implements IKXFrendlyPlayer, a temporary play-list file for the others), keeps
// the now-playing item when the list changes, follows catalogue changes that touch the list,
// and polls the driver every 200 ms on a watch thread to broadcast the now-playing item and to
// count plays and skips.
//
// The temporary play list is written into the user's private runtime folder, never into a
// user's own play-list file; a list that cannot be written is a failed hand-over.
//
// Thread rules: everything here runs on the main thread, except the watch thread's polls of
// the driver; all that changes the catalogue or notifies runs on the main thread through
// blocking calls from the watch thread. The watch thread touches no widget.

#include "filework/KXPlayerServices.h"
#include "players/Player.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TCustomDBPlayList;
class TKXDataBase;

class TKXPlayer : public TKXPlayerServices
{
public:
    enum class TWatchMode {
        wmThread, // the watch thread polls every WatchInterval ms
        wmManual, // nothing polls: the caller runs WatchRound itself (one round stands for 200 ms)
    };
    static constexpr int WatchInterval = 200;

    explicit TKXPlayer(TKXDataBase* parent, TWatchMode mode = TWatchMode::wmThread);
    ~TKXPlayer() override;
    TKXPlayer(const TKXPlayer&) = delete;
    TKXPlayer& operator=(const TKXPlayer&) = delete;

    // True only when a temporary play-list file was written and handed to a driver without
    // IKXFrendlyPlayer; callers may ignore it.
    bool Play(const TDBFieldIDList& playList, int position, void* monitorDlg);
    bool Play(TCustomDBPlayList* playList, int position, void* monitorDlg);
    bool Enqueue(const TDBFieldIDList& playList, void* monitorDlg);
    bool Enqueue(TCustomDBPlayList* playList, void* monitorDlg);
    bool SilentChangePlayList(TCustomDBPlayList* playList, void* monitorDlg, bool skipNextPlChange);
    bool SilentChangePlayList(const TDBFieldIDList& playList, void* monitorDlg);
    void DisconectPlaylist();

    TDBFieldID NowPlayningID() const override;
    void DoHardPause(TDBFieldID itemID) override;
    void DoHardUnPause() override;
    bool InHardPause() const { return FHardPauseCount > 0; }

    TCustomPlayer* Control() const { return FPlayer; }
    void SetControl(TCustomPlayer* value);
    TCustomDBPlayList* PlayList() const { return FPlayList; }
    TCustomDBPlayList* InternalPlayList() const { return FInternalPlaylistList.get(); }
    TKXDataBase* Parent() const { return FParent; }
    int NowPlayningIDX() const;
    void SetNowPlayningIDX(int index);
    int ToPlayPt = 40; // share of a track, in percent, that counts as played

    virtual void DBNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

    // One poll of the driver, as the watch thread runs it every 200 ms.
    void WatchRound();
    // The temporary play list's path in Windows form; empty when the runtime folder is unusable.
    static QString TemporaryPlayListPath();

private:
    struct TWatchState
    {
        int NPIndex = -1;
        QString NPFileName;
        TDBFieldID NP = nullptr;
        bool IsSkipAction = false;
        int PlayTime = 0; // ms of the current track heard; -1 once its play was counted
    };

    void ChooseStartDriver();
    void PlayIndex(int index);
    void HandPlayListChanging(TCustomDBPlayList* list);
    bool HandToDriver(TCustomDBPlayList* list, void* monitorDlg);
    void NowPlayingChanged();
    void CountPlay();
    void WatchLoop();
    // Returns once no watch round uses the driver it read before the switch, so that the
    // caller may destroy the driver it let go.
    void WaitForWatchRound();
    // Runs fn on the main thread and waits; skipped once the player is being destroyed.
    void Synchronize(const std::function<void()>& fn);

    int FHardPauseCount = 0;
    TCustomDBPlayList* FPlayList = nullptr;
    TCustomPlayer* FPlayer = nullptr;
    TKXDataBase* FParent;
    std::unique_ptr<TCustomDBPlayList> FInternalPlaylistList;
    TCustomDBPlayList* TemporalyPlayList = nullptr;
    std::unique_ptr<TCustomPlayer> FNullPlayer;
    TDBFieldIDList ListMirror;
    bool SkipNextPlChange = false;
    int FHardPausePos = -1;
    TPlayState SaveState = psStop;
    bool DontStartPlayer = false;
    int FOwnListChange = 0; // changes of lists made here, which the notifications must not echo

    std::atomic<TCustomPlayer*> FWatchedDriver{nullptr};
    std::atomic<bool> FWatchedHasList{false};
    mutable std::mutex FWatchLock; // the watch state, shared by the watch thread and the main thread
    TWatchState FWatch;
    TWatchMode FMode;
    std::unique_ptr<QObject> FMainThread; // the context the watch thread's calls run in
    std::atomic<bool> FTerminated{false};
    // Set while the main thread waits for the watch thread: its waits for the main thread
    // give up then (the player is going, or a driver switch waits for the round to end).
    std::atomic<bool> FGiveUpWaits{false};
    std::mutex FRoundLock;
    std::condition_variable FRoundEnded;
    bool FInRound = false; // the watch thread is amid a round with the driver it read
    std::thread FWathThread;
};
