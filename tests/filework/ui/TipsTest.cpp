// The usage tips: which tip comes when, how long it stays, the link to the next one, and the
// progress window collapsing the frame when there is nothing to show.
#include "filework/ui/KXTips.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

// Covers three sizes of list. Three tips show the choice of the start and the wrap from index 2 to
// 0, one tip has nothing to choose, and an empty list must survive Start and Next and give an
// empty page.
TEST(TKXTipsCycle, StartsAnywhereButTheLastAndWrapsAround)
{
    // The source returns n - 1 and the cycle starts at 1, so it was asked with n = 2, one less
    // than the number of tips. That keeps index 2 from being a start.
    TKXTipsCycle three({QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")},
                       [](int n) { return n - 1; }); // the highest the random source gives
    three.Start();
    EXPECT_EQ(three.CurrentIndex(), 1);
    three.Next();
    EXPECT_EQ(three.CurrentIndex(), 2);
    three.Next();
    EXPECT_EQ(three.CurrentIndex(), 0);

    TKXTipsCycle one({QStringLiteral("единственный")}, [](int) -> int { ADD_FAILURE() << "nothing to choose"; return 0; });
    one.Start();
    // Next on a single tip wraps back to the same one, so every pass sees the same text.
    for (int step = 0; step < 3; ++step, one.Next())
        EXPECT_TRUE(one.Page().contains(QStringLiteral("единственный")));

    TKXTipsCycle none({});
    EXPECT_FALSE(none.CanUse());
    none.Start();
    none.Next();
    EXPECT_TRUE(none.Page().isEmpty());
}

TEST(TKXTipsCycle, APageStaysATenthOfASecondACharacterAndAtLeastTwoAndAHalfSeconds)
{
    // At 100 ms a character, 25 characters are exactly the 2500 ms minimum and 26 are the first
    // length above it. The letter takes two bytes in UTF-8, so counting bytes would give 5200 ms
    // for 26.
    const struct { int Characters; int Ms; } cases[] = {{600, 60000}, {10, 2500}, {25, 2500}, {26, 2600}};
    for (const auto& c : cases)
        EXPECT_EQ(TKXTipsCycle::IntervalFor(QString(c.Characters, u'ж')), c.Ms) << c.Characters;
}

TEST(TKXTipsCycle, ThePageIsTheTemplateWithTheTipInIt)
{
    // The number of built-in tips is fixed here and has to be changed together with the list.
    EXPECT_EQ(TKXTipsCycle::ProgramTips().size(), 13);
    TKXTipsCycle cycle({QStringLiteral("<b>совет</b>")});
    // The page is read without Start, so a new cycle already stands on a tip.
    const QString page = cycle.Page();
    EXPECT_TRUE(page.startsWith(QStringLiteral("<div align=\"justify\">\r\n<table width=100%>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("<font size=4><b>совет</b></font>")));
    EXPECT_FALSE(page.contains(QStringLiteral("%tip%")));
}

TEST(TKXTips, TheNextLinkMovesOnAndTheTimerFollowsThePageLength)
{
    TKXTips tips(nullptr, {QStringLiteral("первый"), QStringLiteral("второй")});
    ASSERT_TRUE(tips.CanUse());
    EXPECT_TRUE(tips.ListTimer()->isActive());
    // The expectations are worked out from whichever tip came first: from 0 the link leads to 1,
    // from 1 back to 0.
    const int before = tips.Cycle().CurrentIndex();
    // The signal is emitted directly, which stands for a click on the link without needing its
    // place in the pane.
    tips.Pane()->anchorClicked(QUrl(QStringLiteral("next")));
    EXPECT_EQ(tips.Cycle().CurrentIndex(), (before + 1) % 2);
    EXPECT_TRUE(tips.Pane()->toPlainText().contains(before == 0 ? QStringLiteral("второй") : QStringLiteral("первый")));
    tips.Pane()->anchorClicked(QUrl(QStringLiteral("close")));
    EXPECT_EQ(tips.Cycle().CurrentIndex(), (before + 1) % 2) << "no other link acts";

    // Without tips the timer is not started, so no page change is ever due.
    TKXTips empty(nullptr, {});
    EXPECT_FALSE(empty.CanUse());
    EXPECT_FALSE(empty.ListTimer()->isActive());
}

TEST(TKXTips, TheLongestTipFitsThePaneOfTheProgressWindow)
{
    // The longest is chosen by character count and is then the sole tip, so the page shown is sure
    // to be that one.
    QStringList longest = {*std::max_element(TKXTipsCycle::ProgramTips().begin(), TKXTipsCycle::ProgramTips().end(),
                                             [](const QString& a, const QString& b) { return a.size() < b.size(); })};
    TKXTips tips(nullptr, longest);
    tips.resize(480, TKXTips::ProgressWindowHeight); // about the progress window's width
    tips.show();
    // Lets the pending show and layout events run; before that the scroll bar's visibility would
    // say nothing about the fit.
    QCoreApplication::processEvents();
    EXPECT_FALSE(tips.Pane()->verticalScrollBar()->isVisible());
}
