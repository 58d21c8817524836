/*
 * Drives a player by hand: a test sets what the fake driver reports, runs watch rounds itself, and
 * then checks the counts in the catalogue, the broadcasts, the current list and what the driver
 * was told. In the fixture no thread runs, so the heard time depends only on the number of rounds
 * and not on the clock. Separate tests cover the choice of a driver from the registry and a real
 * watch thread, which needs this thread to process events.
 */
#include "FakePlayer.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "platform/DriveTable.h"
#include "platform/Registry.h"
#include "platform/UserRuntimeFolder.h"
#include "filework/KXExportDataTools.h"
#include "filework/KXHostRequestHandler.h"
#include "filework/KXPlugInManager.h"
#include "players/KXPlayer.h"
#include "players/KXPlayerHooks.h"
#include "players/PlayersList.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Records what the player broadcasts.
class TPlayerRecorder : public TKXDBControlsNotificator
{
public:
    // Other reasons, such as those caused by changes in the catalogue, are dropped so that tests
    // can compare the whole sequence. For a changed item the second pointer is the item's ID
    // itself.
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void* data1, void* data2) override
    {
        if (reason == kxnPlayerItemChanged || reason == kxnPlayerListReplaced || reason == kxnPlayerInternalList ||
            reason == kxnPlayerDriverChanged) {
            Reasons.push_back(reason);
            if (reason == kxnPlayerItemChanged)
                NowPlaying.push_back(static_cast<TDBFieldID>(data2));
        }
    }
    std::vector<uint32_t> Reasons;
    std::vector<TDBFieldID> NowPlaying;
};

class KXPlayerTest : public ::testing::Test
{
protected:
    // Four items exist before the driver is set; no list is played yet, so each test decides which
    // one becomes current.
    void SetUp() override
    {
        for (const char* path : {"C:\\Музыка\\01 Звезда.mp3", "C:\\Музыка\\02 Группа крови.mp3",
                                 "C:\\Музыка\\03 Кукушка.mp3", "C:\\Музыка\\04 Пачка сигарет.mp3"}) {
            TKXMultiQueryParam query;
            Items.push_back(DataBase.AddFile(QString::fromUtf8(path), query));
        }
        Player.SetControl(&Driver);
    }

    // Runs watch rounds for ms of heard time (one round stands for 200 ms).
    void Rounds(int ms)
    {
        // Rounds up to whole rounds: 3800 ms make 19, while zero or a negative time makes none.
        for (int heard = 0; heard < ms; heard += TKXPlayer::WatchInterval)
            Player.WatchRound();
    }
    // Includes one watch round, which makes the player notice the track and already counts as its
    // first 200 ms.
    void StartTrack(int index, int totalMs)
    {
        Driver.Index = index;
        Driver.Total = totalMs;
        Driver.RawState = 1;
        Player.WatchRound();
    }

    TKXDataBase DataBase;
    TDBFieldIDList Items;
    TFriendlyFakePlayer Driver;
    // Declared last and so destroyed first, while the driver and the catalogue it points to still
    // exist. Manual mode means that no watch thread is started.
    TKXPlayer Player{&DataBase, TKXPlayer::TWatchMode::wmManual};
};

} // namespace

