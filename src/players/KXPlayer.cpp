/*
 * Keeps the play list, the driver's copy of it and the catalogue's play and skip counts in step.
 * Playing, enqueueing and followed list edits pass through SilentChangePlayList, which hands the
 * items to the driver and records them in ListMirror, so that a driver index can be turned back
 * into an item ID. The watch thread polls the driver into FWatch, guarded by FWatchLock, and
 * passes its findings to NowPlayingChanged and CountPlay through Synchronize. SetControl and the
 * destructor make that thread give up its own waits before they wait for it, or the two threads
 * would block each other.
 */
#include "players/KXPlayer.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "platform/DriveTable.h"
#include "platform/Registry.h"
#include "platform/UserRuntimeFolder.h"
#include "players/KXMainThreadCall.h"
#include "players/KXPlayerNotificationList.h"
#include "players/PlayersList.h"
#include "util/KXFormatUtils.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

const QString SettingsKey = QStringLiteral("\\Software\\BROX\\Korvex");
const QString PlayerValue = QStringLiteral("Palyer");

constexpr int SkipMinimumMs = 10000; // heard longer than this ...
constexpr double SkipShare = 0.4;    // ... and less than this share of the track: skipped

// Stays at 65535 instead of wrapping to 0, so a full counter never looks like an item that was not
// played or skipped.
uint16_t RaisedCount(uint16_t count)
{
    return count == UINT16_MAX ? count : uint16_t(count + 1);
}

// Leaves the count of changes made by the player itself when the scope ends.
struct TOwnChange
{
    // A counter rather than a flag, so that scopes may nest; DBNotify ignores list notifications
    // until the outermost one has ended.
    explicit TOwnChange(int& counter) : Counter(counter) { ++Counter; }
    ~TOwnChange() { --Counter; }
    int& Counter;
};

} // namespace

TKXPlayer::TKXPlayer(TKXDataBase* parent, TWatchMode mode)
    : FParent(parent), FMode(mode), FMainThread(std::make_unique<QObject>())
{
    FInternalPlaylistList = std::make_unique<TCustomDBPlayList>(parent, idumDelete, this);
    FInternalPlaylistList->SetName(QStringLiteral("Воспроизводится"));
    FPlayList = FInternalPlaylistList.get();
    FWatchedHasList = true;
    // Stands in when no driver is chosen, so FPlayer can be used without a null check.
    FNullPlayer = std::make_unique<TCustomPlayer>();
    FPlayer = FNullPlayer.get();
    FWatchedDriver = FPlayer;
    PlayerNotifications().Register(this);
    // Started only after FWatchedDriver and the list flag are set, because the loop reads both.
    if (FMode == TWatchMode::wmThread)
        FWathThread = std::thread([this] { WatchLoop(); });
    ChooseStartDriver();
}

TKXPlayer::~TKXPlayer()
{
    try {
        TRegistry registry;
        if (registry.OpenKey(SettingsKey, true))
            registry.WriteString(PlayerValue, FPlayer->KeyName());
    } catch (...) {
        // the choice is simply not remembered
    }
    FTerminated = true;
    // Set before the join: the watch thread may be waiting for a call queued to this very thread,
    // which cannot run it while it sits in join.
    FGiveUpWaits = true;
    if (FWathThread.joinable())
        FWathThread.join();
    PlayerNotifications().Unregister(this);
    FMainThread.reset(); // drops the watch thread's calls still queued
    FPlayList = nullptr;
    FInternalPlaylistList.reset();
    ListMirror.clear();
}

// A remembered key that the players list knows wins even if that driver is not ready; otherwise
// the first ready driver is taken, and with none the null driver stays.
void TKXPlayer::ChooseStartDriver()
{
    QString key;
    try {
        TRegistry registry;
        if (registry.OpenKeyReadOnly(SettingsKey))
            key = registry.ReadString(PlayerValue);
    } catch (...) {
        key.clear();
    }
    TCustomPlayer* chosen = key.isEmpty() ? nullptr : PlayersList().Find(key);
    for (int i = 0; !chosen && i < PlayersList().Count(); ++i) {
        if (PlayersList().GetItem(i)->Ready())
            chosen = PlayersList().GetItem(i);
    }
    if (chosen)
        SetControl(chosen);
    if (IsBuiltInPlayer(FPlayer))
        FPlayer->StartPlayer();
}

