/*
 * Drives the Winamp driver against a peer process that owns real message windows and logs what
 * reaches them. A test calls the driver, then checks both the driver's answers and the peer's log,
 * which shows the exact messages or that none were sent. The fixture starts a new peer for each of
 * its tests; the tests outside it start their own peer, another program's peer or none, to cover a
 * wrong window, a stored path and starting the player. The window must answer before the driver is
 * used, so peers started by the tests are waited for first.
 */
#include "FakeDesktop.h"
#include "PlayerPeerProcess.h"

#include "platform/AnsiCodePage.h"
#include "platform/Registry.h"
#include "players/OutsidePlayerDrivers.h"
#include "players/PlayersList.h"
#include "players/WinampPlayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Under this key the value named winamp holds the path of the player's program.
const QString PlayersKey = QStringLiteral("\\Software\\BROX\\Korvex\\Players");

// A running stand-in Winamp and a driver that found it.
class WinampPlayerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the test body be skipped, so no test runs against a peer that
    // never answered.
    void SetUp() override { ASSERT_TRUE(Peer.WaitUntilListening()); }

    // Compared before and after a call, or with 0, to prove that the driver sent nothing.
    int Sent() const { return int(Peer.LinesStartingWith(QStringLiteral("player")).size()); }

    // Declared before the driver, so the peer is started first and is killed only after the driver
    // is gone.
    TPlayerPeerProcess Peer{QStringLiteral(KORVEX_WINAMP_PEER)};
    TWinampPlaer Winamp;
};

} // namespace

TEST_F(WinampPlayerTest, PlayPauseSeekVolumeAndTheListGoThroughTheWindow)
{
    EXPECT_TRUE(Winamp.CanUsePlaer()); // its path taken from the running player
    EXPECT_EQ(Winamp.PlayerExeName(), Peer.Program);
    EXPECT_TRUE(Winamp.Ready());

    Winamp.EnqueueFile(QStringLiteral("C:\\Музыка\\01 Звезда.mp3"));
    Winamp.EnqueueFile(QStringLiteral("C:\\Музыка\\02 Кукушка.mp3"));
    EXPECT_EQ(Winamp.PlayListItemsCount(), 2);
    // Indexes count from 0, so this is the second of the two files.
    Winamp.Play(1);
    EXPECT_EQ(Winamp.NowPlayningIndex(), 1);
    EXPECT_EQ(Winamp.PlayState(), psPlay);
    Winamp.PlayPause();
    EXPECT_EQ(Winamp.PlayState(), psPause);

    Winamp.SeecForward();
    Winamp.SeecForward();
    Winamp.SeekRewird();
    // Two steps forward and one back leave a single step of 5000 ms from the start.
    EXPECT_EQ(Winamp.Position(), 5000);
    Winamp.SetPosition(42000);
    EXPECT_EQ(Winamp.Position(), 42000);
    EXPECT_EQ(Winamp.NowPlayningTotalTime(), 180000); // the player tells seconds

    // Play while paused starts the track again: stop, then play.
    const int before = int(Peer.Lines().size());
    Winamp.Play(-1);
    // Only the lines logged since the count was taken; the filter then drops other messages, and
    // the comparison of whole lists fails on a missing, extra or swapped command.
    const QStringList played = Peer.Lines().mid(before);
    EXPECT_EQ(played.filter(QStringLiteral("player send 273")),
              (QStringList{QStringLiteral("player send 273 40047 0"), QStringLiteral("player send 273 40045 0")}));
    EXPECT_EQ(Winamp.Position(), 0);

    EXPECT_EQ(Winamp.MaxVolume(), 255);
    Winamp.SetVolume(200);
    EXPECT_EQ(Winamp.Volume(), 200);
    Winamp.SetShuffle(true);
    Winamp.SetRepeatTrack(true);
    EXPECT_TRUE(Winamp.Shuffle());
    EXPECT_TRUE(Winamp.RepeatTrack());
    Winamp.GoToNexTrack();
    Winamp.GoToPrevTrack();
    // The list has two entries and index 1 was the last. Had the next step gone on to 2, the step
    // back would give 1, so 0 shows that it does not run past the end.
    EXPECT_EQ(Winamp.NowPlayningIndex(), 0);
    Winamp.Stop();
    EXPECT_EQ(Winamp.PlayState(), psStop);

    const int sent = Sent();
    // An index of -1 comes straight back as the answer, without a message to the window.
    EXPECT_EQ(Winamp.ExecAction(paSetNowPlayningIndex, -1), -1);
    EXPECT_EQ(Sent(), sent); // nothing asked of the player
    Winamp.ClearPlayList();
    EXPECT_EQ(Winamp.PlayListItemsCount(), 0);
}

