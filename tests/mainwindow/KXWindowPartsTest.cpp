/*
 * Exercises three helpers that attach themselves to existing windows: switches for dock areas,
 * window buttons in a menu bar, and a redirect for the mouse wheel. Each test builds real widgets,
 * changes their state through Qt calls or button clicks, and then reads visibility or scroll
 * positions. Many of these changes are followed by processEvents, so that posted events are
 * handled before the result is read.
 */
#include "mainwindow/KXDockSwitches.h"
#include "mainwindow/KXMDILike.h"
#include "mainwindow/KXWheelRedirect.h"

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

QDockWidget* AddDock(QMainWindow& window, Qt::DockWidgetArea area, const QString& title)
{
    auto* dock = new QDockWidget(title, &window);
    dock->setObjectName(title);
    dock->setWidget(new QLabel(title, dock));
    window.addDockWidget(area, dock);
    return dock;
}

TEST(KXDockSwitchesTest, ASwitchShowsWhileItsAreaHoldsPanelsAndHidesOrShowsThemAll)
{
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Список")));
    QDockWidget* lyrics = AddDock(window, Qt::RightDockWidgetArea, QStringLiteral("Текст песни"));
    QDockWidget* cover = AddDock(window, Qt::RightDockWidgetArea, QStringLiteral("Обложка"));
    // Made after the two right-hand panels but before the bottom one, so the test covers both
    // panels found at the start and a panel added later.
    TKXDockSwitches switches(window);
    window.show();
    QApplication::processEvents();
    // isVisibleTo asks whether the switch would show along with the window, so the answer does not
    // depend on the state of the window itself.
    EXPECT_FALSE(switches.Switch(Qt::LeftDockWidgetArea)->isVisibleTo(&window));
    EXPECT_FALSE(switches.Switch(Qt::BottomDockWidgetArea)->isVisibleTo(&window));
    QToolButton* right = switches.Switch(Qt::RightDockWidgetArea);
    EXPECT_TRUE(right->isVisibleTo(&window));
    EXPECT_EQ(right->toolTip(), QStringLiteral("Скрыть / показать правую панель"));

    QDockWidget* queue = AddDock(window, Qt::BottomDockWidgetArea, QStringLiteral("Очередь"));
    QApplication::processEvents();
    EXPECT_TRUE(switches.Switch(Qt::BottomDockWidgetArea)->isVisibleTo(&window));

    QSignalSpy heard(lyrics, &QDockWidget::visibilityChanged);
    right->click();
    // Read straight after the click with no event processing: the panels must be hidden by the
    // time click returns.
    EXPECT_FALSE(lyrics->isVisible());
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(queue->isVisible()); // other areas keep their panels
    EXPECT_FALSE(heard.isEmpty()); // the panel heard of it
    right->click();
    EXPECT_TRUE(lyrics->isVisible());
    EXPECT_TRUE(cover->isVisible());

    // Panels leave the area: the switch goes with the last one.
    delete cover;
    QApplication::processEvents();
    EXPECT_TRUE(right->isVisibleTo(&window));
    // A floating panel still exists and may be visible, but it no longer belongs to the area. With
    // cover deleted, lyrics was the last one there, so the switch must go.
    lyrics->setFloating(true);
    QApplication::processEvents();
    EXPECT_FALSE(right->isVisibleTo(&window));
    // removeDockWidget takes the panel out of the layout and hides it without deleting it, a third
    // way to empty an area besides deleting and floating.
    window.removeDockWidget(queue);
    QApplication::processEvents();
    EXPECT_FALSE(switches.Switch(Qt::BottomDockWidgetArea)->isVisibleTo(&window));
}