void TKXPlayer::SetControl(TCustomPlayer* value)
{
    if (!value)
        value = FNullPlayer.get();
    if (value == FPlayer)
        return;
    TCustomPlayer* old = FPlayer;
    old->SetInUse(false);
    old->SetNowPlayningIndex(-1);
    // Done while FPlayer is still the old driver, so the empty list goes to that one and not to
    // its successor.
    Play(TDBFieldIDList(), 1, nullptr);
    if (IsBuiltInPlayer(old))
        old->Close();
    FPlayer = value;
    // Published before the wait: when WaitForWatchRound finds no round under way it returns at
    // once, relying on the next round to read this new value.
    FWatchedDriver = value;
    WaitForWatchRound();
    if (IsBuiltInPlayer(value))
        value->StartPlayer();
    value->SetNowPlayningIndex(-1);
    FParent->Notify(kxnPlayerDriverChanged);
    value->SetInUse(true);
}

QString TKXPlayer::TemporaryPlayListPath()
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return TDriveTable::Current().ToWindowsPath(folder + QStringLiteral("/brox.m3u8"));
}

bool TKXPlayer::Play(const TDBFieldIDList& playList, int position, void* monitorDlg)
{
    // The wrapper lives only for this call. TemporalyPlayList marks it, so that
    // SilentChangePlayList copies its items into the internal list instead of keeping a pointer to
    // it.
    TCustomDBPlayList wrapper(FParent, idumDelete, this, playList);
    TemporalyPlayList = &wrapper;
    struct TForget
    {
        TCustomDBPlayList*& List;
        ~TForget() { List = nullptr; }
    } forget{TemporalyPlayList};
    // On leaving, also by an exception, forget is destroyed before wrapper, so the mark is cleared
    // before the list it points to goes.
    return Play(&wrapper, position, monitorDlg);
}

bool TKXPlayer::Play(TCustomDBPlayList* playList, int position, void* monitorDlg)
{
    const bool result = SilentChangePlayList(playList, monitorDlg, false);
    // The start does not depend on result, since a hand-over to an IKXFrendlyPlayer driver answers
    // false even when it went well.
    if (FPlayList && FPlayList->Count() > 0)
        PlayIndex(position);
    return result;
}

bool TKXPlayer::Enqueue(const TDBFieldIDList& playList, void* monitorDlg)
{
    TCustomDBPlayList* internal = FInternalPlaylistList.get();
    if (!FPlayList)
        FPlayList = internal;
    // Another list, perhaps a user's own, is first copied into the internal one, so that the added
    // items do not end up in it.
    if (FPlayList != internal) {
        FParent->Notify(kxnPlayerInternalList, internal, nullptr);
        {
            TOwnChange own(FOwnListChange);
            internal->SetItems(FPlayList->List);
        }
        FPlayList = internal;
        FParent->Notify(kxnPlayerListReplaced, internal, nullptr);
    }
    {
        TOwnChange own(FOwnListChange);
        FPlayList->AddList(playList, monitorDlg);
    }
    // Hands over the whole list, not just the added items. FPlayList is already the internal list
    // here, so kxnPlayerListReplaced is not sent a second time.
    return SilentChangePlayList(FPlayList, monitorDlg, true);
}

bool TKXPlayer::Enqueue(TCustomDBPlayList* playList, void* monitorDlg)
{
    return Enqueue(playList ? playList->List : TDBFieldIDList(), monitorDlg);
}

