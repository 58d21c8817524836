/*
 * Checks the balloon's geometry and button rules as plain calculations, without a window. The
 * first test places a balloon on both sides of its height limit, the second lists the outlines for
 * several pointer sides, and the third covers button order, default, cancel result and message
 * metrics.
 */
#include "controls/KXBalloonLayout.h"

#include <gtest/gtest.h>

TEST(KXBalloonLayout, HangsBelowAnEditorNearTheTopAndAboveOneFurtherDown)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize balloon(300, 120); // the pointer's 20 included
    const int caption = 22;
    // Room above needs more than 2 x 22 + 120 + 20 = 184 pixels.
    const QRect nearTop(500, 184, 200, 20);
    // A top of 184 is not more than 184, so the balloon hangs below; one pixel further down it
    // fits above.
    const TBalloonPlacement below = AlignBalloon(nearTop, balloon, caption, screen, 20, 2, screen);
    EXPECT_EQ(below.Pointer, tpTopLeft);
    EXPECT_EQ(below.TopLeft, QPoint(500 + 20 - 40, 184 + 20 + 2 - 1));

    const QRect further(500, 185, 200, 20);
    const TBalloonPlacement above = AlignBalloon(further, balloon, caption, screen, 20, 2, screen);
    EXPECT_EQ(above.Pointer, tpBottomLeft);
    // The y is 64, and with a height of 120 the last row is 183, the same row as the tip.
    EXPECT_EQ(above.TopLeft, QPoint(480, 185 - 2 - 120 + 1));
    // The pointer's tip stands 20 right of the editor's left edge and 2 above its top.
    const QPolygon tip = BalloonPointer(balloon, tpBottomLeft);
    EXPECT_EQ(above.TopLeft + tip.at(1), QPoint(520, 185 - 2));

    // With no editor rectangle the balloon is centred in the last rectangle and gets no pointer:
    // that centre is (299, 249), so the top left is (199, 199).
    const TBalloonPlacement centred = AlignBalloon(QRect(), QSize(200, 100), caption, screen, 20, 2,
                                                   QRect(100, 100, 400, 300));
    EXPECT_EQ(centred.Pointer, tpNone);
    EXPECT_EQ(centred.TopLeft + QPoint(100, 50), QRect(100, 100, 400, 300).center());
}

TEST(KXBalloonLayout, PointerShapesOnEverySide)
{
    const QSize window(200, 100);
    // The pointer takes 20 pixels off the body on its side. Positions measured from the right or
    // bottom count back from the last pixel: 199 - 40 = 159 and 99 - 40 = 59.
    const struct {
        TTrianglePosition Position;
        QRect Body;
        QPolygon Pointer;
    } cases[] = {
        {tpTopLeft, QRect(0, 20, 200, 80), QPolygon({QPoint(40, 20), QPoint(40, 0), QPoint(50, 20)})},
        {tpTopRight, QRect(0, 20, 200, 80), QPolygon({QPoint(159, 20), QPoint(159, 0), QPoint(149, 20)})},
        {tpBottomLeft, QRect(0, 0, 200, 80), QPolygon({QPoint(40, 79), QPoint(40, 99), QPoint(50, 79)})},
        {tpBottomRight, QRect(0, 0, 200, 80), QPolygon({QPoint(159, 79), QPoint(159, 99), QPoint(149, 79)})},
        {tpLeftTop, QRect(20, 0, 180, 100), QPolygon({QPoint(20, 40), QPoint(0, 40), QPoint(20, 50)})},
        {tpRightBottom, QRect(0, 0, 180, 100), QPolygon({QPoint(179, 59), QPoint(199, 59), QPoint(179, 49)})},
        {tpNone, QRect(0, 0, 200, 100), QPolygon()},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(BalloonBody(window, entry.Position), entry.Body) << entry.Position;
        EXPECT_EQ(BalloonPointer(window, entry.Position), entry.Pointer) << entry.Position;
    }
    EXPECT_EQ(ChildShiftFor(tpLeftTop), QPoint(10, 0));
    EXPECT_EQ(ChildShiftFor(tpRightTop), QPoint(-10, 0));
    EXPECT_EQ(ChildShiftFor(tpTopLeft), QPoint(0, 20));
    // A pointer below moves nothing, since the body still starts at row 0.
    EXPECT_EQ(ChildShiftFor(tpBottomLeft), QPoint(0, 0));
}

TEST(KXBalloonLayout, ButtonsInTheirOrderWithDefaultAndCancel)
{
    QStringList captions;
    for (const TBalloonButton& button : BalloonButtons(mbYesToAll | mbCancel | mbNo | mbYes))
        captions << button.Caption;
    EXPECT_EQ(captions, QStringList({"Да", "Нет", "Отмена", "Да для всех"}));

    // The cancel result falls from Cancel to No to OK; Retry with Abort has none of them and gives
    // mrNone.
    const struct {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        TModalResult Cancel;
    } cases[] = {
        {mbYes | mbNo | mbCancel, mbYes, mrCancel},
        {mbYes | mbNo, mbYes, mrNo},
        {mbOK | mbYes, mbOK, mrOk},
        {mbRetry | mbAbort, mbRetry, mrNone},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(DefaultBalloonButton(entry.Buttons), entry.Default) << entry.Buttons;
        EXPECT_EQ(CancelBalloonResult(entry.Buttons), entry.Cancel) << entry.Buttons;
    }
    const TMessageMetrics metrics = MessageMetrics(6, 13, 70);
    EXPECT_EQ(metrics.HorzMargin, 12);
    EXPECT_EQ(metrics.VertMargin, 13);
    EXPECT_EQ(metrics.ButtonHeight, 22);
    EXPECT_EQ(metrics.ButtonWidth, 78);
    // The button width has a floor: a third argument of 70 gives 78 above, but 10 stops at 75.
    EXPECT_EQ(MessageMetrics(6, 13, 10).ButtonWidth, 75);
}
