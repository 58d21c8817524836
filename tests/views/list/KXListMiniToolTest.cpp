/*
 * Exercises a toolbar that is no widget of its own: the tests give it a rectangle, feed it mouse
 * positions and watch its callbacks. Hit rectangles decide which button is hot or pushed, a press
 * and a release over the same button call OnClick, and visible changes call OnNeedRepaint. The
 * fixture records both callbacks, in clicked and repaints.
 */
#include "views/list/KXListMiniTool.h"

#include <gtest/gtest.h>

namespace {

// A toolbar of three buttons in a 20-pixel-high strip at x = 100, with the default sizes
// (buttons 15 x 15, margin 1, border 1).
class MiniToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        toolbar.OnNeedRepaint = [this](TMToolbar*) { ++repaints; };
        for (int i = 0; i < 3; ++i) {
            TMToolButton* button = toolbar.Add();
            // The index is captured by value, so each handler reports its own button.
            button->OnClick = [this, i](TMToolButton*) { clicked.push_back(i); };
        }
        // The width depends on the number of buttons, so the rectangle is set after they are
        // added. Repaint requests made during this set-up are then discarded.
        toolbar.SetClientRect(QRect(100, 0, toolbar.CalcFullWidth(), 20), true);
        repaints = 0;
    }
    void Click(const QPoint& down, const QPoint& up)
    {
        toolbar.MouseDown(Qt::LeftButton, {}, down.x(), down.y());
        toolbar.MouseUp(Qt::LeftButton, {}, up.x(), up.y());
    }

    TMToolbar toolbar;
    std::vector<int> clicked;
    int repaints = 0;
};

TEST_F(MiniToolbarTest, HitRectanglesStandButtonWidthApartInsideTheBorder)
{
    // A button takes 15 + 2 x 1 = 17 pixels and the border one more at each end, 53 in all. The
    // hit rectangles leave the margins out and follow every 15 pixels, so button 1 covers x = 116
    // to 130.
    EXPECT_EQ(toolbar.CalcFullWidth(), 3 * 17 + 2);
    // Vertically centred by the strip's height: 1 + 20 / 2 - 15 / 2 = 4.
    EXPECT_EQ(toolbar.GetButtonRect(1), QRect(101 + 15, 4, 15, 15));
    EXPECT_EQ(toolbar.ButtonAtPos(QPoint(101 + 15, 10)), 1);
    EXPECT_EQ(toolbar.ButtonAtPos(QPoint(101 + 29, 10)), 1);
    EXPECT_EQ(toolbar.ButtonAtPos(QPoint(101 + 30, 10)), 2);
    EXPECT_EQ(toolbar.ButtonAtPos(QPoint(100, 10)), -1); // the border
    EXPECT_EQ(toolbar.ButtonAtPos(QPoint(110, 1)), -1);  // above the centred row
    EXPECT_TRUE(toolbar.GetButtonRect(3).isEmpty());
}

TEST_F(MiniToolbarTest, ButtonsAsHighAsTheStripKeepItsTop)
{
    toolbar.SetButtonHeight(20);
    // The centring gives 1 + 20 / 2 - 20 / 2 = 1.
    EXPECT_EQ(toolbar.GetButtonRect(0).top(), 1);
    EXPECT_EQ(toolbar.ButtonAtPos(QPoint(105, 1)), 0);
}

TEST_F(MiniToolbarTest, AClickNeedsTheReleaseOverThePressedButton)
{
    // x = 105 lies in button 0 (101 to 115) and x = 125 in button 1 (116 to 130). The failed click
    // must still release the pushed button.
    Click(QPoint(105, 10), QPoint(125, 10));
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(toolbar.PushedIndex(), -1);
    Click(QPoint(125, 10), QPoint(125, 10));
    EXPECT_EQ(clicked, std::vector<int>{1});
}

TEST_F(MiniToolbarTest, ADisabledButtonStillClicks)
{
    toolbar.Items(0)->SetEnabled(false);
    Click(QPoint(105, 10), QPoint(105, 10));
    EXPECT_EQ(clicked, std::vector<int>{0});
}

TEST_F(MiniToolbarTest, HotAndPushedChangesAskForARepaint)
{
    toolbar.MouseMove(QPoint(105, 10));
    EXPECT_EQ(toolbar.HotIndex(), 0);
    EXPECT_EQ(repaints, 1);
    toolbar.MouseMove(QPoint(106, 10)); // the same button: nothing visible changed
    EXPECT_EQ(repaints, 1);
    toolbar.MouseLeave();
    EXPECT_EQ(toolbar.HotIndex(), -1);
    toolbar.Items(2)->SetChecked(true); // stored only
    EXPECT_EQ(repaints, 2);
    toolbar.SetBorderWidth(1); // no change
    EXPECT_EQ(repaints, 2);
}

TEST_F(MiniToolbarTest, AHandlerMayRebuildTheToolbar)
{
    toolbar.Items(0)->OnClick = [this](TMToolButton*) {
        // Clear removes the very button whose handler is running, so MouseUp must not rely on that
        // button or its index once the handler returns.
        toolbar.Clear();
        toolbar.Add();
    };
    Click(QPoint(105, 10), QPoint(105, 10));
    EXPECT_EQ(toolbar.Count(), 1);
    EXPECT_EQ(toolbar.PushedIndex(), -1);
}

} // namespace
