/*
 * Drives three parts of the main window directly: a marquee with hand-made mouse events, the
 * player bar and panes with a played list, and the tray icon with clicks. The marquee test needs
 * just the widget and counts its signals. The other two build a main window over the fixture's
 * data and read the outcome from its tabs, lists and visibility.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "mainwindow/KXMainData.h"
#include "mainwindow/KXMainWindow.h"
#include "mainwindow/KXMarquee.h"
#include "mainwindow/KXPlayerBar.h"
#include "mainwindow/KXPlayerPanes.h"
#include "mainwindow/KXProgramStart.h"
#include "mainwindow/KXTrayIcon.h"
#include "players/KXPlayer.h"
#include "views/list/KXList.h"

#include "MainWindowPanesFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using TNowPlayingFixture = TMainWindowPanesFixture;

// Delivery is synchronous, so the widget has handled the event when this returns. The button
// argument is the one that changed, which is none for a move, and held is the state after the
// event.
void Mouse(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(KXMarqueeTest, ALeftDragPastTheThresholdStartsOneDragAndAPlainClickClicks)
{
    TKXMarquee marquee;
    marquee.resize(300, 24);
    QSignalSpy drags(&marquee, &TKXMarquee::DragStarted);
    QSignalSpy clicks(&marquee, &TKXMarquee::Clicked);
    const QPoint start(50, 10);
    // The {3, 3} row shows that each axis is measured by itself: the sum 6 and the straight
    // distance 4.24 both pass 4, yet no drag may start.
    const struct { QPoint Move; Qt::MouseButtons Held; int Drags; } cases[] = {
        {{3, 3}, Qt::LeftButton, 0},
        {{-3, -3}, Qt::LeftButton, 0},
        {{4, 0}, Qt::LeftButton, 1},
        {{0, 4}, Qt::LeftButton, 1},
        {{0, -4}, Qt::LeftButton, 1},
        {{10, 10}, Qt::LeftButton | Qt::RightButton, 0}, // only while exactly the left button is held
    };
    // One marquee serves all rows, so each release must also leave it ready for the next press.
    for (const auto& c : cases) {
        drags.clear();
        clicks.clear();
        Mouse(marquee, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        Mouse(marquee, QEvent::MouseMove, start + c.Move, Qt::NoButton, c.Held);
        // Moving on after a drag started starts no second one.
        Mouse(marquee, QEvent::MouseMove, start + (c.Drags ? c.Move * 3 : c.Move), Qt::NoButton, c.Held);
        // The release is back at the press point, so a drag that has begun must suppress the click
        // whatever the final distance.
        Mouse(marquee, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(drags.count(), c.Drags) << c.Move.x() << "," << c.Move.y();
        EXPECT_EQ(clicks.count(), 1 - c.Drags) << "a drag is no click";
    }
}

TEST_F(TNowPlayingFixture, TheHiddenListHoldsThePlayingItemAndTheActivePlayListGetsOneTab)
{
    const TDBFieldID blood = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Группа крови.mp3"), QStringLiteral("Кино"), QStringLiteral("Группа крови"));
    const TDBFieldID star = AddSong(QStringLiteral("C:\\Музыка\\Кино\\Звезда.mp3"), QStringLiteral("Кино"), QStringLiteral("Звезда"));
    TKorvexMain window(Data, {});
    // No tab exists until AddPage makes one; the count of 1 below relies on that.
    window.BTabs()->setCurrentIndex(window.AddPage());
    TKXPlayerPanes& panes = Panes(window);
    TKXPlayerBar& bar = panes.PlayerBar();
    EXPECT_EQ(bar.NPMList()->GetItemsCount(), 0);
    EXPECT_FALSE(panes.aShowActivePlaylist()->isEnabled());
    // Called directly because trigger() does nothing on a disabled action.
    panes.ShowActivePlaylist(); // nothing to show
    EXPECT_EQ(window.BTabs()->count(), 1);

    bar.ShowNowPlaying(star);
    EXPECT_EQ(bar.NPMList()->Items(), TDBFieldIDList{star});
    EXPECT_EQ(bar.NPMList()->GetSelectedItems(), TDBFieldIDList{star});

    Data.Player().Play(TDBFieldIDList{blood, star}, 1, nullptr);
    EXPECT_TRUE(panes.aShowActivePlaylist()->isEnabled());
    panes.aShowActivePlaylist()->trigger();
    ASSERT_EQ(window.BTabs()->count(), 2);
    EXPECT_EQ(window.BTabs()->currentIndex(), 1);
    // The tab is tied to the player's own list object, not merely to equal items.
    EXPECT_EQ(window.PageList(1)->Data(), Data.Player().PlayList());
    EXPECT_EQ(window.PageList(1)->Items(), (TDBFieldIDList{blood, star}));
    // Leaving the tab first shows that a second request activates the existing one instead of
    // adding a third.
    window.BTabs()->setCurrentIndex(0);
    panes.ShowActivePlaylist();
    EXPECT_EQ(window.BTabs()->count(), 2);
    EXPECT_EQ(window.BTabs()->currentIndex(), 1);
    bar.ShowNowPlaying(nullptr);
    EXPECT_EQ(bar.NPMList()->GetItemsCount(), 0);
}

TEST_F(TNowPlayingFixture, TheTrayClickRestoresAndTheNextOneHidesAgain)
{
    // The window is built but not shown, so the first click has to restore it.
    TKorvexMain window(Data, {});
    TKXTrayIcon tray(window);
    EXPECT_FALSE(tray.DoTrayMinimize());
    tray.Click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(tray.DoTrayMinimize());
    tray.Click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(tray.DoTrayMinimize());
    tray.Click();
    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(tray.contextMenu(), nullptr);
    QStringList items;
    for (QAction* action : tray.contextMenu()->actions())
        items << action->text();
    // A separator has an empty text, hence the QString() entry.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Показать активный список воспроизведения"), QString(),
                                  QStringLiteral("Восстановить"), QStringLiteral("Выход")}));
}
