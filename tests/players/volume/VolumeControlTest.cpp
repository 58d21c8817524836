/*
 * Tests the volume control in two ways: over a mixer held in memory, and over a private PulseAudio
 * server started for the last test. The in-memory tests set channel values, call the control and
 * look at what reached the mixer, which pins down the scaling and balance rules. The failure tests
 * expect zero volume, muted and not enabled in place of an error. The server test skips itself
 * when the server is absent, does not start or does not answer.
 */
#include "players/volume/VolumeControl.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A mixer of two or more channels held in memory; Fail makes every call fail from then on.
class TFakeMixer final : public ISystemMixer
{
public:
    explicit TFakeMixer(std::vector<uint32_t> channels) : Channels(std::move(channels)) {}
    std::optional<std::vector<uint32_t>> ChannelVolumes() override
    {
        if (Fail)
            return std::nullopt;
        return Channels;
    }
    bool SetChannelVolumes(const std::vector<uint32_t>& volumes) override
    {
        if (Fail)
            return false;
        Channels = volumes;
        return true;
    }
    std::optional<bool> Muted() override { return Fail ? std::nullopt : std::optional<bool>(IsMuted); }
    bool SetMuted(bool muted) override
    {
        IsMuted = muted;
        return !Fail;
    }

    std::vector<uint32_t> Channels;
    bool IsMuted = false;
    bool Fail = false;
};

// Keeps a plain pointer to the mixer beside the control that owns it, so a test can look into the
// mixer or make it fail. The pointer is valid only as long as Control lives.
struct TControlOverFake
{
    explicit TControlOverFake(std::vector<uint32_t> channels)
    {
        auto owned = std::make_unique<TFakeMixer>(std::move(channels));
        // The address is taken before the move, since owned is null afterwards.
        Mixer = owned.get();
        Control = std::make_unique<TVolumeControl>(std::move(owned));
    }
    TFakeMixer* Mixer;
    std::unique_ptr<TVolumeControl> Control;
};

} // namespace

TEST(VolumeControl, VolumeChangesKeepTheBalanceBetweenChannels)
{
    struct Case { std::vector<uint32_t> before; uint32_t volume; std::vector<uint32_t> after; };
    const Case cases[] = {
        {{30000, 10000}, 15000, {15000, 5000}},
        {{0, 0}, 20000, {20000, 20000}},
        {{40000, 40000, 20000}, 10000, {10000, 10000, 5000}},
    };
    for (const Case& c : cases) {
        TControlOverFake fake(c.before);
        ASSERT_TRUE(fake.Control->Enablied());
        // The loudest channel gets the new volume and the others keep their ratio to it: 30000 and
        // 10000 set to 15000 are halved to 15000 and 5000. Silent channels have no ratio, so they
        // simply get the volume.
        fake.Control->SetVolume(c.volume);
        EXPECT_EQ(fake.Mixer->Channels, c.after);
        EXPECT_EQ(fake.Control->Volume(), *std::max_element(c.after.begin(), c.after.end()));
    }
}

TEST(VolumeControl, BalanceOfTwoChannels)
{
    TControlOverFake fake({30000, 10000});
    // Balance is the second channel's share of the sum in percent: 10000 of 40000 is 25.
    EXPECT_DOUBLE_EQ(fake.Control->Balance(), 25);
    // The louder level stays and moves to the favoured side. At 75 the second channel gets 30000
    // and the first 30000 * 25 / 75 = 10000; at 50 both get 30000.
    fake.Control->SetBalance(75);
    EXPECT_EQ(fake.Mixer->Channels, (std::vector<uint32_t>{10000, 30000}));
    fake.Control->SetBalance(50);
    EXPECT_EQ(fake.Mixer->Channels, (std::vector<uint32_t>{30000, 30000}));
    fake.Control->SetBalance(0);
    EXPECT_EQ(fake.Mixer->Channels, (std::vector<uint32_t>{30000, 0}));

    TControlOverFake silent({0, 0});
    // With a sum of zero there is no share to compute, and one channel has no sides, so both
    // answer with the centre.
    EXPECT_DOUBLE_EQ(silent.Control->Balance(), 50);
    TControlOverFake mono({30000});
    EXPECT_DOUBLE_EQ(mono.Control->Balance(), 50);
    EXPECT_EQ(mono.Control->GetVolumeChannels(1), 0u); // a channel the output lacks
    mono.Control->SetVolumeChannels(0, 123);
    EXPECT_EQ(mono.Mixer->Channels, std::vector<uint32_t>{123});
}

