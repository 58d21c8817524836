/*
 * Plays sample files through the player and checks what comes out: the samples, the position, the
 * spectrum and the event at the end. Most tests swap the sound device for a null output whose
 * callback stores the delivered samples, so results can be compared frame by frame. A test opens a
 * file, plays it or a range, then waits for OnStopped, which has to come once at a natural end and
 * not at all after Stop or Close. The last test uses the player's own choice of output.
 */
#include "players/audio/KXAudioPlayer.h"
#include "players/audio/KXNullAudioOutput.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A player on the null output with a tap that counts and keeps what was delivered.
struct TTappedPlayer
{
    // Tests that play to the end keep the pace at 0. Those that stop, pause or seek on the way
    // pass 1.0, so the 3-second track is still going after their short sleeps. The callbacks hold
    // this object's address, so it must stay where it was made.
    explicit TTappedPlayer(double pace = 0.0)
        : Player([this, pace](int32_t device) {
                     LastDevice = device;
                     return std::make_unique<KXNullAudioOutput>(
                         FixtureRate, pace, [this](const float* stereo, int32_t frames) {
                             // Samples may arrive on another thread while a test asks for the
                             // count, so both sides take the lock.
                             std::lock_guard guard(Lock);
                             Delivered.insert(Delivered.end(), stereo, stereo + size_t(frames) * 2);
                         });
                 },
                 [] { return QStringList{QStringLiteral("Динамики")}; })
    {
        Player.OnStopped = [this] { ++Stopped; };
    }

    bool WaitStopped(int times = 1)
    {
        // Ten seconds at most, so a missing event fails the test and does not hang it.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (Stopped < times && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(2ms);
        std::this_thread::sleep_for(20ms); // room for a wrong second event
        // Equal and not at least, so one event too many fails as well.
        return Stopped == times;
    }

    // For use while playing; tests read Delivered directly only after the end has been seen.
    size_t FramesDelivered()
    {
        std::lock_guard guard(Lock);
        return Delivered.size() / 2;
    }

    std::mutex Lock;
    std::vector<float> Delivered;
    std::atomic<int> Stopped{0};
    // Starts at -2, which is neither the default device, -1, nor an index, so it shows whether an
    // output was ever made.
    std::atomic<int32_t> LastDevice{-2};
    // Declared last and so destroyed first: its callbacks use the lock, the samples and the
    // counters above, which must outlive it.
    KXAudioPlayer Player;
};

// The largest absolute value over both channels, 0 for an empty vector.
float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    return peak;
}

} // namespace

TEST(KXAudioPlayer, PlaysAFileToItsEndAndSaysSoOnce)
{
    TTappedPlayer t;
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.wav")));
    EXPECT_EQ(t.Player.LengthMs(), 3000);
    ASSERT_TRUE(t.Player.Play());
    ASSERT_TRUE(t.WaitStopped());
    EXPECT_EQ(t.FramesDelivered(), size_t(FixtureFrames));
    EXPECT_FALSE(t.Player.IsPlaying());
    // After a natural end the position stays at the end; only Stop takes it back to 0.
    EXPECT_EQ(t.Player.PositionMs(), 3000);
}

TEST(KXAudioPlayer, PlaysARangeOnceAndStopsAtItsEnd)
{
    TTappedPlayer t;
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.flac")));
    ASSERT_TRUE(t.Player.PlayRange(1000, 2000));
    ASSERT_TRUE(t.WaitStopped());
    // From 1000 to 2000 ms is one second, exactly 44100 frames, and the position ends at 2000 as
    // it counts from the start of the file.
    EXPECT_EQ(t.FramesDelivered(), size_t(FixtureRate));
    EXPECT_EQ(t.Player.PositionMs(), 2000);
}

TEST(KXAudioPlayer, StopAndCloseRaiseNoEnd)
{
    TTappedPlayer t(1.0);
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.mp3")));
    ASSERT_TRUE(t.Player.Play());
    std::this_thread::sleep_for(100ms);
    t.Player.Stop();
    EXPECT_FALSE(t.Player.IsPlaying());
    EXPECT_EQ(t.Player.PositionMs(), 0);
    // Play works again after Stop without opening the file anew, which lets Close be tried in the
    // middle of playing.
    ASSERT_TRUE(t.Player.Play());
    std::this_thread::sleep_for(50ms);
    t.Player.Close();
    std::this_thread::sleep_for(50ms);
    // The sleep after Close leaves time for a late event, which would be counted here.
    EXPECT_EQ(t.Stopped, 0);
    // Shows that sound was really under way, so the missing event means something.
    EXPECT_GT(t.FramesDelivered(), 0u);
}

TEST(KXAudioPlayer, PauseHoldsThePositionAndResumeGoesOn)
{
    TTappedPlayer t(1.0);
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.wav")));
    ASSERT_TRUE(t.Player.Play());
    std::this_thread::sleep_for(100ms);
    t.Player.Pause();
    EXPECT_TRUE(t.Player.IsPaused());
    // Lets a block already on its way finish before the held position is taken.
    std::this_thread::sleep_for(30ms);
    const int64_t held = t.Player.PositionMs();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(t.Player.PositionMs(), held);
    t.Player.Resume();
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(t.Player.PositionMs(), held);
    t.Player.Stop();
    EXPECT_EQ(t.Stopped, 0);
}