TEST_F(WinampPlayerTest, PlayFileClearsTheListAndHandsThePathOverInTheCodePage)
{
    // An entry is put in first, so that a count of 1 after PlayFile proves the list was cleared
    // and not just added to.
    Winamp.EnqueueFile(QStringLiteral("C:\\старый.mp3"));
    Winamp.PlayFile(QStringLiteral("C:\\Ёлка\\東京.mp3"));
    EXPECT_EQ(Winamp.PlayListItemsCount(), 1);
    EXPECT_EQ(Winamp.PlayState(), psPlay);

    // The two Japanese characters have no place in the code page and become one question mark
    // each, while the Cyrillic folder name is kept.
    QByteArray expected = AnsiCodePage::FromUnicode(QStringLiteral("C:\\Ёлка\\??.mp3"));
    expected.append('\0'); // the closing NUL is counted
    const QStringList copies = Peer.LinesStartingWith(QStringLiteral("player copy 100 "));
    // One copy comes from EnqueueFile and one from PlayFile; the last is compared as hex, the form
    // in which the peer logs the bytes.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.last().toStdString(), (QStringLiteral("player copy 100 ") + QString::fromLatin1(expected.toHex())).toStdString());
}

TEST_F(WinampPlayerTest, ShowingThePlayerRestoresItAndLeavesItsSizeAlone)
{
    Winamp.ShowPlayer();
    // A posted message is handled after the call has returned, so the log is polled for up to 50
    // times 20 ms, one second.
    for (int wait = 0; wait < 50 && Peer.LinesStartingWith(QStringLiteral("player post")).isEmpty(); ++wait)
        QThread::msleep(20);
    // The prefix takes in whatever the player window logged, so a message that moved or sized it
    // would break the match.
    EXPECT_EQ(Peer.LinesStartingWith(QStringLiteral("player ")),
              QStringList{QStringLiteral("player post 274 61728 0")}); // SC_RESTORE, nothing else
}

TEST_F(WinampPlayerTest, AClosedPlayerAnswersNothingAndIsNoLongerReady)
{
    // Set to something other than 0 first, so the 0 read after closing cannot be the volume left
    // from before.
    Winamp.SetVolume(100);
    Winamp.Close();
    // The process must be gone before the checks, or its window might still answer them.
    EXPECT_TRUE(Peer.WaitUntilEnded());
    EXPECT_FALSE(Winamp.Ready());
    EXPECT_EQ(Winamp.Volume(), 0);
    EXPECT_EQ(Winamp.PlayState(), psStop);
    EXPECT_TRUE(Winamp.CanUsePlaer()); // its program file is still there
}

TEST_F(WinampPlayerTest, AWindowOfAnotherUserIsNeverTakenForThePlayer)
{
    TWinampPlaer guarded;
    guarded.SetTrustedUser(::geteuid() + 1); // the running peer now stands for a stranger
    EXPECT_FALSE(guarded.PlayerWindow().IsValid());
    EXPECT_FALSE(guarded.Ready());
    EXPECT_FALSE(guarded.CanUsePlaer());
    guarded.EnqueueFile(QStringLiteral("C:\\Личное\\письмо.mp3"));
    guarded.SetVolume(10);
    // Zero for the whole life of the peer: neither the lookups nor the file path and volume
    // reached the window.
    EXPECT_EQ(Sent(), 0);
}

TEST(WinampPlayerAloneTest, AnotherProgramsWindowOfTheClassIsNotWinamp)
{
    TPlayerPeerProcess aimp(QStringLiteral(KORVEX_AIMP_PEER), {QStringLiteral("KX_PEER_NO_HELPER=1")});
    // The wait looks for the class Winamp v1.x by default, so its success shows that this peer
    // does have such a window and that the driver has something to turn down.
    ASSERT_TRUE(aimp.WaitUntilListening());
    TWinampPlaer winamp;
    EXPECT_FALSE(winamp.Ready());
    EXPECT_FALSE(winamp.CanUsePlaer());
    EXPECT_EQ(winamp.ExecAction(paGetVolume, 0), 0);
    EXPECT_TRUE(aimp.LinesStartingWith(QStringLiteral("player")).isEmpty());
}