TEST(VolumeControl, WithoutAMixerOrWhenItFailsTheControlGivesTheBaseAnswers)
{
    TVolumeControl none(nullptr);
    EXPECT_FALSE(none.Enablied());
    EXPECT_TRUE(none.Mute());
    EXPECT_EQ(none.Volume(), 0u);
    none.SetVolume(100); // nothing happens

    TControlOverFake fake({30000, 30000});
    fake.Mixer->Fail = true;
    EXPECT_EQ(fake.Control->Volume(), 0u);
    EXPECT_FALSE(fake.Control->Enablied());
    EXPECT_TRUE(fake.Control->Mute());

    // The variable is set just while the control is made, so that it does not leak into other
    // tests. No server listens on this path, yet a control object must still come back.
    qputenv("PULSE_SERVER", "unix:/nonexistent/korvex/native");
    const std::unique_ptr<TCustomVolumeControl> system = CreateSystemVolumeControl();
    qunsetenv("PULSE_SERVER");
    EXPECT_FALSE(system->Enablied());
    EXPECT_TRUE(system->Mute());
}

// A sound server of the test's own with one silent output.
TEST(VolumeControl, SetsAndReadsTheMasterVolumeOfARunningSoundServer)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (server.isEmpty())
        GTEST_SKIP() << "no PulseAudio server on this machine";
    // Home, runtime and configuration folders all point here, which keeps the server away from the
    // user's own PulseAudio files.
    QTemporaryDir home;
    const QString socket = home.filePath(QStringLiteral("native"));
    QProcess pulse;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    pulse.setProcessEnvironment(environment);
    // The option -n skips the default start script, so the two modules given here are what gets
    // loaded: a silent sink and a socket that needs no cookie. An idle time of -1 stops the server
    // from leaving while no client is connected.
    pulse.start(server, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                         QStringLiteral("module-null-sink sink_name=korvex_test"), QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
    if (!pulse.waitForStarted(5000))
        GTEST_SKIP() << "the PulseAudio server did not start";
    // Started does not mean listening: the socket appears later. This waits up to 100 * 50 ms = 5
    // s; if it never appears, the check of the control below skips the test.
    for (int wait = 0; wait < 100 && !QFileInfo::exists(socket); ++wait)
        QThread::msleep(50);
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    const std::unique_ptr<TCustomVolumeControl> control = CreateSystemVolumeControl();
    qunsetenv("PULSE_SERVER");
    if (!control->Enablied()) {
        pulse.kill();
        pulse.waitForFinished();
        GTEST_SKIP() << "the PulseAudio server did not answer";
    }
    EXPECT_EQ(control->MaxVolume(), ISystemMixer::NormVolume);
    control->SetVolume(32768);
    EXPECT_EQ(control->Volume(), 32768u);
    control->SetMute(true);
    EXPECT_TRUE(control->Mute());
    control->SetMute(false);
    EXPECT_FALSE(control->Mute());
    auto* channels = dynamic_cast<TVolumeControl*>(control.get());
    ASSERT_NE(channels, nullptr);
    channels->SetBalance(25);
    // Volumes are whole numbers, so the balance comes back slightly off: 32768 * 25 / 75 is
    // 10922.67 and has to be rounded.
    EXPECT_NEAR(channels->Balance(), 25, 0.1);

    pulse.terminate();
    if (!pulse.waitForFinished(3000))
        pulse.kill();
    EXPECT_EQ(control->Volume(), 0u); // the server went away: the control gives up, quietly
    EXPECT_FALSE(control->Enablied());
}
