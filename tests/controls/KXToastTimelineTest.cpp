/*
 * Checks a toast's place, size, opacity and end as a function of time alone. Times are passed in
 * as milliseconds, so no window or running timer is needed.
 */
#include "controls/KXToastTimeline.h"

#include <gtest/gtest.h>

TEST(KXToastTimeline, GrowsUpwardsAndFadesInStepByStep)
{
    const QPoint origin(1000, 700);
    const TToastTimeline timeline(origin, 500);
    // Every 20 ms adds 15 pixels of height and 35 of alpha, each held at its limit: step 5 would
    // reach 85 and stays at 75, step 8 would reach 280 and stays at 255.
    const int heights[] = {10, 25, 40, 55, 70, 75, 75, 75, 75};
    const int alphas[] = {0, 35, 70, 105, 140, 175, 210, 245, 255};
    for (int step = 0; step < 9; ++step) {
        // The extra 5 ms lands inside a step, where the values must not move.
        const TToastFrame frame = timeline.At(500 + step * 20 + 5);
        EXPECT_EQ(frame.Geometry.height(), heights[step]) << step;
        EXPECT_EQ(frame.Alpha, alphas[step]) << step;
        EXPECT_EQ(frame.Geometry.left(), 1000);
        EXPECT_EQ(frame.Geometry.width(), 252);
        EXPECT_FALSE(frame.Closed);
    }
    // The top rises with the growth and stays once the face is whole.
    EXPECT_EQ(timeline.At(500 + 4 * 20).Geometry.top(), 700 - 60);
    EXPECT_EQ(timeline.At(500 + 4000).Geometry, QRect(1000, 640, 252, 75));
    // A late timer catches up at once.
    EXPECT_EQ(timeline.At(500 + 1000).Alpha, 255);
}

TEST(KXToastTimeline, ClosesFiveSecondsAfterItAppeared)
{
    const TToastTimeline timeline(QPoint(0, 0), 10'000);
    EXPECT_FALSE(timeline.At(14'999).Closed);
    EXPECT_TRUE(timeline.At(15'000).Closed);
}

TEST(KXToastTimeline, StandsByTheMainWindowWhileActiveElseByTheWorkArea)
{
    const QRect window(100, 50, 800, 600);
    const QRect workArea(0, 30, 1920, 1050); // a panel at the top
    EXPECT_EQ(TToastTimeline::Origin(true, window, workArea), QPoint(100 + 800 - 252 - 15, 50 + 600 - 10 - 15));
    EXPECT_EQ(TToastTimeline::Origin(false, window, workArea), QPoint(1920 - 252 - 15, 30 + 1050 - 10 - 15));
    // An empty window rectangle falls back to the work area even when active.
    EXPECT_EQ(TToastTimeline::Origin(true, QRect(), workArea), TToastTimeline::Origin(false, window, workArea));
}