bool TKXPlayer::SilentChangePlayList(const TDBFieldIDList& playList, void* monitorDlg)
{
    {
        TOwnChange own(FOwnListChange);
        FInternalPlaylistList->SetItems(playList);
    }
    return SilentChangePlayList(FInternalPlaylistList.get(), monitorDlg, true);
}

bool TKXPlayer::HandToDriver(TCustomDBPlayList* list, void* monitorDlg)
{
    if (!FPlayer->Ready())
        FPlayer->StartPlayer();
    if (auto* friendly = dynamic_cast<IKXFrendlyPlayer*>(FPlayer)) {
        FParent->BeginUpdate();
        // The exception is passed on, but only after EndUpdate, so that BeginUpdate stays paired.
        try {
            friendly->frEnqueueFiles(*FParent, list->List);
        } catch (...) {
            FParent->EndUpdate();
            throw;
        }
        FParent->EndUpdate();
        return false;
    }
    // Written silently and without linking the list to the file: a user's play list keeps
    // its own file.
    const QString path = TemporaryPlayListPath();
    const bool written = !path.isEmpty() && list->_SaveAsM3U(path, monitorDlg, true);
    // The driver is cleared even when the file could not be written, so it does not go on with the
    // former list.
    FPlayer->ClearPlayList();
    if (!written)
        return false;
    FPlayer->EnqueueFile(path);
    return true;
}

bool TKXPlayer::SilentChangePlayList(TCustomDBPlayList* playList, void* monitorDlg, bool skipNextPlChange)
{
    if (!playList)
        return false;
    {
        const std::lock_guard lock(FWatchLock);
        FWatch.NPIndex = -1; // the next poll reports the track again
    }
    // Must be read before ListMirror is replaced, because the driver's index still refers to the
    // old list.
    const TDBFieldID remembered = NowPlayningID();
    if (!FPlayer->CanUsePlaer())
        return false;
    bool result = false;
    // DontStartPlayer holds for one change: the list is switched here while the driver is neither
    // started nor given anything.
    if (!DontStartPlayer) {
        result = HandToDriver(playList, monitorDlg);
        if (!result && !dynamic_cast<IKXFrendlyPlayer*>(FPlayer))
            return false; // the list file could not be written
    }
    DontStartPlayer = false;
    // Moves the index along with the item: if the track at index 4 plays on and two items before
    // it are gone, the driver is told 2.
    FPlayer->SetNowPlayningIndex(remembered ? playList->IndexOf(remembered) : -1);

    TCustomDBPlayList* const before = FPlayList;
    TCustomDBPlayList* const internal = FInternalPlaylistList.get();
    const bool wrapper = playList == TemporalyPlayList;
    if (wrapper && playList != FPlayList)
        FParent->Notify(kxnPlayerInternalList, internal, internal);
    if (wrapper) {
        {
            TOwnChange own(FOwnListChange);
            internal->SetItems(playList->List);
        }
        FPlayList = internal;
    } else {
        // Only the pointer is kept, so the caller's list has to live as long as it is the current
        // one.
        FPlayList = playList;
    }
    FWatchedHasList = true;
    // A copy of its own, because FPlayList may be edited before the driver is given the new items.
    ListMirror = playList->List;
    SkipNextPlChange = skipNextPlChange;
    // Compares the argument, not FPlayList: a wrapper counts as a replacement even if the internal
    // list was current before and still is.
    if (playList != before)
        FParent->Notify(kxnPlayerListReplaced, FPlayList, nullptr);
    return result;
}

void TKXPlayer::DisconectPlaylist()
{
    // Without this the empty list would go through HandToDriver, which starts a driver that is not
    // ready; WatchRound calls this just when the driver has gone.
    DontStartPlayer = true;
    Play(TDBFieldIDList(), 1, nullptr);
}