TEST_F(KXPlayerTest, PlaysAndSkipsAreCountedByTheShareOfTheTrackHeard)
{
    // The share is 40 % of the track: of 240000 ms that is 96000. 30 s are a skip, 100 s are a
    // play, and 5 s are neither.
    const struct { int PlayedMs; int PausedMs; int Skips; int Plays; } cases[] = {
        {30000, 0, 1, 0},     // stopped by "next" after 30 s of 4 minutes
        {5000, 0, 0, 0},      // too short to count as anything
        {100000, 0, 0, 1},    // counted at 96 s; after that no skip
        {30000, 100000, 1, 0}, // a pause adds no heard time
    };
    for (const auto& c : cases) {
        const TDBFieldID track = Items[0];
        DataBase.SetSkipCount(track, 0);
        DataBase.SetPlayCount(track, 0);
        const int historyBefore = DataBase.PlayHistory()->Count();
        Player.Play(TDBFieldIDList{Items[0], Items[1]}, 0, nullptr);
        StartTrack(0, 240000);
        // StartTrack has already used one interval, so 30000 ms become 29800 here, or 149 rounds
        // after the first.
        Rounds(c.PlayedMs - TKXPlayer::WatchInterval);
        // Set in every case, but a case without a pause runs no rounds in this state.
        Driver.RawState = 3;
        Rounds(c.PausedMs);
        // The round that sees the new index also settles the old track: only now is it known
        // whether it was skipped.
        StartTrack(1, 180000); // "next"
        EXPECT_EQ(DataBase.SkipCount(track), c.Skips) << c.PlayedMs;
        EXPECT_EQ(DataBase.PlayCount(track), c.Plays) << c.PlayedMs;
        // The play history must grow together with the play count; a skip leaves no entry.
        EXPECT_EQ(DataBase.PlayHistory()->Count() - historyBefore, c.Plays) << c.PlayedMs;
        if (c.Plays) {
            EXPECT_GT(DataBase.LastPlayedTime(track), 0.0);
        }
        // No track at all ends the second one, so the next case starts with nothing left over from
        // this one.
        Driver.Index = -1;
        Player.WatchRound();
    }
}

TEST_F(KXPlayerTest, APlayIsCountedOncePerStartAtTheMomentItPassesTheShare)
{
    Player.Play(TDBFieldIDList{Items[2]}, 0, nullptr);
    StartTrack(0, 10000);
    // 19 rounds and the one in StartTrack make 20 * 200 = 4000 ms. The share has to be exceeded,
    // so the count comes with round 21, at 4200 ms.
    Rounds(3800); // 4000 ms heard: exactly 40 %, not above it
    EXPECT_EQ(DataBase.PlayCount(Items[2]), 0);
    Player.WatchRound();
    EXPECT_EQ(DataBase.PlayCount(Items[2]), 1);
    // 100 more rounds go far beyond the length of the track. With the index unchanged it remains
    // the same start and is not counted again.
    Rounds(20000);
    EXPECT_EQ(DataBase.PlayCount(Items[2]), 1);
}

TEST_F(KXPlayerTest, EveryNewTrackIsBroadcastWithItsItem)
{
    TPlayerRecorder recorder;
    Player.Play(TDBFieldIDList{Items[0], Items[3]}, 0, nullptr);
    StartTrack(0, 1000);
    Player.WatchRound(); // the same track: nothing new
    StartTrack(1, 1000);
    EXPECT_EQ(recorder.NowPlaying, (std::vector<TDBFieldID>{Items[0], Items[3]}));
    EXPECT_EQ(Player.NowPlayningID(), Items[3]);
}

TEST_F(KXPlayerTest, WhichListBecomesCurrentAndWhatIsBroadcast)
{
    TPlayerRecorder recorder;
    Player.Play(TDBFieldIDList{Items[0], Items[1]}, 0, nullptr);
    // Playing loose IDs fills the player's own list first and then makes it current, so two
    // broadcasts come in this order.
    EXPECT_EQ(recorder.Reasons, (std::vector<uint32_t>{kxnPlayerInternalList, kxnPlayerListReplaced}));
    EXPECT_EQ(Player.PlayList(), Player.InternalPlayList());
    EXPECT_EQ(Player.PlayList()->List, (TDBFieldIDList{Items[0], Items[1]}));
    EXPECT_EQ(Driver.Lists.back(), (TDBFieldIDList{Items[0], Items[1]}));

    // A list made outside the player is used as it is and not copied, so only the change of the
    // current list is broadcast.
    TCustomDBPlayList album(&DataBase, idumDelete, nullptr, {Items[2], Items[3]});
    recorder.Reasons.clear();
    Player.Play(&album, 1, nullptr);
    EXPECT_EQ(recorder.Reasons, (std::vector<uint32_t>{kxnPlayerListReplaced}));
    EXPECT_EQ(Player.PlayList(), &album);
    EXPECT_EQ(Driver.Index, 1);
    recorder.Reasons.clear();
    // The same list with another index changes the track but not the list, so nothing is
    // broadcast.
    Player.Play(&album, 0, nullptr);
    EXPECT_TRUE(recorder.Reasons.empty());

    // Enqueueing copies the catalogue's list into the player's own; the list itself never grows.
    Player.Enqueue(TDBFieldIDList{Items[0]}, nullptr);
    EXPECT_EQ(album.List, (TDBFieldIDList{Items[2], Items[3]}));
    EXPECT_EQ(Player.PlayList(), Player.InternalPlayList());
    EXPECT_EQ(Player.PlayList()->List, (TDBFieldIDList{Items[2], Items[3], Items[0]}));
    EXPECT_EQ(recorder.Reasons, (std::vector<uint32_t>{kxnPlayerInternalList, kxnPlayerListReplaced}));
    Player.Play(TDBFieldIDList(), 1, nullptr); // nothing of the test's list stays bound
}

