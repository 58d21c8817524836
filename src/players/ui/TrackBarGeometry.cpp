/*
 * Keeps a value and a thumb offset in step, whichever of them moves first. Setters change the
 * value or the sizes, and UpdateTumb derives the offset; a drag goes the other way, from the mouse
 * to the offset and from that to the value. A push starts in MouseDown, which records where the
 * thumb was gripped, and lasts until MouseUp.
 */
#include "TrackBarGeometry.h"

#include <algorithm>
#include <cmath>

// Negative when the thumb is longer than the bar; the users of this value hold it at 0.
int32_t TTrackBarGeometry::Range() const
{
    return FLength - FTumbSize;
}

int32_t TTrackBarGeometry::Position() const
{
    return FTumbInvert ? FMaxValue - FPosition : FPosition;
}

bool TTrackBarGeometry::UpdateTumb()
{
    int32_t offset = 0;
    if (FMinValue < FMaxValue) {
        const double share = double(FPosition - FMinValue) / double(FMaxValue - FMinValue);
        // With length 50, thumb 30 and limits 0 .. 100, a value of 25 gives 0.25 * 20 = 5. A value
        // beyond the limits leaves the thumb at an end but is itself stored unchanged.
        offset = int32_t(std::lround(share * Range()));
        offset = std::clamp(offset, 0, std::max(Range(), 0));
    }
    if (offset == FTumbPosition)
        return false;
    FTumbPosition = offset;
    return true;
}

bool TTrackBarGeometry::SetPosition(int32_t value)
{
    if (value == Position())
        return false;
    FPosition = FTumbInvert ? FMaxValue - value : value;
    UpdateTumb();
    return true;
}

bool TTrackBarGeometry::SetMaxValue(int32_t value)
{
    FMaxValue = value;
    return UpdateTumb();
}

bool TTrackBarGeometry::SetMinValue(int32_t value)
{
    FMinValue = value;
    return UpdateTumb();
}

bool TTrackBarGeometry::SetTumbSize(int32_t size)
{
    FTumbSize = size;
    return UpdateTumb();
}

bool TTrackBarGeometry::SetLength(int32_t length)
{
    FLength = length;
    return UpdateTumb();
}

bool TTrackBarGeometry::SetTumbInvert(bool invert)
{
    if (invert == FTumbInvert)
        return false;
    // Read before the flag flips, because Position depends on it: with a maximum of 100, a visible
    // 30 is then stored as 70.
    const int32_t visible = Position();
    FTumbInvert = invert;
    FPosition = invert ? FMaxValue - visible : visible;
    UpdateTumb();
    return true;
}

TTrackBarGeometry::TAnswer TTrackBarGeometry::MouseDown(int32_t coordinate)
{
    FPushed = true;
    if (coordinate >= FTumbPosition && coordinate <= FTumbPosition + FTumbSize) {
        // The grip is remembered so the thumb does not jump: taken at 12 with the thumb at 5, it
        // keeps 7 pixels, and a move to 15 puts it at 8.
        FDownDelta = coordinate - FTumbPosition;
        return {true, false};
    }
    // A click beside the thumb: the thumb's centre jumps to the click at once.
    FMouseInTumb = true;
    FDownDelta = FTumbSize / 2;
    // FPushed is already set, so this counts as a drag. With length 50 and thumb 30, a click at 40
    // gives 25, held to 20, the far end.
    TAnswer answer = MouseMove(coordinate);
    answer.Repaint = true;
    return answer;
}

TTrackBarGeometry::TAnswer TTrackBarGeometry::MouseMove(int32_t coordinate)
{
    const bool wasInTumb = FMouseInTumb;
    FMouseInTumb = coordinate >= FTumbPosition && coordinate <= FTumbPosition + FTumbSize;
    TAnswer answer;
    answer.Repaint = wasInTumb != FMouseInTumb;
    if (!FPushed)
        return answer;
    const int32_t range = std::max(Range(), 0);
    const int32_t offset = std::clamp(coordinate - FDownDelta, 0, range);
    // The inverse of UpdateTumb: offset 8 of 20 on 0 .. 100 is 40. Without room to move the value
    // is the minimum, which also avoids a division by zero.
    const int32_t value = range == 0 ? FMinValue
                          : int32_t(std::lround(double(offset) / range * (FMaxValue - FMinValue) + FMinValue));
    if (offset != FTumbPosition) {
        FTumbPosition = offset;
        answer.Repaint = true;
    }
    if (value != FPosition) {
        FPosition = value;
        answer.Repaint = true;
        answer.Changed = true;
    }
    return answer;
}

TTrackBarGeometry::TAnswer TTrackBarGeometry::MouseUp()
{
    FPushed = false;
    // The pushed look ends, so a repaint is due; the value was already reported during the drag.
    return {true, false};
}