TEST(WinampPlayerAloneTest, TheProgramPathIsKeptInTheRegistryAndAMissingOneWaitsForARunningPlayer)
{
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(PlayersKey, true));
        registry.WriteString(QStringLiteral("winamp"), QStringLiteral("/нет/такого/winamp.exe"));
    }
    {
        TWinampPlaer winamp;
        EXPECT_EQ(winamp.PlayerExeName(), QStringLiteral("/нет/такого/winamp.exe"));
        EXPECT_FALSE(winamp.CanUsePlaer());

        TPlayerPeerProcess peer(QStringLiteral(KORVEX_WINAMP_PEER));
        ASSERT_TRUE(peer.WaitUntilListening());
        // The same driver object said no a moment ago. A missing program is thus not a lasting
        // answer: the running peer is found and its path replaces the stored one.
        EXPECT_TRUE(winamp.CanUsePlaer());
        EXPECT_EQ(winamp.PlayerExeName(), peer.Program);
        winamp.Close();
    }
    TRegistry registry;
    // Read once the driver is destroyed, so this checks the stored value and not the driver's own
    // copy. The folder is temporary, hence only the end of the path is compared.
    ASSERT_TRUE(registry.OpenKeyReadOnly(PlayersKey));
    EXPECT_TRUE(registry.ReadString(QStringLiteral("winamp")).endsWith(QStringLiteral("/winamp.exe")));
    EXPECT_NE(registry.ReadString(QStringLiteral("winamp")), QStringLiteral("/нет/такого/winamp.exe"));
}

TEST(WinampPlayerAloneTest, APlayerThatDoesNotRunIsStartedAsAProgramBeforeTheFileGoesToIt)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("winamp.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_WINAMP_PEER), program));
    TWinampPlaer winamp;
    winamp.SetPlayerExeName(program);
    EXPECT_TRUE(winamp.CanUsePlaer());
    // The program file exists, which is enough for CanUsePlaer, but no window answers yet.
    EXPECT_FALSE(winamp.Ready());

    const QString track = folder.filePath(QStringLiteral("Кино — Звезда.mp3"));
    // Leaves an empty file on disk; the temporary QFile closes it at the end of the statement.
    QFile(track).open(QIODevice::WriteOnly);
    TRecordingLauncher launcher; // the start is recorded, not made
    winamp.PlayFile(track);
    // The program itself, with no shell and no arguments; nobody answered in time, so the
    // file went to the desktop's handler instead.
    EXPECT_EQ(launcher.Calls, (QStringList{program, QStringLiteral("open ") + QUrl::fromLocalFile(track).toString()}));
}

TEST(OutsidePlayerDriversTest, BothDriversAreRegisteredUnderTheirKeys)
{
    // The list is shared by the whole test program, so it is emptied before and after to keep
    // drivers of other tests out of the count.
    PlayersList().Clear();
    RegisterOutsidePlayerDrivers();
    ASSERT_EQ(PlayersList().Count(), 2);
    EXPECT_EQ(PlayersList().KeyAt(0), QStringLiteral("aimp"));
    EXPECT_EQ(PlayersList().KeyAt(1), QStringLiteral("winamp"));
    EXPECT_EQ(PlayersList().Find(QStringLiteral("winamp"))->DisplayName(), QStringLiteral("Winamp"));
    EXPECT_EQ(PlayersList().Find(QStringLiteral("aimp"))->DisplayName(), QStringLiteral("AIMP"));
    PlayersList().Clear();
}

TEST(WinampPlayerAloneTest, AStartedPlayerGetsTheFileOnceItsWindowAnswers)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("winamp.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_WINAMP_PEER), program));
    const QString log = folder.filePath(QStringLiteral("started.log"));
    qputenv("KX_PEER_LOG", QFile::encodeName(log)); // the started player inherits it
    TWinampPlaer winamp;
    winamp.SetPlayerExeName(program);
    // No launcher stands in here, so the program really starts. Ready is checked straight
    // afterwards without a wait, so PlayFile must itself wait for the window.
    winamp.PlayFile(QStringLiteral("C:\\Музыка\\Звезда.mp3"));
    // The variable belongs to the whole test process; left set, programs started later would
    // inherit this log path.
    qunsetenv("KX_PEER_LOG");

    EXPECT_TRUE(winamp.Ready());
    EXPECT_EQ(winamp.PlayListItemsCount(), 1);
    EXPECT_EQ(winamp.PlayState(), psPlay);
    // No TPlayerPeerProcess owns this peer, so nothing else here would end it.
    winamp.Close();
    QFile lines(log);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lines.readAll().contains("player copy 100 "));
}
