/*
 * Checks the rating bar, from the sums that turn a ratio into a stored byte and a byte into a
 * width, through the painting of the strip, to mouse and keyboard input. Solid colours stand in
 * for the star pictures, so that pixels can simply be counted or compared. The last test looks at
 * the real star pictures.
 */
#include "controls/RateTrackbar.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage Solid(QColor color, int width = 100, int height = 10)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// The columns of a strip painted over white that took the checked (red) picture.
int RedColumns(uint8_t value, uint8_t hot)
{
    QImage canvas(100, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    DrawRateStrip(Solid(Qt::red), Solid(Qt::blue), painter, value, hot, canvas.rect());
    painter.end();
    int columns = 0;
    // Only checked columns have more red than blue. Unchecked ones have less, and white that was
    // not painted has the same of both, so neither is counted.
    for (int x = 0; x < canvas.width(); ++x)
        columns += QColor(canvas.pixel(x, 10)).red() > QColor(canvas.pixel(x, 10)).blue();
    return columns;
}

} // namespace

TEST(RateTrackbar, RatioAndWidthFollowTheElevenSteps)
{
    // The ratio is rounded to tenths and scaled to 255. 50 of 100 is step 5, 127.5 cut to 127, and
    // 15 of 100 is 1.5, rounded to step 2, which is 51. 5 of 100 is 0.5 and goes down to 0. A part
    // below zero or above the whole, or a whole of zero, gives 0.
    struct Case { int part, whole; uint8_t rate; };
    for (const Case& c : {Case{50, 100, 127}, Case{100, 100, 255}, Case{0, 100, 0}, Case{101, 100, 0},
                          Case{10, 0, 0}, Case{-3, 100, 0}, Case{5, 100, 0}, Case{15, 100, 51}})
        EXPECT_EQ(RatioToRate(c.part, c.whole), c.rate) << c.part << "/" << c.whole;
    // 127 stands for step 5 of 10, so it must give exactly half the width, though 127 / 255 is
    // slightly less.
    EXPECT_EQ(RateToWidth(127, 100), 50);
    EXPECT_EQ(RateToWidth(0, 100), 0);
    EXPECT_EQ(RateToWidth(255, 80), 80);
}

TEST(RateTrackbar, StripShowsTheHotRatingOverTheStoredOneAndNeedsTwoEqualPictures)
{
    EXPECT_EQ(RedColumns(127, 0), 50);
    EXPECT_EQ(RedColumns(127, 255), 100);
    EXPECT_EQ(RedColumns(0, 0), 0);

    QImage canvas(100, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Pictures of different widths, or a missing one, must leave the canvas untouched.
    DrawRateStrip(Solid(Qt::red), Solid(Qt::blue, 90), painter, 255, 0, canvas.rect());
    DrawRateStrip(Solid(Qt::red), QImage(), painter, 255, 0, canvas.rect());
    painter.end();
    EXPECT_EQ(canvas.pixel(50, 10), QColor(Qt::white).rgb());
}

TEST(RateTrackbar, StoredRatingIsFainterThanTheHotOne)
{
    QImage canvas(100, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // The upper half takes the stored rating and the lower half the hot one, for comparison on one
    // canvas.
    DrawRateStrip(Solid(Qt::black), Solid(Qt::black), painter, 255, 0, QRect(0, 0, 100, 10));
    DrawRateStrip(Solid(Qt::black), Solid(Qt::black), painter, 255, 255, QRect(0, 10, 100, 10));
    DrawFlagMark(Solid(Qt::black, 10), QImage(), painter, false, false, QRect(0, 0, 10, 10)); // no picture
    painter.end();
    // Black at 200 of 255 over white leaves 55, while the hot rating is fully opaque and leaves 0.
    EXPECT_GT(QColor(canvas.pixel(5, 5)).red(), 40);  // 200 of 255 over white
    EXPECT_EQ(QColor(canvas.pixel(5, 15)).red(), 0);
}

TEST(RateTrackbar, PointerShowsAndClickSetsTheRatingKeysStepIt)
{
    TRateTrackbar bar;
    bar.SetChecked(Solid(Qt::red));
    bar.SetUnchecked(Solid(Qt::blue));
    bar.resize(100, 10);
    bar.show();
    int clicks = 0;
    bar.OnClick = [&](TRateTrackbar*) { ++clicks; };

    QTest::mouseMove(&bar, QPoint(50, 5));
    EXPECT_EQ(bar.Hot(), 127);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(bar.Value(), 127);
    EXPECT_EQ(clicks, 1);

    QTest::keyClick(&bar, Qt::Key_Right);
    // One key press moves one tenth: from step 5, 127, to step 6, 153. At either end further
    // presses change nothing.
    EXPECT_EQ(bar.Value(), 153);
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(bar.Value(), 255);
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.Value(), 255);
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(bar.Value(), 0);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.Value(), 0);

    bar.SetValue(51);
    // Setting a value drops the hot rating, which would otherwise be painted over the new value.
    EXPECT_EQ(bar.Hot(), 0);
}

TEST(RateTrackbar, ShippedStarPicturesAreFiveStarsWide)
{
    const QImage checked = RatingStarsChecked();
    ASSERT_FALSE(checked.isNull());
    // The strip is drawn only from two pictures of equal size, so the shipped pair has to match.
    EXPECT_EQ(checked.size(), RatingStarsUnchecked().size());
    EXPECT_EQ(checked.width(), 5 * checked.height());
    EXPECT_GT(qAlpha(checked.pixel(8, 8)), 200); // a star's middle is painted
}
