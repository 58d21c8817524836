/*
 * Works out where a balloon window goes and what shape and buttons it has, as pure arithmetic on
 * its arguments. AlignBalloon picks the pointer position, and that value drives the rest: SideOf
 * and NearFarEnd reduce it to a side and an end, from which the body, the pointer's triangle, the
 * window growth and the shift of the children follow. These results must agree on the pointer's
 * size and inset, so they take them from the shared BalloonGeometry constants. The button
 * functions are separate and read only a mask of requested buttons.
 */
#include "controls/KXBalloonLayout.h"

#include <array>

using namespace BalloonGeometry;

TBalloonPlacement AlignBalloon(const QRect& editorBounds, const QSize& balloon, int captionHeight,
                               const QRect& screen, int xOffset, int yOffset, const QRect& centreOn)
{
    TBalloonPlacement placement;
    if (editorBounds.isEmpty()) {
        placement.TopLeft = centreOn.center() - QPoint(balloon.width() / 2, balloon.height() / 2);
        return placement;
    }
    // One past the last row, because QRect::bottom() would give top + height - 1.
    const int editorBottom = editorBounds.top() + editorBounds.height();
    // With a caption height of 20 and a balloon 100 high, the control must start more than 160
    // below the screen's top; at exactly 160 the balloon goes below.
    const bool roomAbove = editorBounds.top() - screen.top() > 2 * captionHeight + balloon.height() + 20;
    placement.Pointer = roomAbove ? tpBottomLeft : tpTopLeft;
    // The extra 1 makes both cases symmetrical. For a control at rows 300 to 319, yOffset 5 and a
    // balloon 100 high, the upper balloon fills rows 196 to 295 and the lower one starts at 324,
    // so either tip is 5 rows from the control's nearest row.
    const int top = roomAbove ? editorBounds.top() - yOffset - balloon.height() + 1 : editorBottom + yOffset - 1;
    // Taking off the inset puts the tip, not the balloon's left edge, at the control's left plus
    // xOffset.
    placement.TopLeft = QPoint(editorBounds.left() + xOffset - PointerInset, top);
    return placement;
}

namespace {

// The side the pointer sticks out of; the two positions on one side differ only in the end they
// stand near.
enum class TSide { None, Left, Top, Right, Bottom };

TSide SideOf(TTrianglePosition pointer)
{
    switch (pointer) {
    case tpLeftTop:
    case tpLeftBottom:
        return TSide::Left;
    case tpTopLeft:
    case tpTopRight:
        return TSide::Top;
    case tpRightTop:
    case tpRightBottom:
        return TSide::Right;
    case tpBottomLeft:
    case tpBottomRight:
        return TSide::Bottom;
    case tpNone:
        break;
    }
    return TSide::None;
}

// Whether the pointer stands near the far end of its side (right end of a horizontal side,
// bottom end of a vertical one).
bool NearFarEnd(TTrianglePosition pointer)
{
    return pointer == tpLeftBottom || pointer == tpTopRight || pointer == tpRightBottom || pointer == tpBottomRight;
}

} // namespace

// Undoes GrowthFor: a window of 300 x 120 with the pointer at the bottom has a body of 300 x 100
// at the origin.
QRect BalloonBody(const QSize& window, TTrianglePosition pointer)
{
    const QRect client(QPoint(), window);
    switch (SideOf(pointer)) {
    case TSide::Left:
        return client.adjusted(PointerHeight, 0, 0, 0);
    case TSide::Top:
        return client.adjusted(0, PointerHeight, 0, 0);
    case TSide::Right:
        return client.adjusted(0, 0, -PointerHeight, 0);
    case TSide::Bottom:
        return client.adjusted(0, 0, 0, -PointerHeight);
    case TSide::None:
        break;
    }
    return client;
}

