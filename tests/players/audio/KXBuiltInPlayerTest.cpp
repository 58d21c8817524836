/*
 * Runs KXBuiltInPlayer with real player logic over KXNullAudioOutput, so the tests need no sound
 * device. The fixture hands the player callbacks that make the engine, turn an item into a path,
 * turn a path into a cue range and post a call to the main thread. Posted calls wait in a queue
 * under a lock until PumpUntilQuiet runs them, so a move to the next track after one ends shows up
 * only after pumping. Tests that must catch a track in mid-play pass a pace of 1.0 and the rest
 * keep 0.0.
 */
#include "players/audio/KXBuiltInPlayer.h"
#include "players/audio/KXNullAudioOutput.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Makes a distinct non-null id without a database; the result is a key and must not be
// dereferenced. FakeItem(2) is 0x10000 + 128 = 0x10080.
TDBFieldID FakeItem(int n)
{
    return reinterpret_cast<TDBFieldID>(uintptr_t(0x10000 + 64 * n));
}

// The driver's decisions over the null output; the "main thread" is a queue the test pumps.
struct TDriverFixture
{
    // The callbacks capture this, so they work on the fixture's own members. Player is declared
    // after the maps, the lock and the queue and is therefore destroyed before them, which leaves
    // them alive for a call posted during its shutdown.
    explicit TDriverFixture(double pace = 0.0, QStringList devices = {QStringLiteral("Динамики")})
        : Devices(std::move(devices)),
          Player([this] { return MakeEngine(); },
                 [this](TKXDataBase*, TDBFieldID id) {
                     // Counts lookups, known or not, which lets a test tell how many entries the
                     // player tried.
                     ++PathsAsked;
                     // The count check keeps operator[] from adding an entry for an unknown id,
                     // which gets a null QString.
                     return Paths.count(id) ? Paths[id] : QString();
                 },
                 [this](const QString& path, double& start, double& end, QString& source) {
                     // False tells the player that the path has no cue range.
                     if (!Cues.count(path))
                         return false;
                     // The range is in seconds, and an end of 0 means the end of the file. Every
                     // cue path is played from the same fixture wav.
                     std::tie(start, end) = Cues[path];
                     source = AudioFixture("tone1k.wav");
                     return true;
                 },
                 [this](std::function<void()> call) {
                     // The player may post from another thread than the one that pumps, so the
                     // queue is touched under Lock.
                     std::lock_guard guard(Lock);
                     Posted.push_back(std::move(call));
                 }),
          Pace(pace)
    {
        Player.SetInUse(true);
    }

    std::unique_ptr<KXAudioPlayer> MakeEngine()
    {
        // Devices is read when the player asks, not copied here.
        return std::make_unique<KXAudioPlayer>(
            [this](int32_t) { return std::make_unique<KXNullAudioOutput>(FixtureRate, Pace); },
            [this] { return Devices; });
    }

    // Gives the files the ids FakeItem(0), FakeItem(1) and so on, and records their paths before
    // the player gets the ids. A second call reuses the same ids and overwrites their paths. The
    // null database is enough because the path callback ignores it.
    void SetList(const std::vector<QString>& files)
    {
        TDBFieldIDList ids;
        for (size_t i = 0; i < files.size(); ++i) {
            ids.push_back(FakeItem(int(i)));
            Paths[ids.back()] = files[i];
        }
        Player.EnqueueFiles(nullptr, ids);
    }

    // Runs what the player handed to the main thread until it has been quiet for a while.
    void PumpUntilQuiet()
    {
        auto quietSince = std::chrono::steady_clock::now();
        // The hard limit of 10 seconds ends the loop even if the calls keep posting new ones.
        const auto until = quietSince + 10s;
        while (std::chrono::steady_clock::now() < until) {
            std::function<void()> call;
            {
                // The call is moved out under the lock and run after it is released. A call that
                // posts another one takes the same non-recursive mutex and would deadlock
                // otherwise.
                std::lock_guard guard(Lock);
                if (!Posted.empty()) {
                    call = std::move(Posted.front());
                    Posted.pop_front();
                }
            }
            if (call) {
                call();
                // Each call run starts the 200 ms of quiet afresh, since it may have started a
                // track whose end is yet to be posted.
                quietSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - quietSince > 200ms) {
                return;
            } else {
                std::this_thread::sleep_for(2ms);
            }
        }
    }