TDBFieldID TKXPlayer::NowPlayningID() const
{
    // The index is preferred, as it tells apart two entries of the same file; the file name is the
    // fallback when the index lies outside the mirror.
    if (FPlayList) {
        const int index = FPlayer->NowPlayningIndex();
        if (index >= 0 && index < int(ListMirror.size()))
            return ListMirror[size_t(index)];
    }
    const QString fileName = FPlayer->PlayningFileName();
    return fileName.isEmpty() ? nullptr : FParent->FindFile(fileName);
}

int TKXPlayer::NowPlayningIDX() const
{
    return FPlayer->NowPlayningIndex();
}

void TKXPlayer::SetNowPlayningIDX(int index)
{
    PlayIndex(index);
}

void TKXPlayer::PlayIndex(int index)
{
    if (FHardPauseCount == 0) {
        FPlayer->Play(index);
        return;
    }
    // During a hard pause the track only becomes current and starts from its beginning when
    // the pause ends.
    FPlayer->SetNowPlayningIndex(index);
    FHardPausePos = 0;
}

void TKXPlayer::DoHardPause(TDBFieldID itemID)
{
    if (itemID && itemID != NowPlayningID())
        return;
    if (FHardPauseCount > 0)
        return; // pauses do not nest
    // Position and state are read before the stop, which changes the state that DoHardUnPause has
    // to bring back.
    FHardPausePos = FPlayer->Position();
    SaveState = FPlayer->PlayState();
    FPlayer->SetPlayState(psStop);
    FHardPauseCount = 1;
}

void TKXPlayer::DoHardUnPause()
{
    if (FHardPauseCount == 0)
        return;
    // If something started the driver during the pause, its state and position are left alone.
    // Otherwise a track stopped at 73000 ms goes on from there, or from 0 if PlayIndex chose
    // another track meanwhile.
    if (FPlayer->PlayState() == psStop) {
        FPlayer->SetPlayState(SaveState);
        FPlayer->SetPosition(FHardPausePos);
    }
    FHardPausePos = -1;
    FHardPauseCount = 0;
}

void TKXPlayer::DBNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    if (dataBase != FParent)
        return;
    switch (reason) {
    case kxnCleared: {
        const std::lock_guard lock(FWatchLock);
        FWatch.NP = nullptr;
        break;
    }
    case kxnItemsDeleted: {
        const std::lock_guard lock(FWatchLock);
        // The remembered item would otherwise be charged with a skip by NowPlayingChanged after it
        // has left the catalogue.
        if (FWatch.NP && !FParent->Exist(FWatch.NP))
            FWatch.NP = nullptr;
        break;
    }
    case kxnFieldsChanged: {
        if (!FPlayList || !data1)
            break;
        const TFieldSet& fields = *static_cast<const TFieldSet*>(data1);
        const bool pathChanged = FieldSetIndexOf(fields, fkxFilePath) >= 0 || FieldSetIndexOf(fields, fkxFileType) >= 0
                              || FieldSetIndexOf(fields, fkxFileName) >= 0;
        // The driver may hold the old paths, so the list is handed over again once one of its
        // items has a new path, name or type.
        if (pathChanged && IDListAnyChanged(FPlayList->List))
            SilentChangePlayList(FPlayList, nullptr, true);
        break;
    }
    case kxnPlayListChanging:
        if (data1 == FPlayList && FOwnListChange == 0)
            HandPlayListChanging(FPlayList);
        break;
    case kxnPlayListChanged:
        if (data1 != FPlayList || FOwnListChange > 0)
            break;
        // The flag swallows a single change notification, the one for a change the driver already
        // knows about, and is cleared below either way.
        if (!SkipNextPlChange)
            SilentChangePlayList(FPlayList, nullptr, true);
        SkipNextPlChange = false;
        break;
    default:
        break;
    }
}