QPolygon BalloonPointer(const QSize& window, TTrianglePosition pointer)
{
    const QRect body = BalloonBody(window, pointer);
    // Edges as the region counts them: right and bottom are the last column and row.
    const int left = body.left(), top = body.top();
    const int right = body.left() + body.width() - 1, bottom = body.top() + body.height() - 1;
    // From the far end the same distances are counted backwards, so the pointer is mirrored. For a
    // 300 x 120 window tpBottomLeft gives (40,99), (40,119), (50,99) and tpBottomRight gives
    // (259,99), (259,119), (249,99). The second point is the tip, straight out from the first.
    const bool far = NearFarEnd(pointer);
    const int inset = far ? -PointerInset : PointerInset;
    const int base = far ? -(PointerInset + PointerBase) : PointerInset + PointerBase;
    switch (SideOf(pointer)) {
    case TSide::Top: {
        const int from = far ? right : left;
        return QPolygon({QPoint(from + inset, top), QPoint(from + inset, top - PointerHeight), QPoint(from + base, top)});
    }
    case TSide::Bottom: {
        const int from = far ? right : left;
        return QPolygon({QPoint(from + inset, bottom), QPoint(from + inset, bottom + PointerHeight),
                         QPoint(from + base, bottom)});
    }
    case TSide::Left: {
        const int from = far ? bottom : top;
        return QPolygon({QPoint(left, from + inset), QPoint(left - PointerHeight, from + inset), QPoint(left, from + base)});
    }
    case TSide::Right: {
        const int from = far ? bottom : top;
        return QPolygon({QPoint(right, from + inset), QPoint(right + PointerHeight, from + inset),
                         QPoint(right, from + base)});
    }
    case TSide::None:
        break;
    }
    return {};
}

QPoint ChildShiftFor(TTrianglePosition pointer)
{
    switch (SideOf(pointer)) {
    case TSide::Left:
        return {PointerHeight / 2, 0};
    case TSide::Right:
        return {-PointerHeight / 2, 0};
    case TSide::Top:
        return {0, PointerHeight};
    // With the pointer below, or with none, the body starts at the window's own origin, so the
    // children stay.
    default:
        return {};
    }
}

QSize GrowthFor(TTrianglePosition pointer)
{
    switch (SideOf(pointer)) {
    case TSide::Left:
    case TSide::Right:
        return {PointerHeight, 0};
    case TSide::Top:
    case TSide::Bottom:
        return {0, PointerHeight};
    case TSide::None:
        break;
    }
    return {};
}

// Each distance is a count of quarters of the average width or eighths of the average height.
// Multiplying before dividing loses less to rounding: for 7 x 13 letters HorzSpacing is 70 / 4 =
// 17 and ButtonWidth is 350 / 4 = 87, unless the widest caption plus 8 is more. The values are
// listed in the order of the struct's fields, which must not change alone.
TMessageMetrics MessageMetrics(int averageWidth, int averageHeight, int widestCaption)
{
    const int aw = averageWidth, ah = averageHeight;
    return {8 * aw / 4, 8 * ah / 8, 10 * aw / 4, 10 * ah / 8, 14 * ah / 8, 4 * aw / 4,
            qMax(50 * aw / 4, widestCaption + 8)};
}

QList<TBalloonButton> BalloonButtons(TMsgDlgButtons buttons)
{
    // The row order is the order of the result, whatever the mask. A requested bit without a row
    // here, such as mbClose, yields no button.
    static const std::array<TBalloonButton, 10> all = {{
        {mbYes, QStringLiteral("Yes"), QStringLiteral("Да"), mrYes},
        {mbNo, QStringLiteral("No"), QStringLiteral("Нет"), mrNo},
        {mbOK, QStringLiteral("OK"), QStringLiteral("OK"), mrOk},
        {mbCancel, QStringLiteral("Cancel"), QStringLiteral("Отмена"), mrCancel},
        {mbAbort, QStringLiteral("Abort"), QStringLiteral("Прервать"), mrAbort},
        {mbRetry, QStringLiteral("Retry"), QStringLiteral("Повторить"), mrRetry},
        {mbIgnore, QStringLiteral("Ignore"), QStringLiteral("Пропустить"), mrIgnore},
        {mbAll, QStringLiteral("All"), QStringLiteral("Все"), mrAll},
        {mbNoToAll, QStringLiteral("NoToAll"), QStringLiteral("Нет для всех"), mrNoToAll},
        {mbYesToAll, QStringLiteral("YesToAll"), QStringLiteral("Да для всех"), mrYesToAll},
    }};
    QList<TBalloonButton> requested;
    for (const TBalloonButton& button : all)
        if (buttons & button.Button)
            requested.append(button);
    return requested;
}

TMsgDlgBtn DefaultBalloonButton(TMsgDlgButtons buttons)
{
    // The first match wins, so Yes with No gives Yes; Cancel with No matches nothing and gives 0,
    // which is no button's bit.
    for (TMsgDlgBtn button : {mbOK, mbYes, mbRetry})
        if (buttons & button)
            return button;
    return TMsgDlgBtn(0);
}

TModalResult CancelBalloonResult(TMsgDlgButtons buttons)
{
    // Yes with No answers as No; Yes alone has no entry here and gives mrNone.
    for (TMsgDlgBtn button : {mbCancel, mbNo, mbOK})
        if (buttons & button)
            return ModalResultOf(button);
    return mrNone;
}