    QStringList Devices;
    std::map<TDBFieldID, QString> Paths;
    // Start and end in seconds, whereas the player's own positions and lengths are in
    // milliseconds.
    std::map<QString, std::pair<double, double>> Cues;
    int PathsAsked = 0;
    std::mutex Lock;
    std::deque<std::function<void()>> Posted;
    KXBuiltInPlayer Player;
    double Pace;
};

} // namespace

// With three entries, stepping off either end without repeat gives 3, the length of the list, and
// not -1 for the front. With repeat, 2 steps on to 0 and 0 steps back to 2.
TEST(KXBuiltInPlayer, NextAndPreviousAtTheEndsOfTheList)
{
    struct
    {
        int32_t Now;
        bool Repeat;
        int32_t Next, Prev;
    } const cases[] = {
        {2, false, 3, 1}, // past the last entry: Count, which stops
        {2, true, 0, 1},  // repeat goes round
        {0, false, 1, 3}, // before the first: Count as well
        {0, true, 1, 2},
    };
    TDriverFixture f;
    f.SetList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (const auto& c : cases) {
        // With shuffle on, the neighbours would follow ShuffleOrder and not the list.
        f.Player.SetShuffle(false);
        f.Player.SetRepeat(c.Repeat);
        f.Player.SetNowPlayningIndex(c.Now);
        EXPECT_EQ(f.Player.NextTrackIndex(), c.Next) << c.Now << (c.Repeat ? " repeat" : "");
        EXPECT_EQ(f.Player.PrevTrackIndex(), c.Prev) << c.Now << (c.Repeat ? " repeat" : "");
    }
}

// Each SetList draws a new order while shuffle is on, and 300 draws make it practically certain
// that a fair shuffle shows every index in every place.
TEST(KXBuiltInPlayer, ShuffleFollowsItsOrderAndEveryIndexCanTakeAnyPlace)
{
    TDriverFixture f;
    f.Player.SetShuffle(true);
    std::set<std::pair<int32_t, size_t>> seen; // (index, place)
    for (int round = 0; round < 300; ++round) {
        f.SetList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        const auto& order = f.Player.ShuffleOrder();
        // Compared as sets, so the check is for which indexes are present and not for their order.
        ASSERT_EQ(std::set<int32_t>(order.begin(), order.end()), (std::set<int32_t>{0, 1, 2}));
        for (size_t place = 0; place < order.size(); ++place)
            seen.insert({order[place], place});
    }
    // Three indexes in three places give 3 * 3 = 9 pairs.
    EXPECT_EQ(seen.size(), 9u);

    // A copy, so that the expected values stay fixed through the calls below.
    const std::vector<int32_t> order = f.Player.ShuffleOrder();
    f.Player.SetRepeat(false);
    f.Player.SetNowPlayningIndex(order[0]);
    EXPECT_EQ(f.Player.NextTrackIndex(), order[1]);
    // The end of a shuffled list is the last place in the order, whichever index stands there.
    f.Player.SetNowPlayningIndex(order[2]);
    EXPECT_EQ(f.Player.NextTrackIndex(), 3);
    f.Player.SetRepeat(true);
    EXPECT_EQ(f.Player.NextTrackIndex(), order[0]);
    f.Player.SetNowPlayningIndex(order[0]);
    EXPECT_EQ(f.Player.PrevTrackIndex(), order[2]);
}

// With repeat on there is no end of the list to stop at, so the player must give up by itself
// after one round. Three lookups for three entries show that it did, and it happens within Play,
// without pumping.
TEST(KXBuiltInPlayer, AListOfMissingFilesTriesEachOnceAndEndsStopped)
{
    TDriverFixture f;
    f.Player.Start();
    f.SetList({QStringLiteral("/нет/1.mp3"), QStringLiteral("/нет/2.mp3"), QStringLiteral("/нет/3.mp3")});
    f.Player.SetRepeat(true);
    f.Player.SetNowPlayningIndex(1);
    EXPECT_EQ(f.Player.Play(), 0);
    EXPECT_EQ(f.PathsAsked, 3);
    EXPECT_EQ(f.Player.RawPlayState(), 0);
}