TEST_F(KXPlayerTest, DeletingThePlayingItemMovesToTheNextExistingOne)
{
    // Of items 0 to 3, deleting 1 leaves 0, 2, 3, and index 1 now means item 2. Deleting 3 leaves
    // 0, 1, 2, and the last valid index is 2.
    const struct { int Playing; int Deleted; int RawState; int NewIndex; bool Plays; } cases[] = {
        {1, 1, 1, 1, true},   // the next item takes the deleted one's place
        {3, 3, 1, 2, true},   // at the end: the previous one
        {1, 1, 3, 1, false},  // paused: moves, but stops
    };
    for (const auto& c : cases) {
        // Each case deletes from a catalogue of its own, so the fixture's items stay complete.
        TKXDataBase dataBase;
        TDBFieldIDList items;
        for (int i = 0; i < 4; ++i) {
            TKXMultiQueryParam query;
            items.push_back(dataBase.AddFile(QStringLiteral("C:\\Музыка\\%1.mp3").arg(i), query));
        }
        TFriendlyFakePlayer driver;
        TKXPlayer player(&dataBase, TKXPlayer::TWatchMode::wmManual);
        player.SetControl(&driver);
        player.Play(items, c.Playing, nullptr);
        driver.RawState = c.RawState;
        driver.ClearLog();
        // The player is not called here; it learns of the deletion from the catalogue and hands
        // the shortened list to the driver.
        dataBase.DelItems({items[size_t(c.Deleted)]});
        EXPECT_EQ(driver.Index, c.NewIndex) << c.Playing;
        // Compares with 1 only, so the paused case accepts a stopped as well as a paused driver.
        EXPECT_EQ(driver.RawState == 1, c.Plays) << c.Playing;
        EXPECT_EQ(player.PlayList()->Count(), 3);
        EXPECT_EQ(driver.Lists.back().size(), 3u);
    }
}

TEST_F(KXPlayerTest, HardPausesDoNotNestAndOneUnPauseRestoresStateAndPosition)
{
    Player.Play(TDBFieldIDList{Items[0], Items[1]}, 1, nullptr);
    Driver.PositionMs = 61000;
    Player.DoHardPause(Items[0]); // another item's file: nothing
    EXPECT_EQ(Driver.RawState, 1);
    // Stops the driver instead of pausing it: the raw state is 0 and not 3.
    Player.DoHardPause(Items[1]);
    EXPECT_EQ(Driver.RawState, 0);
    // The position is changed before the second pause. If that pause saved again, 0 would replace
    // the 61000 kept by the first and the track would restart at its beginning.
    Driver.PositionMs = 0;
    Player.DoHardPause(nullptr);
    Player.DoHardUnPause();
    EXPECT_EQ(Driver.RawState, 1);
    EXPECT_EQ(Driver.PositionMs, 61000);
    EXPECT_FALSE(Player.InHardPause());

    // A track chosen during the pause starts from its beginning.
    Player.DoHardPause(nullptr);
    // Choosing a track must not start the driver during the pause; it only changes what is started
    // later.
    Player.SetNowPlayningIDX(0);
    EXPECT_EQ(Driver.RawState, 0);
    Player.DoHardUnPause();
    EXPECT_EQ(Driver.Index, 0);
    // The fake keeps 61000 until it is told a position, so a 0 here means that the player sent one
    // and did not reuse the saved one.
    EXPECT_EQ(Driver.PositionMs, 0);
}

