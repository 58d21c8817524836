/*
 * Checks four small controls: a label that shortens its text, a fading separator line, the tab
 * layout with a picture, and the bar that shows or hides a docked panel. Where geometry, colour or
 * arrow comes from a plain function, the test calls it directly. The dock bar is driven with mouse
 * and drag events sent to a real widget.
 */
#include "controls/FixPageControl.h"
#include "controls/TBXDockViewSwitcher.h"
#include "controls/TextDraw.h"
#include "controls/TreeSeparator.h"

#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

TEST(TextDraw, AutoSizeTakesOneLineAndTheSmallerOfCaptionAndMaxWidth)
{
    TTextDraw label;
    label.SetAutoSize(true);
    label.SetCaption(QStringLiteral("Исполнитель"));
    EXPECT_EQ(label.width(), 0); // MaxWidth 0: invisible
    label.SetMaxWidth(30);
    // The caption is set again after each new limit and the width is read only then, so the test
    // does not settle whether SetMaxWidth alone resizes the label.
    label.SetCaption(QStringLiteral("Исполнитель"));
    EXPECT_EQ(label.width(), 30);
    EXPECT_EQ(label.height(), label.fontMetrics().height());
    label.SetMaxWidth(1000);
    label.SetCaption(QStringLiteral("Год"));
    EXPECT_EQ(label.width(), label.fontMetrics().horizontalAdvance(QStringLiteral("Год")));

    // The ellipsis must fall inside the path, so that the end of the file name stays readable.
    label.SetDrawParam(paDT_PATH_ELLIPSIS | paDT_SINGLELINE);
    label.SetCaption(QStringLiteral("C:\\Музыка\\Кино\\1988 - Группа крови\\01 - Группа крови.mp3"));
    const QString shown = label.DisplayedText(150);
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".mp3")));
}

TEST(TreeSeparator, BandIsCentredAndFadesToTheRight)
{
    TTreeSeparator separator;
    separator.resize(50, 10);
    separator.SetSeparatorHeight(2);
    separator.SetSeparatorColor(Qt::black);
    // The band leaves one pixel free at each side, 50 - 2 = 48, and is centred in height: (10 - 2)
    // / 2 = 4.
    EXPECT_EQ(separator.BandRect(), QRect(1, 4, 48, 2));

    QImage canvas(50, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    DrawFadingLine(painter, separator.BandRect(), Qt::black);
    DrawFadingLine(painter, QRect(), Qt::red); // empty: nothing
    painter.end();
    EXPECT_EQ(QColor(canvas.pixel(1, 4)).red(), 0);                 // opaque at the left
    EXPECT_GT(QColor(canvas.pixel(48, 5)).red(), 240);             // nearly gone at the right
    // Column 25 is about the middle of columns 1 to 48, where black at half strength over white
    // gives about 128. The tolerance covers rounding and the half-column shift.
    EXPECT_NEAR(QColor(canvas.pixel(25, 5)).red(), 128, 8);         // half way
    EXPECT_EQ(canvas.pixel(25, 3), QColor(Qt::white).rgb());       // rows outside the band
    EXPECT_EQ(canvas.pixel(25, 6), QColor(Qt::white).rgb());
}

TEST(FixPageControl, PictureAtTheLeftTextAfterIt)
{
    // The picture starts 2 pixels into the tab, at 10 + 2 = 12, and is centred in height: (24 -
    // 16) / 2 = 4. The text follows 4 pixels after it, and with a picture width of 0 it gets the
    // whole tab.
    EXPECT_EQ(TFixTabBar::ImageRect(QRect(10, 0, 100, 24), QSize(16, 16)), QRect(12, 4, 16, 16));
    EXPECT_EQ(TFixTabBar::TextRect(QRect(10, 0, 100, 24), 16).left(), 10 + 2 + 16 + 4);
    EXPECT_EQ(TFixTabBar::TextRect(QRect(10, 0, 100, 24), 0), QRect(10, 0, 100, 24));
}

TEST(TBXDockViewSwitcher, ArrowPointsToTheEdgeWhileShownAndClicksToggle)
{
    using A = TSwitcherAlign;
    using R = TSwitcherArrow;
    EXPECT_EQ(DockSwitcherArrow(A::alLeft, true), R::Left);
    EXPECT_EQ(DockSwitcherArrow(A::alLeft, false), R::Right);
    EXPECT_EQ(DockSwitcherArrow(A::alRight, true), R::Right);
    EXPECT_EQ(DockSwitcherArrow(A::alRight, false), R::Left);
    EXPECT_EQ(DockSwitcherArrow(A::alBottom, true), R::Down);
    EXPECT_EQ(DockSwitcherArrow(A::alBottom, false), R::Up);
    EXPECT_EQ(DockSwitcherArrow(A::alTop, true), R::None);
    // The expected channels fit the distance of each from 50: 20 gives 30, 60 gives 10 and 255
    // gives 205.
    EXPECT_EQ(DockSwitcherHotColor(QColor(20, 60, 255)), QColor(30, 10, 205));

    QWidget window;
    auto* panel = new QWidget(&window);
    // Declared after its parent, the bar is destroyed first and leaves the parent's child list. In
    // the other order the window would delete an object that lives on the stack.
    TTBXDockViewSwitcher bar(&window);
    bar.SetControl(panel);
    // A child widget counts as hidden until its parent is first shown, so this must come before
    // the isHidden checks.
    window.show();
    int clicks = 0;
    bar.OnClick = [&](TTBXDockViewSwitcher*) { ++clicks; };
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_TRUE(panel->isHidden());
    QTest::mouseClick(&bar, Qt::LeftButton);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(clicks, 2);
    // The bar must forget a panel that is deleted elsewhere, or its next click would use a
    // dangling pointer.
    delete panel;
    EXPECT_EQ(bar.Control(), nullptr);
}

TEST(TBXDockViewSwitcher, FilesHeldOverTheBarOpenTheHiddenPanelLeavingEarlierDoesNot)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    TTBXDockViewSwitcher bar(&window);
    bar.SetControl(panel);
    window.show();
    panel->hide();
    auto* timer = bar.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/Кино/01.mp3"))});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(timer->isActive());
    QDragLeaveEvent leave;
    QApplication::sendEvent(&bar, &leave);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(panel->isHidden());

    QDragEnterEvent again(QPoint(2, 2), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &again);
    // The signal is raised by hand to save the wait. That does not stop the timer by itself, so
    // the inactive timer below proves that the handler stopped it.
    QMetaObject::invokeMethod(timer, "timeout"); // a second later
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(timer->isActive());

    QDragEnterEvent shown(QPoint(2, 2), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &shown);
    EXPECT_FALSE(timer->isActive()); // the panel is open: the bar takes no drag
}