// The end of a track reaches the player through the posted calls, so the pump carries it from
// entry 0 over the damaged entry 1 to entry 2. The index then rests at 3, the length of the list,
// and each entry has been looked up once.
TEST(KXBuiltInPlayer, PlaysOnThroughTheListAndStopsAfterTheLast)
{
    TDriverFixture f;
    f.Player.Start();
    f.SetList({AudioFixture("tone1k.wav"), AudioFixture("garbage.mp3"), AudioFixture("tone1k.flac")});
    f.Player.SetNowPlayningIndex(0);
    ASSERT_EQ(f.Player.Play(), 1);
    f.PumpUntilQuiet();
    EXPECT_EQ(f.Player.NowPlayning(), 3) << "the damaged entry was skipped, the last one played out";
    EXPECT_EQ(f.Player.RawPlayState(), 0);
    EXPECT_EQ(f.PathsAsked, 3);
}

TEST(KXBuiltInPlayer, AnExplicitStopStartsNoOtherTrack)
{
    // At pace 1.0 the track is still running when the state is checked between the two pauses.
    TDriverFixture f(1.0);
    f.Player.Start();
    f.SetList({AudioFixture("tone1k.mp3"), AudioFixture("tone1k.flac")});
    f.Player.SetNowPlayningIndex(0);
    ASSERT_EQ(f.Player.Play(), 1);
    EXPECT_EQ(f.Player.RawPlayState(), 1);
    // Pause toggles: the state goes from 1 (playing) to 3 (paused) and back to 1.
    f.Player.Pause();
    EXPECT_EQ(f.Player.RawPlayState(), 3);
    f.Player.Pause();
    EXPECT_EQ(f.Player.RawPlayState(), 1);
    f.Player.Stop();
    // Runs whatever the stop has posted; if it were taken for the natural end of a track, the
    // index would move to 1.
    f.PumpUntilQuiet();
    EXPECT_EQ(f.Player.RawPlayState(), 0);
    EXPECT_EQ(f.Player.NowPlayning(), 0);
}

TEST(KXBuiltInPlayer, ACueTrackHasItsOwnLengthAndPositionAndItsEndMovesOn)
{
    TDriverFixture f(1.0);
    f.Player.Start();
    // These paths serve as keys to Cues; the sound comes from the wav that the cue callback names.
    const QString first = QStringLiteral("C:\\Музыка\\альбом.cue\\1.cuepart");
    const QString last = QStringLiteral("C:\\Музыка\\альбом.cue\\2.cuepart");
    f.Cues[first] = {1.0, 2.0};
    f.Cues[last] = {2.0, 0.0}; // the last track runs to the end of its file
    f.SetList({first, last});
    f.Player.SetNowPlayningIndex(0);
    ASSERT_EQ(f.Player.Play(), 1);
    // The range 1.0 to 2.0 seconds gives 1000 ms, not the length of the whole file.
    EXPECT_EQ(f.Player.TotalTime(), 1000);
    std::this_thread::sleep_for(100ms);
    // Positions count from the start of the cue track. Counted from the start of the file, this
    // one would be 1000 or more and fail the upper bound.
    const int32_t position = f.Player.GetPosition();
    EXPECT_GE(position, 0);
    EXPECT_LT(position, 600);

    // Leaves 20 ms of the range, which the sleep below outlasts.
    ASSERT_EQ(f.Player.SetPosition(980), 1);
    std::this_thread::sleep_for(150ms);
    f.Player.GetPosition(); // the poll notices the end of the range
    f.PumpUntilQuiet();
    EXPECT_EQ(f.Player.NowPlayning(), 1);
    EXPECT_EQ(f.Player.TrackStart(), 2000u);
    EXPECT_EQ(f.Player.TotalTime(), 1000) << "open end: to the end of the 3-second file";
    f.Player.Stop();
}