TEST_F(KXPlayerTest, APlayerClosedByTheUserEmptiesTheListAndIsNotStartedAgain)
{
    TPlayerRecorder recorder;
    Player.Play(TDBFieldIDList{Items[0], Items[1]}, 0, nullptr);
    // Plays the part of a user closing the player. The log and the broadcasts are cleared so that
    // only the effects of the next round remain.
    Driver.IsReady = false;
    Driver.ClearLog();
    recorder.Reasons.clear();
    Player.WatchRound();
    EXPECT_EQ(Player.PlayList(), Player.InternalPlayList());
    EXPECT_EQ(Player.PlayList()->Count(), 0);
    // Emptying the list must not go through the driver's start. The fake would set IsReady back to
    // true, which the next check would show as well.
    EXPECT_EQ(Driver.Count(exStartPlayer), 0);
    EXPECT_FALSE(Driver.IsReady);
    EXPECT_EQ(recorder.Reasons, (std::vector<uint32_t>{kxnPlayerInternalList, kxnPlayerListReplaced}));
    Player.WatchRound(); // an empty list: nothing more
    EXPECT_EQ(Driver.Count(exStartPlayer), 0);
}

TEST_F(KXPlayerTest, AFileDriverGetsAPrivatePlayListAndAUsersListKeepsItsOwnFile)
{
    // This driver does not take IDs, so the player has to write the list to a file and enqueue
    // that.
    TFakePlayer fileDriver;
    Player.SetControl(&fileDriver);
    TCustomDBPlayList mine(&DataBase, idumDelete, nullptr, {Items[1], Items[2]});
    ASSERT_TRUE(mine.SetM3UFileName(QStringLiteral("C:\\Списки\\Моё.m3u8")));

    EXPECT_TRUE(Player.Play(&mine, 0, nullptr));
    // One entry for two items: the list file is handed over and not the single tracks.
    ASSERT_EQ(fileDriver.Enqueued.size(), 1u);
    // The driver receives a drive path, which is turned back into a host path to find the file.
    const QString host = TDriveTable::Current().ToHostPath(fileDriver.Enqueued[0]);
    EXPECT_EQ(host, UserRuntimeFolder() + QStringLiteral("/brox.m3u8"));
    QFile written(host);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("Группа крови")));
    // The player's temporary file must not replace the name under which the user saved the list.
    EXPECT_EQ(mine.M3UFileName(), QStringLiteral("C:\\Списки\\Моё.m3u8"));

    // No usable runtime folder: the hand-over fails and the current list stays.
    const QByteArray folder = QFile::encodeName(UserRuntimeFolder());
    TCustomDBPlayList other(&DataBase, idumDelete, nullptr, {Items[3]});
    ::chmod(folder.constData(), 0755);
    // With mode 0755 others may read the folder, so it is refused. The right mode is restored
    // before the checks, since other tests use the same folder.
    EXPECT_FALSE(Player.Play(&other, 0, nullptr));
    ::chmod(folder.constData(), 0700);
    EXPECT_EQ(Player.PlayList(), &mine);
    EXPECT_EQ(fileDriver.Enqueued.size(), 1u);
    // The lists and the file driver are locals and end before the fixture's player, so both are
    // detached here: first the list, then the driver.
    Player.Play(TDBFieldIDList(), 1, nullptr);
    Player.SetControl(&Driver);
}