// Called before a list change is applied. It takes items gone from the catalogue out of the
// driver's list and moves playing on if the current one is among them. With A, B, C, D, B playing
// and B and C deleted, the driver gets A, D and goes on with D at index 1; A would be chosen only
// if nothing were left after B.
void TKXPlayer::HandPlayListChanging(TCustomDBPlayList* list)
{
    const TDBFieldIDList saved = list->List;
    const auto deleted = [this](TDBFieldID id) { return id && !FParent->Exist(id); };
    const int index = FPlayer->NowPlayningIndex();
    const bool playingDeleted = index >= 0 && index < list->Count() && deleted(list->Items(index));
    TDBFieldID replacement = nullptr;
    if (playingDeleted) {
        SkipNextPlChange = true;
        for (int i = index + 1; !replacement && i < list->Count(); ++i) {
            if (list->Items(i) && !deleted(list->Items(i)))
                replacement = list->Items(i);
        }
        for (int i = index - 1; !replacement && index > 0 && i >= 0; --i) {
            if (list->Items(i) && !deleted(list->Items(i)))
                replacement = list->Items(i);
        }
    }
    // Read before the hand-over, which may change what the driver is doing.
    const TPlayState state = playingDeleted ? FPlayer->PlayState() : psStop;
    if (std::any_of(saved.begin(), saved.end(), deleted)) {
        list->List.erase(std::remove_if(list->List.begin(), list->List.end(), deleted), list->List.end());
        SilentChangePlayList(list, nullptr, true);
    }
    if (playingDeleted) {
        if (replacement)
            FPlayer->SetNowPlayningIndex(list->IndexOf(replacement));
        if (!replacement || state != psPlay)
            FPlayer->Stop();
        else
            PlayIndex(FPlayer->NowPlayningIndex());
    }
    // ListMirror keeps the shortened list, which is what the driver holds.
    list->List = saved; // the change that follows applies to the list as it was
}

void TKXPlayer::WatchLoop()
{
    using namespace std::chrono;
    // The destructor joins this thread on the main thread: a driver that answers through the
    // main thread must not keep it waiting then.
    SetThreadAbandonFlag(&FGiveUpWaits);
    while (!FTerminated) {
        const auto wake = steady_clock::now() + milliseconds(WatchInterval);
        // Sleeps in slices of 10 ms, so the destructor's join need not sit out a whole interval.
        while (!FTerminated && steady_clock::now() < wake)
            std::this_thread::sleep_for(milliseconds(10));
        if (FTerminated)
            break;
        {
            // Raised before WatchRound reads FWatchedDriver, so a driver switch can tell that the
            // old driver may still be in use.
            const std::lock_guard lock(FRoundLock);
            FInRound = true;
        }
        WatchRound();
        {
            const std::lock_guard lock(FRoundLock);
            FInRound = false;
        }
        FRoundEnded.notify_all();
    }
}

void TKXPlayer::WaitForWatchRound()
{
    // With wmManual there is no thread to wait for, and the watch thread itself would wait for its
    // own round for ever.
    if (!FWathThread.joinable() || std::this_thread::get_id() == FWathThread.get_id())
        return;
    std::unique_lock lock(FRoundLock);
    if (!FInRound)
        return; // the next round reads the new driver
    // The round may wait for this thread (a poll of the built-in driver, a notification):
    // those waits give up, and the round ends with the old driver still alive.
    FGiveUpWaits = true;
    FRoundEnded.wait(lock, [this] { return !FInRound; });
    // Goes back to FTerminated rather than plain false, so that waits stay given up once
    // destruction has begun.
    FGiveUpWaits = FTerminated.load();
}