// An index past the end is stored as given, and the failure comes from Play. A negative index is
// refused with -1 and leaves the stored 5 alone.
TEST(KXBuiltInPlayer, AnIndexBeyondTheListIsKeptAndPlayingItStops)
{
    TDriverFixture f;
    f.Player.Start();
    f.SetList({AudioFixture("tone1k.wav"), AudioFixture("tone1k.wav"), AudioFixture("tone1k.wav")});
    EXPECT_EQ(f.Player.SetNowPlayningIndex(5), 1);
    EXPECT_EQ(f.Player.NowPlayning(), 5);
    EXPECT_EQ(f.Player.Play(), 0);
    EXPECT_EQ(f.Player.RawPlayState(), 0);
    EXPECT_EQ(f.Player.SetNowPlayningIndex(-3), -1);
    EXPECT_EQ(f.Player.NowPlayning(), 5);
}

TEST(KXBuiltInPlayer, PresetsReplaceByNameWithoutCaseAndNameTheCurrentGains)
{
    TDriverFixture f;
    f.Player.SetEq(5, 3000);
    f.Player.SaveCurrentAs(QStringLiteral("Рок"));
    f.Player.SetEq(0, -2000);
    f.Player.SaveCurrentAs(QStringLiteral("Джаз"));
    EXPECT_EQ(f.Player.EqName(), QStringLiteral("Джаз"));
    // Matches the first preset despite the case, in Cyrillic too. Its slot takes the current gains
    // but keeps its old spelling, so there are still two presets.
    f.Player.SaveCurrentAs(QStringLiteral("РОК"));
    ASSERT_EQ(f.Player.StoredEq().size(), 2u);
    EXPECT_EQ(f.Player.StoredEq()[0].Name, QStringLiteral("Рок"));
    EXPECT_EQ(f.Player.StoredEq()[0].Gains[0], -2000);
    // The name is found by comparing gains, and no preset has band 9 at 1000.
    f.Player.SetEq(9, 1000);
    EXPECT_TRUE(f.Player.EqName().isEmpty());
    // Loads all gains of the second preset, which puts band 9 back to 0. The name found is that of
    // the first preset with equal gains.
    f.Player.SetStoredEq(1);
    EXPECT_EQ(f.Player.GetEq(9), 0);
    EXPECT_EQ(f.Player.EqName(), QStringLiteral("Рок")); // both presets hold the same gains now
}

// The inner block destroys the first player before the second one loads, as across a restart of
// the program, so the values can come only from the saved settings.
TEST(KXBuiltInPlayer, SettingsComeBackAndALostDeviceFallsBackToTheDefault)
{
    {
        TDriverFixture f(0.0, {QStringLiteral("Динамики"), QStringLiteral("HDMI"), QStringLiteral("USB")});
        f.Player.Start();
        f.Player.SetEq(3, 4500);
        f.Player.SetPreamp(-1500);
        f.Player.SetEqEnablied(true);
        f.Player.SetPointsCount(2048);
        f.Player.SaveCurrentAs(QStringLiteral("Голос"));
        // Outputs count from 0, so 2 is the third device of the list; -1 stands for the default.
        f.Player.SetCurrentWaveOutput(2);
        EXPECT_EQ(f.Player.CurrentWaveOutput(), 2);
        f.Player.SetShuffle(true); // writes the settings
        f.Player.SaveSettings();
    }
    TDriverFixture f(0.0, {QStringLiteral("Динамики")});
    f.Player.LoadSettings();
    EXPECT_TRUE(f.Player.Shuffle());
    EXPECT_EQ(f.Player.GetEq(3), 4500);
    EXPECT_EQ(f.Player.Preamp(), -1500);
    EXPECT_TRUE(f.Player.EqEnablied());
    EXPECT_EQ(f.Player.PointsCount(), 2048u);
    ASSERT_EQ(f.Player.StoredEq().size(), 1u);
    EXPECT_EQ(f.Player.StoredEq()[0].Name, QStringLiteral("Голос"));
    // Loading keeps the saved number unchecked. Start compares it with the devices present and
    // falls back.
    EXPECT_EQ(f.Player.CurrentWaveOutput(), 2);
    f.Player.Start();
    EXPECT_EQ(f.Player.CurrentWaveOutput(), -1) << "device 2 is gone";
    EXPECT_EQ(f.Player.WaveOutut(), QStringList{QStringLiteral("Динамики")});
}