TEST(KXPlayerStartTest, TheRegistryNamesTheDriverElseTheFirstReadyOneIsTaken)
{
    PlayersList().Add(std::make_unique<TFakePlayer>(QStringLiteral("aimp")));
    PlayersList().Add(std::make_unique<TFakePlayer>(QStringLiteral("winamp")));
    // With the first driver not ready, the unknown name in the registry leads to the second one.
    static_cast<TFakePlayer*>(PlayersList().Find(QStringLiteral("aimp")))->IsReady = false;
    TKXDataBase dataBase;
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\BROX\\Korvex"), true));
        registry.WriteString(QStringLiteral("Palyer"), QStringLiteral("нет такого"));
    }
    {
        TKXPlayer player(&dataBase, TKXPlayer::TWatchMode::wmManual);
        EXPECT_EQ(player.Control()->KeyName(), QStringLiteral("winamp"));
        EXPECT_TRUE(player.Control()->InUse());
        // The player's destructor stores this choice under the driver's key.
        player.SetControl(PlayersList().Find(QStringLiteral("aimp")));
    }
    {
        TKXPlayer player(&dataBase, TKXPlayer::TWatchMode::wmManual); // the choice was stored at the end
        // A stored name wins even though this driver is still not ready; readiness matters only
        // when no known driver is named.
        EXPECT_EQ(player.Control()->KeyName(), QStringLiteral("aimp"));
    }
    // The list is shared by the whole process and owns the drivers, so it is cleared only after
    // the players that used them are gone.
    PlayersList().Clear();
}

TEST(KXPlayerWatchThreadTest, TheWatchThreadReportsTheNowPlayingItemThroughTheMainThread)
{
    TKXDataBase dataBase;
    TKXMultiQueryParam query;
    const TDBFieldID item = dataBase.AddFile(QStringLiteral("C:\\Музыка\\Город.flac"), query);
    TFriendlyFakePlayer driver;
    TPlayerRecorder recorder;
    {
        // Without the manual mode the player starts its own watch thread.
        TKXPlayer player(&dataBase);
        player.SetControl(&driver);
        player.Play(TDBFieldIDList{item}, 0, nullptr);
        driver.Total = 1000;
        // The thread's calls run only while this thread processes events. The loop ends as soon as
        // the play is counted, after more than 400 ms of the 1000 heard, and gives up after about
        // 5 s.
        for (int wait = 0; wait < 500 && dataBase.PlayCount(item) == 0; ++wait) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        // Several rounds have passed by now, but the item was new only once.
        EXPECT_EQ(recorder.NowPlaying, std::vector<TDBFieldID>{item});
        EXPECT_EQ(dataBase.PlayCount(item), 1);
        player.SetControl(nullptr);
    } // ends the thread, also while it waits for the main thread
}

TEST_F(KXPlayerTest, APlugInsPauseReachesThePlayerOnlyForTheItemNowPlaying)
{
    QTemporaryDir guard;
    TKXPlugInManager manager(&DataBase, guard.path());
    TKXHostRequestHandler handler(manager, nullptr); // no main window: pausing needs none
    // From here on the handler's requests reach the player through hooks, so the player has to
    // outlive the handler; as a member of the fixture it does.
    WirePlayer(handler, Player);
    Player.Play(TDBFieldIDList{Items[0], Items[1]}, 1, nullptr);

    // Item 1 is playing, so a pause for item 0 has no effect. The plug-in names the item by its
    // exported ID, not by its place in the list.
    handler.HandlePluginRequest(&manager, nullptr, hcPausePlayer, KXExportItemID(Items[0]), nullptr);
    EXPECT_FALSE(Player.InHardPause());
    handler.HandlePluginRequest(&manager, nullptr, hcPausePlayer, KXExportItemID(Items[1]), nullptr);
    EXPECT_TRUE(Player.InHardPause());
    EXPECT_EQ(Driver.RawState, 0);
    // Resuming names no item: there is at most one hard pause to end.
    handler.HandlePluginRequest(&manager, nullptr, hcResumePlayer, 0, nullptr);
    EXPECT_FALSE(Player.InHardPause());
    EXPECT_EQ(Driver.RawState, 1);

    // The file operations are wired separately. Their null item means whatever is playing, so it
    // pauses without a comparison.
    TFileOperatorServices services;
    WirePlayer(services, Player);
    EXPECT_EQ(services.NowPlayningID(), Items[1]);
    services.DoHardPause(nullptr);
    EXPECT_TRUE(Player.InHardPause());
    services.DoHardUnPause();
    EXPECT_FALSE(Player.InHardPause());
}