TEST(KXMDILikeTest, TheWindowButtonsShowOnlyWhileTheWindowIsMaximisedAndActOnIt)
{
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("База данных"));
    // Declared after the window, so it is destroyed first and does not outlive the menu bar and
    // form it was given.
    TTBXMDILikeHandler handler;
    EXPECT_FALSE(handler.ButtonsItem()->isVisible()); // no form yet
    handler.SetToolbar(window.menuBar());
    handler.SetForm(&window);
    EXPECT_EQ(window.menuBar()->cornerWidget(Qt::TopRightCorner), handler.ButtonsItem());
    window.show();
    QApplication::processEvents();
    // The buttons already sit in the corner of the menu bar but stay hidden, because a window of
    // normal size has buttons in its own title bar.
    EXPECT_FALSE(handler.ButtonsItem()->isVisibleTo(&window));

    window.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window.isMaximized());
    EXPECT_TRUE(handler.ButtonsItem()->isVisibleTo(&window));
    EXPECT_TRUE(handler.Button(tbmbMinimize)->isEnabled());
    handler.Button(tbmbRestore)->click();
    QApplication::processEvents();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(handler.ButtonsItem()->isVisibleTo(&window));

    // Changing the flags hides the window, so it has to be shown again afterwards. The new set
    // leaves out the minimise hint, and the Minimize button is expected to follow it.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.showMaximized();
    QApplication::processEvents();
    EXPECT_FALSE(handler.Button(tbmbMinimize)->isEnabled()); // the window has no minimise box
    handler.Button(tbmbClose)->click();
    EXPECT_FALSE(window.isVisible());

    // Giving up the toolbar must also free its corner, or the menu bar would keep a widget that
    // belongs to the handler.
    handler.SetToolbar(nullptr);
    EXPECT_EQ(window.menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);
}

QTreeView* LongView(QWidget* parent, QStandardItemModel& model)
{
    // Far more rows than fit into a window 300 pixels high, so there is room to scroll.
    for (int row = 0; row < 300; ++row)
        model.appendRow(new QStandardItem(QStringLiteral("Песня %1").arg(row)));
    auto* view = new QTreeView(parent);
    // The view does not take ownership of the model; the caller provides it and keeps it for as
    // long as it is needed.
    view->setModel(&model);
    return view;
}

// Turns the wheel one notch down with the mouse at a point of the target while the event goes
// to the receiver, as when another control holds the wheel.
void TurnWheel(QWidget* receiver, QWidget* over)
{
    // The global position decides which widget is under the mouse. The local one is converted for
    // the receiver and may lie outside its rectangle, as it does when the two widgets stand side
    // by side.
    const QPointF global = over->mapToGlobal(over->rect().center()).toPointF();
    QWheelEvent wheel(receiver->mapFromGlobal(global), global, QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so callers can read the scroll bars at once.
    QApplication::sendEvent(receiver, &wheel);
}

TEST(KXWheelRedirectTest, TheWheelScrollsTheViewUnderTheMouseNotTheFocusedOne)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    QStandardItemModel firstModel, secondModel;
    QTreeView* focused = LongView(&window, firstModel);
    QTreeView* other = LongView(&window, secondModel);
    auto* label = new QLabel(QStringLiteral("Сейчас играет"), &window);
    layout->addWidget(focused);
    layout->addWidget(other);
    layout->addWidget(label);
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    focused->setFocus();
    // Takes effect by existing; nothing else in the test refers to it, and it must be alive while
    // the wheel is turned.
    TKXWheelRedirect redirect;
    // A precondition for the rest: if another window covered the view, the wheel would be over
    // something else and the checks below would say nothing about the redirect.
    ASSERT_EQ(QApplication::widgetAt(other->viewport()->mapToGlobal(other->viewport()->rect().center())),
              other->viewport());

    TurnWheel(focused->viewport(), other->viewport());
    EXPECT_GT(other->verticalScrollBar()->value(), 0);
    EXPECT_EQ(focused->verticalScrollBar()->value(), 0);

    // Over a widget that is no list or tree the wheel goes where it went.
    const int before = other->verticalScrollBar()->value();
    TurnWheel(focused->viewport(), label);
    EXPECT_GT(focused->verticalScrollBar()->value(), 0);
    EXPECT_EQ(other->verticalScrollBar()->value(), before);
}

} // namespace
