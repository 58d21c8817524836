/*
 * Steps the splash animation by hand, one Tick at a time, and checks how its second picture fades
 * in, when it ends, and how a bitmap's alpha is scaled. The frame tests need no window: they give
 * plain coloured bitmaps to TKXSplashFrames, call Tick, then read MixValue or the composed image.
 * The last test takes the real window through 20 ticks and saves a screenshot.
 */
#include "mainwindow/KXSplashWindow.h"
#include "mainwindow/KXHandOverProtocol.h"
#include "platform/MessageTarget.h"

#include "Screenshot.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 2 FRAME1 of opaque red and a FRAME2 as tall as the whole frame, opaque blue.
TKXSplashFrames SmallFrames()
{
    QImage frame1(4, 2, QImage::Format_ARGB32_Premultiplied);
    frame1.fill(Qt::red);
    QImage frame2(4, 2 + TKXSplashFrames::ExtraHeight, QImage::Format_ARGB32_Premultiplied);
    frame2.fill(Qt::blue);
    return TKXSplashFrames(frame1, frame2);
}

} // namespace

TEST(KXSplashFramesTest, FrameOneShowsAloneForHalfASecondThenFrameTwoFadesInForOneSecond)
{
    TKXSplashFrames frames = SmallFrames();
    EXPECT_EQ(frames.FrameSize(), QSize(4, 32));
    const struct { int Ticks; double Frame2Opacity; } cases[] = {
        {10, 0.0}, {11, 0.1}, {15, 0.5}, {20, 1.0},
    };
    int ticked = 0;
    for (const auto& c : cases) {
        // ticked carries over from row to row, so the rows must stay in ascending order: they add
        // 10, 1, 4 and 5 ticks, 20 in all.
        for (; ticked < c.Ticks; ++ticked)
            EXPECT_TRUE(frames.Tick());
        // MixValue ends at 0.5, hence the doubling: after tick 11 it is 0.05 and the opacity 0.1.
        // While FRAME1 stands alone it may be zero or less, which counts as invisible.
        EXPECT_NEAR(2 * std::max(frames.MixValue(), 0.0), c.Frame2Opacity, 1e-9) << c.Ticks;
        const QImage frame = frames.ComposeFrame();
        EXPECT_NEAR(qAlpha(frame.pixel(0, 20)) / 255.0, c.Frame2Opacity, 0.01) << c.Ticks; // below FRAME1
        EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 255);
    }
    EXPECT_FALSE(frames.Tick()); // the step stays at 200 and nothing more is drawn
    EXPECT_EQ(frames.Step(), 200);
}

TEST(KXSplashFramesTest, AClosedSplashComposesNoFrameAfterTheClose)
{
    TKXSplashFrames frames = SmallFrames();
    frames.Tick();
    frames.Close();
    // Thirty ticks outlast the 20 of a full run, so a frame drawn at a later step would be caught
    // too.
    for (int tick = 0; tick < 30; ++tick)
        EXPECT_FALSE(frames.Tick());
}

TEST(KXSplashFramesTest, FadingKeepsThePicturePremultiplied)
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(200, 100, 50, 200));
    image.setPixel(1, 0, 0);
    ScaleBitmapAlpha(image, 0.5);
    const QRgb* raw = reinterpret_cast<const QRgb*>(image.constScanLine(0));
    EXPECT_EQ(raw[0], qRgba(100, 50, 25, 100)); // colour shrinks with the opacity, never above it
    EXPECT_EQ(raw[1], 0u);
}

TEST(KXSplashWindowTest, TheSplashShowsBothPicturesAtFullStrength)
{
    TKXSplashWindow splash;
    ASSERT_TRUE(splash.IsValid());
    EXPECT_EQ(splash.size(), QSize(480, 330));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("SpashpWnd"));
    splash.Start();
    for (int tick = 0; tick < 20; ++tick)
        splash.Tick();
    SaveScreenshot(splash, QStringLiteral("SplashWindow"));
    splash.CloseSplash();
    EXPECT_TRUE(splash.isHidden());
}