TEST(KXAudioPlayer, SeekingPastTheEndEndsTheTrackOnce)
{
    TTappedPlayer t(1.0);
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.flac")));
    ASSERT_TRUE(t.Player.Play());
    std::this_thread::sleep_for(50ms);
    // The target is far past the 3000 ms of the file. The seek still succeeds, and the track then
    // ends with the usual single event.
    ASSERT_TRUE(t.Player.Seek(60000));
    EXPECT_TRUE(t.WaitStopped());
}

TEST(KXAudioPlayer, ADamagedFilePlaysWhatItHoldsAndEnds)
{
    TTappedPlayer t;
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("cut.flac")));
    ASSERT_TRUE(t.Player.Play());
    ASSERT_TRUE(t.WaitStopped());
    EXPECT_GT(t.FramesDelivered(), size_t(FixtureFrames / 5));
    EXPECT_LT(t.FramesDelivered(), size_t(FixtureFrames));

    EXPECT_FALSE(t.Player.OpenFile(AudioFixture("garbage.mp3")));
    EXPECT_FALSE(t.Player.LastError().isEmpty());
    // The failed open leaves nothing to play, not even the file opened before it.
    EXPECT_FALSE(t.Player.Play());
}

TEST(KXAudioPlayer, VolumeAndAFlatEqualiserShapeTheSamples)
{
    TTappedPlayer full;
    // No band is changed, so the equaliser is on but flat and must leave the samples as they are.
    full.Player.EnableEqualizer(true);
    ASSERT_TRUE(full.Player.OpenFile(AudioFixture("tone1k.wav")));
    ASSERT_TRUE(full.Player.Play());
    ASSERT_TRUE(full.WaitStopped());
    EXPECT_NEAR(Peak(full.Delivered), FixtureAmplitude, 0.01);

    TTappedPlayer half;
    // The two volumes are percentages for left and right: 50 halves the even samples, and 0
    // silences the odd ones.
    half.Player.SetVolume(50, 0);
    ASSERT_TRUE(half.Player.OpenFile(AudioFixture("tone1k.wav")));
    ASSERT_TRUE(half.Player.Play());
    ASSERT_TRUE(half.WaitStopped());
    ASSERT_EQ(half.Delivered.size(), full.Delivered.size());
    for (size_t i = 0; i < full.Delivered.size(); i += 2) {
        ASSERT_FLOAT_EQ(half.Delivered[i], full.Delivered[i] * 0.5f) << i;
        ASSERT_EQ(half.Delivered[i + 1], 0.0f) << i;
    }

    // The flat equaliser above delivered exactly what the file holds.
    KXAudioDecoder decoder;
    // Opened at the rate of the null output, so both sides hold the same frames and can be
    // compared for exact equality.
    ASSERT_TRUE(decoder.Open(AudioFixture("tone1k.wav"), FixtureRate));
    std::vector<float> raw;
    while (decoder.Read(raw, 4096) > 0) {
    }
    EXPECT_EQ(full.Delivered, raw);
}

TEST(KXAudioPlayer, SpectrumOfTheToneStandsAtItsFrequency)
{
    TTappedPlayer t;
    t.Player.SetSpectrumParameter(KXAudioPlayer::spPointsCount, 2048);
    EXPECT_EQ(t.Player.SpectrumParameter(KXAudioPlayer::spPointsCount), 2048);
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.mp3")));
    ASSERT_TRUE(t.Player.PlayRange(0, 1000));
    ASSERT_TRUE(t.WaitStopped());
    const std::vector<double> amplitudes = t.Player.Spectrum();
    // 2048 points give 1024 bins, each 44100 / 2048 = 21.5 Hz wide. The tone falls at 1000 / 21.5
    // = 46.4, between two bins, so the peak may be off by up to one bin.
    ASSERT_EQ(amplitudes.size(), 1024u);
    const auto peak = std::max_element(amplitudes.begin(), amplitudes.end());
    const int32_t bin = int32_t(peak - amplitudes.begin());
    EXPECT_NEAR(t.Player.SpectrumBinFrequency(bin), FixtureFrequency, 44100.0 / 2048);
    EXPECT_NEAR(*peak, FixtureAmplitude, 0.1);
    EXPECT_LT(amplitudes[100], *peak / 100); // 2.1 kHz: nothing there
}

TEST(KXAudioPlayer, AnUnknownOutputDeviceMeansTheDefaultOne)
{
    TTappedPlayer t;
    EXPECT_EQ(t.Player.OutputDevices(), QStringList{QStringLiteral("Динамики")});
    // Only index 0 exists, so 3 falls back to -1. The choice is checked after OpenFile, which
    // makes the output for the device selected by then.
    t.Player.SelectOutputDevice(3);
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.wav")));
    EXPECT_EQ(t.LastDevice, -1);
    t.Player.SelectOutputDevice(0);
    ASSERT_TRUE(t.Player.OpenFile(AudioFixture("tone1k.wav")));
    EXPECT_EQ(t.LastDevice, 0);
}

TEST(KXAudioPlayer, TheMachinesOwnOutputPlaysOrFallsBackToSilence)
{
    // On a desktop this is the sound device; on a machine without one, the null output.
    KXAudioPlayer player;
    std::atomic<int> stopped{0};
    player.OnStopped = [&stopped] { ++stopped; };
    ASSERT_TRUE(player.OpenFile(AudioFixture("tone1k.flac")));
    // A short range, as a real sound device needs the full 200 ms to play it.
    ASSERT_TRUE(player.PlayRange(0, 200));
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (stopped == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    // Whichever output was used, the end must be told once and the position must rest at the end
    // of the range.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(player.PositionMs(), 200);
}