void TKXPlayer::WatchRound()
{
    try {
        if (FTerminated || !FWatchedHasList)
            return;
        // Read once, so that the whole round works with one driver even if SetControl switches
        // meanwhile.
        TCustomPlayer* const driver = FWatchedDriver;
        if (!driver || !driver->Ready()) {
            Synchronize([this] {
                // Disconnecting leaves the list empty, so later rounds without a ready driver do
                // not repeat it.
                if (FPlayList && FPlayList->Count() > 0)
                    DisconectPlaylist();
            });
            return;
        }
        // The driver is asked without holding FWatchLock: an answer may have to come through the
        // main thread, which could itself be waiting for that lock in DBNotify.
        const int index = driver->NowPlayningIndex();
        const QString fileName = driver->PlayningFileName();
        const int total = driver->NowPlayningTotalTime();
        bool newTrack = false;
        {
            const std::lock_guard lock(FWatchLock);
            newTrack = (index >= 0 && index != FWatch.NPIndex) || fileName != FWatch.NPFileName;
            if (newTrack) {
                FWatch.IsSkipAction =
                    total > 0 && FWatch.PlayTime > SkipMinimumMs && FWatch.PlayTime < SkipShare * total;
                FWatch.NPIndex = index;
                FWatch.NPFileName = fileName;
                FWatch.PlayTime = 0;
            }
        }
        // Called after the lock is released, as NowPlayingChanged takes FWatchLock itself and a
        // std::mutex cannot be locked twice by one thread.
        if (newTrack)
            Synchronize([this] { NowPlayingChanged(); });
        if (driver->PlayState() != psPlay)
            return;
        int heard = -1;
        {
            const std::lock_guard lock(FWatchLock);
            // Grows by 200 ms for each round in which the driver plays, so paused time is not
            // counted; -1 means this start was counted already.
            if (FWatch.PlayTime >= 0)
                heard = FWatch.PlayTime += WatchInterval;
        }
        if (heard < 0)
            return;
        const int totalNow = driver->NowPlayningTotalTime();
        // For a 240000 ms track and 40 percent the limit is 96000 ms, passed at 96200, the 481st
        // playing round. The products are 64-bit because heard * 100 would overflow an int at
        // about six hours.
        if (totalNow > 0 && int64_t(heard) * 100 > int64_t(totalNow) * ToPlayPt)
            Synchronize([this] { CountPlay(); });
    } catch (...) {
        // a failed round is dropped; the next one polls again
    }
}

void TKXPlayer::NowPlayingChanged()
{
    if (FTerminated)
        return;
    int index;
    bool skipped;
    TDBFieldID previous;
    {
        // Copied out under the lock and used after it, since the notifications below may lead back
        // into DBNotify, which locks it too.
        const std::lock_guard lock(FWatchLock);
        index = FWatch.NPIndex;
        skipped = FWatch.IsSkipAction;
        previous = FWatch.NP;
    }
    const TDBFieldID id = FPlayList && index >= 0 && index < FPlayList->Count() ? FPlayList->Items(index) : nullptr;
    // Sent with a null item as well, when the driver plays something outside the list.
    FParent->Notify(kxnPlayerItemChanged, FPlayList, id);
    if (skipped && previous)
        FParent->SetSkipCount(previous, RaisedCount(FParent->SkipCount(previous)));
    const std::lock_guard lock(FWatchLock);
    FWatch.NP = id;
    FWatch.IsSkipAction = false;
}

// PlayTime becomes -1 only at the end, so if the call was given up before it ran, the next playing
// round tries again.
void TKXPlayer::CountPlay()
{
    int index;
    {
        const std::lock_guard lock(FWatchLock);
        index = FWatch.NPIndex;
    }
    const TDBFieldID id = FPlayList && index >= 0 && index < FPlayList->Count() ? FPlayList->Items(index) : nullptr;
    if (id) {
        FParent->BeginUpdate();
        FParent->SetPlayCount(id, RaisedCount(FParent->PlayCount(id)));
        FParent->SetLastPlayedTime(id, NowDateTime());
        FParent->AddToPlayHistory(id);
        FParent->EndUpdate();
    }
    const std::lock_guard lock(FWatchLock);
    FWatch.PlayTime = -1; // a track counts once per start
}

void TKXPlayer::Synchronize(const std::function<void()>& fn)
{
    if (FMode == TWatchMode::wmManual || QThread::currentThread() == FMainThread->thread()) {
        fn();
        return;
    }
    CallOnThreadOf(FMainThread.get(), fn, &FGiveUpWaits); // dropped when the main thread waits for this one
}
