/*
 * Checks the arithmetic behind the track bars without any widget. A value maps to a thumb offset
 * as its share of the range times the travel, which is the length less the 30-pixel thumb, and the
 * mouse calls map pixels back to values. Setters and mouse calls report whether something changed.
 * A drag runs from MouseDown through MouseMove to MouseUp, and moves outside it are ignored.
 */
#include "players/ui/TrackBarGeometry.h"

#include <gtest/gtest.h>

namespace {

// A bar 130 pixels long with a 30-pixel thumb: 100 pixels of travel.
TTrackBarGeometry Bar(int32_t max = 100, int32_t min = 0)
{
    // With the default range of 0 to 100 one pixel is one unit, so offsets and values are the same
    // number.
    TTrackBarGeometry bar;
    bar.SetLength(130);
    bar.SetMinValue(min);
    bar.SetMaxValue(max);
    return bar;
}

} // namespace

// The offset is (value - min) / (max - min) * 100, held within 0 to 100. For 1 of 0 to 3 that is
// 33.3, shown as 33; equal limits would divide by zero and give 0 instead.
TEST(TTrackBarGeometry, TheThumbStandsWhereTheValueIs)
{
    struct
    {
        int32_t Min, Max, Value, Offset;
    } const cases[] = {
        {0, 200, 50, 25},    // a quarter of the way
        {0, 200, 200, 100},  // the far end
        {0, 200, 500, 100},  // a value past the maximum stays at the end
        {0, 200, -40, 0},    // and one below the minimum at the start
        {100, 300, 150, 25}, // counted from the minimum
        {0, 3, 1, 33},       // rounded to the pixel
        {50, 50, 50, 0},     // no range at all
    };
    for (const auto& c : cases) {
        TTrackBarGeometry bar = Bar(c.Max, c.Min);
        bar.SetPosition(c.Value);
        EXPECT_EQ(bar.TumbPosition(), c.Offset) << c.Min << ".." << c.Max << " value " << c.Value;
    }
}

TEST(TTrackBarGeometry, SettingTheSameValueTellsNothing)
{
    TTrackBarGeometry bar = Bar();
    EXPECT_TRUE(bar.SetPosition(40));
    EXPECT_FALSE(bar.SetPosition(40));
}

// The value stays 100 throughout. Travel of 200 pixels doubles the offset to 100, and the maximum
// of 400 halves it again.
TEST(TTrackBarGeometry, ResizingAndANewMaximumMoveTheThumb)
{
    TTrackBarGeometry bar = Bar(200);
    bar.SetPosition(100);
    EXPECT_EQ(bar.TumbPosition(), 50);
    EXPECT_TRUE(bar.SetLength(230));
    EXPECT_EQ(bar.TumbPosition(), 100);
    EXPECT_TRUE(bar.SetMaxValue(400));
    EXPECT_EQ(bar.TumbPosition(), 50);
    EXPECT_FALSE(bar.SetMaxValue(400));
}

TEST(TTrackBarGeometry, AClickBesideTheThumbCentresItThereAndChangesAtOnce)
{
    TTrackBarGeometry bar = Bar();
    const auto answer = bar.MouseDown(80);
    EXPECT_TRUE(answer.Changed);
    EXPECT_TRUE(bar.Pushed());
    EXPECT_EQ(bar.TumbPosition(), 65); // centre at the click: 80 - 30 / 2
    EXPECT_EQ(bar.Position(), 65);
}

TEST(TTrackBarGeometry, DraggingTheThumbKeepsTheGripAndStopsAtTheEnds)
{
    TTrackBarGeometry bar = Bar(200);
    bar.SetPosition(40); // thumb at 20 .. 50
    const auto down = bar.MouseDown(30);
    EXPECT_FALSE(down.Changed) << "grabbing the thumb moves nothing";
    // The grip is kept: 60 - 10 puts the thumb at 50, half the travel, so the value is half of
    // 200.
    auto moved = bar.MouseMove(60); // grip 10 pixels into the thumb
    EXPECT_TRUE(moved.Changed);
    EXPECT_EQ(bar.TumbPosition(), 50);
    EXPECT_EQ(bar.Position(), 100);
    // The pointer may leave the bar at either side; the thumb stops at the end and the value at
    // its limit.
    bar.MouseMove(400);
    EXPECT_EQ(bar.TumbPosition(), 100);
    EXPECT_EQ(bar.Position(), 200);
    bar.MouseMove(-50);
    EXPECT_EQ(bar.Position(), 0);
    bar.MouseUp();
    EXPECT_FALSE(bar.Pushed());
    moved = bar.MouseMove(90);
    EXPECT_FALSE(moved.Changed) << "moving without the button changes nothing";
    EXPECT_EQ(bar.Position(), 0);
}

// A bar as long as its thumb has no travel to divide by, so dragging gives the minimum, 5,
// whatever the value was before.
TEST(TTrackBarGeometry, WithoutTravelADragGivesTheMinimum)
{
    TTrackBarGeometry bar;
    bar.SetLength(30);
    bar.SetMinValue(5);
    bar.SetMaxValue(100);
    bar.SetPosition(50);
    bar.MouseDown(10);
    bar.MouseMove(20);
    EXPECT_EQ(bar.Position(), 5);
}

// The stored value is the mirror of the visible one, 100 - 30 = 70, and the thumb stands by the
// stored one. Position and SetPosition keep to the visible value, so callers need not know about
// the inversion.
TEST(TTrackBarGeometry, AnInvertedBarCountsFromTheOtherEnd)
{
    TTrackBarGeometry bar = Bar();
    bar.SetPosition(30);
    ASSERT_TRUE(bar.SetTumbInvert(true));
    EXPECT_EQ(bar.Position(), 30) << "switching keeps the visible value";
    EXPECT_EQ(bar.StoredValue(), 70);
    EXPECT_EQ(bar.TumbPosition(), 70);
    bar.SetPosition(10);
    EXPECT_EQ(bar.StoredValue(), 90);
    bar.SetTumbInvert(false);
    EXPECT_EQ(bar.Position(), 10);
    EXPECT_EQ(bar.StoredValue(), 10);
}
