#pragma once
// The geometry of the balloon message box, without a window: where the balloon stands by the
// control it is about, which side its pointer is on, the outline it is cut to, the proportions
// of its message-box layout and its buttons.
//
// The balloon hangs above the control with its pointer down when there is room above it
// (more than 2 x caption height + balloon height + 20 between the screen's top and the
// control), else below it with the pointer up. The pointer's tip stands xOffset to the right
// of the control's left edge and yOffset off its edge. The pointer is 20 high and 10 wide at
// its base, 40 in from the body's corner; the body has 20 x 20 round corners.
// Any thread.

#include "util/KXQuestions.h"

#include <QList>
#include <QPolygon>
#include <QRect>
#include <QString>

enum TTrianglePosition {
    tpNone, tpLeftTop, tpLeftBottom, tpTopLeft, tpTopRight, tpRightTop, tpRightBottom, tpBottomLeft, tpBottomRight
};

namespace BalloonGeometry {
constexpr int CornerEllipse = 20;
constexpr int PointerHeight = 20;
constexpr int PointerBase = 10;
constexpr int PointerInset = 40;
} // namespace BalloonGeometry

struct TBalloonPlacement {
    TTrianglePosition Pointer = tpNone;
    QPoint TopLeft;
};

// Where a balloon of the given size (its pointer included) stands for the control's screen
// rectangle; an empty rectangle centres it on centreOn without a pointer.
TBalloonPlacement AlignBalloon(const QRect& editorBounds, const QSize& balloon, int captionHeight,
                               const QRect& screen, int xOffset, int yOffset, const QRect& centreOn);

// The body (the client rectangle less the pointer's side) and the pointer's three points, for
// a window of the given size.
QRect BalloonBody(const QSize& window, TTrianglePosition pointer);
QPolygon BalloonPointer(const QSize& window, TTrianglePosition pointer);
// How far the children move when the pointer takes its place (the window grows by
// PointerHeight on that side).
QPoint ChildShiftFor(TTrianglePosition pointer);
QSize GrowthFor(TTrianglePosition pointer);

// The proportions of a message box, from the font's average letter size.
struct TMessageMetrics {
    int HorzMargin, VertMargin, HorzSpacing, VertSpacing, ButtonHeight, ButtonSpacing, ButtonWidth;
};
TMessageMetrics MessageMetrics(int averageWidth, int averageHeight, int widestCaption);

struct TBalloonButton {
    TMsgDlgBtn Button;
    QString Name;    // component name
    QString Caption;
    TModalResult Result;
};
// The requested buttons in their fixed order (Yes, No, OK, Cancel, Abort, Retry, Ignore, All,
// NoToAll, YesToAll).
QList<TBalloonButton> BalloonButtons(TMsgDlgButtons buttons);
// OK if requested, else Yes, else Retry (0: none).
TMsgDlgBtn DefaultBalloonButton(TMsgDlgButtons buttons);
// What Esc answers: Cancel if requested, else No, else OK (mrNone: nothing).
TModalResult CancelBalloonResult(TMsgDlgButtons buttons);
