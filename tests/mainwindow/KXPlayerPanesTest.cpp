/*
 * Runs the real main window over a fake player and checks what its player bar, lyrics page and
 * equaliser page show and store. A song travels from Play through the player's watch thread and
 * its broadcast to the marquee, so the tests poll with the event loop running. Gains reach the
 * built-in driver only while it is in control, so the tests switch control between it and the
 * fake. The last test makes pictures for the eye.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "mainwindow/KXBottomPanel.h"
#include "mainwindow/KXEqualizerPage.h"
#include "mainwindow/KXLyricsPage.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXMarquee.h"
#include "mainwindow/KXPlayerBar.h"
#include "mainwindow/KXPlayerPanes.h"
#include "views/list/KXList.h"
#include "mainwindow/KXProgramStart.h"
#include "players/KXPlayer.h"
#include "players/LibZPlayPlayer.h"
#include "players/ui/KXTrackBar.h"

#include "MainWindowPanesFixture.h"
#include "Screenshot.h"

#include <QAction>
#include <QLabel>
#include <QTextEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TPanesFixture : TMainWindowPanesFixture
{
    // Hides the base method of the same name, so the base is called with its class name; the
    // lyrics are added once the item exists.
    TDBFieldID AddSong(const QString& path, const QString& artist, const QString& title, const QString& lyrics)
    {
        const TDBFieldID id = TMainWindowPanesFixture::AddSong(path, artist, title);
        DB.SetLirics(id, lyrics);
        return id;
    }
};

} // namespace

TEST_F(TPanesFixture, TheMarqueeFollowsThePlayingItemAndTheRightClickNeedsOne)
{
    Data.Player().SetControl(&Fake);
    TKorvexMain window(Data, {});
    TKXPlayerBar& bar = Panes(window).PlayerBar();
    bar.MarqueeRightClick();
    EXPECT_FALSE(bar.LastRightClickOpenedMenu());
    EXPECT_TRUE(bar.Marquee()->Html().isEmpty());

    const TDBFieldID id = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Звезда по имени Солнце.mp3"), QStringLiteral("Кино"),
                                  QStringLiteral("Звезда по имени Солнце"), QStringLiteral("Белый снег, серый лёд"));
    // Set before Play, so that the watch thread finds the fake already on the list's first entry.
    Fake.Index = 0;
    Fake.RawState = 1;
    Data.Player().Play(TDBFieldIDList{id}, 0, nullptr);
    // At most 100 x 20 ms = 2 s. qWait keeps events running, which a plain sleep would not, and
    // the assertion below catches a timeout.
    for (int i = 0; i < 100 && Data.Player().NowPlayningID() != id; ++i)
        QTest::qWait(20);
    ASSERT_EQ(Data.Player().NowPlayningID(), id);
    // The marquee hears of it from the player's broadcast after the watch thread's next round.
    for (int i = 0; i < 100 && bar.Marquee()->Html().isEmpty(); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(bar.Marquee()->Html().contains(QStringLiteral("Звезда по имени Солнце")));
    bar.MarqueeRightClick();
    EXPECT_TRUE(bar.LastRightClickOpenedMenu());

    // -1000 would give a negative width; the bar stops at 70.
    bar.ResizeVolumeBar(-1000);
    EXPECT_EQ(bar.VolumeBar()->width(), 70);
    bar.VolumePlayer()->trigger();
    EXPECT_EQ(bar.VolumeBar()->Mode(), vmPlayer);
    EXPECT_EQ(bar.VolumeBar()->toolTip(), QStringLiteral("Громкость (проигрыватель)"));
    Fake.CanUse = false;
    // The bar reads the player afresh here; one that cannot be used locks seeking and shuffling.
    bar.UpdateState();
    EXPECT_FALSE(bar.SeekBar()->isEnabled());
    EXPECT_FALSE(bar.ShufleButton()->isEnabled());
    Data.Player().DisconectPlaylist();
}

TEST_F(TPanesFixture, LyricsAreStoredOnlyBySaveAndMovingOnDiscardsEdits)
{
    TKorvexMain window(Data, {});
    TKXLyricsPage& lyrics = *Panes(window).BottomPanel().LyricsPage();
    EXPECT_FALSE(lyrics.Memo()->isEnabled());
    EXPECT_EQ(lyrics.Caption()->text(), QStringLiteral("Лирика"));
    const TDBFieldID first = AddSong(QStringLiteral("C:\\Музыка\\1.mp3"), QStringLiteral("ДДТ"), QStringLiteral("Осень"),
                                     QStringLiteral("Что такое осень"));
    const TDBFieldID second = AddSong(QStringLiteral("C:\\Музыка\\2.mp3"), QStringLiteral("ДДТ"), QStringLiteral("Дождь"),
                                      QStringLiteral("Дождь, звонкой пеленой"));
    lyrics.SetLirMonitorItem(first);
    EXPECT_TRUE(lyrics.Memo()->isEnabled());
    // Loading an item's text into the memo is not an edit, so save stays off until the text
    // changes.
    EXPECT_FALSE(lyrics.LirSave()->isEnabled());
    lyrics.Memo()->setPlainText(QStringLiteral("Что такое осень — это небо"));
    EXPECT_TRUE(lyrics.LirSave()->isEnabled());
    // Moving on drops the unsaved text: the first item keeps its stored lyrics, and save is off
    // again for the second.
    lyrics.SetLirMonitorItem(second);
    EXPECT_FALSE(lyrics.LirSave()->isEnabled());
    EXPECT_EQ(DB.Lirics(first), QStringLiteral("Что такое осень"));
    lyrics.Memo()->setPlainText(QStringLiteral("Дождь"));
    lyrics.LirSave()->trigger();
    EXPECT_EQ(DB.Lirics(second), QStringLiteral("Дождь"));
    // A file that cannot be opened must not blank or replace the lyrics saved just above.
    EXPECT_FALSE(lyrics.OpenFile(QStringLiteral("/nonexistent/текст.txt")));
    EXPECT_EQ(DB.Lirics(second), QStringLiteral("Дождь"));
}

TEST_F(TPanesFixture, TheEqualiserDrivesOnlyTheBuiltInPlayer)
{
    ASSERT_NE(LibZPlayDriver, nullptr);
    Data.Player().SetControl(&Fake);
    TKorvexMain window(Data, {});
    TKXEqualizerPage& page = *Panes(window).BottomPanel().EqualizerPage();
    // Read rather than taken as 0, since the driver exists before this test's window and may hold
    // a gain already.
    const int before = LibZPlayDriver->Core().GetEq(3);
    page.Slider(3)->setValue(1200);
    EXPECT_EQ(LibZPlayDriver->Core().GetEq(3), before);
    EXPECT_EQ(page.SliderLabel(3)->text(), QStringLiteral("455 - 800 Hz: 12 dB"));

    Data.Player().SetControl(LibZPlayDriver);
    // With the driver in control, the page is told to catch up; from here 600 hundredths reach the
    // core as 6000 thousandths.
    page.UpdateEqualizerPanel();
    page.Slider(3)->setValue(600);
    EXPECT_EQ(LibZPlayDriver->Core().GetEq(3), 6000);
    page.Slider(EqPreampTag)->setValue(-300);
    page.Reset();
    EXPECT_EQ(LibZPlayDriver->Core().Preamp(), 0);
    EXPECT_EQ(LibZPlayDriver->Core().GetEq(3), 0);
}

TEST_F(TPanesFixture, Screenshots)
{
    Data.Player().SetControl(&Fake);
    TKorvexMain window(Data, {});
    const int page = window.AddPage(QStringLiteral("Кино — Группа крови"));
    const TDBFieldID id = AddSong(QStringLiteral("C:\\Музыка\\Кино\\01 Группа крови.mp3"), QStringLiteral("Кино"),
                                  QStringLiteral("Группа крови"),
                                  QStringLiteral("Тёплое место, но улицы ждут\nОтпечатков наших ног.\n"
                                                 "Звёздная пыль на сапогах.\nМягкое кресло, клетчатый плед."));
    Fake.Index = 0;
    Fake.RawState = 1;
    Fake.Total = 245000;
    // 61000 of 245000 ms is 1:01 of 4:05, about a quarter of the way along the seek bar.
    Fake.PositionMs = 61000;
    Data.Player().Play(TDBFieldIDList{id}, 0, nullptr);
    for (int i = 0; i < 100 && Data.Player().NowPlayningID() != id; ++i)
        QTest::qWait(20);
    DB.SetAlbum(id, QStringLiteral("Группа крови"));
    DB.SetRate(id, 200);
    window.PageList(page)->SetItems({id}, kxlkAll, nullptr, QStringLiteral("Кино — Группа крови"));
    TKXPlayerPanes& panes = Panes(window);
    panes.SetLirMonitorItem(id);
    window.resize(1100, 700);
    // Still, so that the picture shows the line from its start.
    panes.PlayerBar().Marquee()->SetRunning(false);
    // Sent by hand, so the panes need not wait for the player's own broadcast.
    panes.KXDB_Notify(kxnPlayerItemChanged, nullptr, id);
    QTest::qWait(1100); // the seek and volume bars read the player on their own timers
    SaveScreenshot(window, QStringLiteral("MainWindowPlaying"));

    // The equaliser page drives only the built-in driver, so control changes before the page is
    // refreshed and its sliders move.
    Data.Player().SetControl(LibZPlayDriver);
    panes.BottomPanel().ShowPage(panes.BottomPanel().EqualizerPage());
    panes.BottomPanel().EqualizerPage()->UpdateEqualizerPanel();
    panes.BottomPanel().EqualizerPage()->Slider(1)->setValue(450);
    panes.BottomPanel().EqualizerPage()->Slider(2)->setValue(-300);
    SaveScreenshot(window, QStringLiteral("MainWindowEqualiser"));
    // The gains live in the driver, not in the page; without this the 4.5 dB and -3 dB set for the
    // picture would stay there.
    panes.BottomPanel().EqualizerPage()->Reset();
    Data.Player().DisconectPlaylist();
}
