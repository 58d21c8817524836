/*
 * Finds which control a list cell holds, where it lies and whether the mouse is in it. TrackCell
 * updates only the state of the kind it is given, so the flags of other controls stay set until
 * ClearControls or their own tracking resets them.
 */
#include "views/list/KXListCellControls.h"

#include "controls/RateTrackbar.h"

TKXCellControlKind CellControlOfField(int32_t field)
{
    switch (field) {
    case fkxRate: return cckRate;
    case fkxUserFlag: return cckFlag;
    case fkxHiden:
    case fkxNL: return cckCheck;
    default: return cckNone;
    }
}

QRect CenteredControlRect(const QRect& cell, int width)
{
    return QRect(cell.left() + (cell.width() - width) / 2, cell.top(), width, cell.height());
}

bool ControlContainsX(const QRect& control, int x)
{
    // Reaches one pixel past QRect::right(), so that the offset TrackCell passes to RatioToRate
    // can equal the full width.
    return x >= control.left() && x <= control.left() + control.width();
}

void TKXListHotState::ClearControls()
{
    FMouseInRateControl = false;
    HotRateValue = 0;
    FMouseInFlagControl = false;
    FMouseInCheck = fkxNull;
}

void TKXListHotState::TrackCell(TKXCellControlKind kind, TFields field, const QRect& cell, int pictureWidth,
                                int mouseX, const QModelIndex& hotRow)
{
    const QRect control = CenteredControlRect(cell, pictureWidth);
    const bool inside = ControlContainsX(control, mouseX);
    switch (kind) {
    case cckRate:
        // At width 0 the single x at the left edge would still count as inside, and RatioToRate
        // would get a zero width.
        FMouseInRateControl = inside && pictureWidth > 0;
        HotRateValue = FMouseInRateControl ? RatioToRate(mouseX - control.left(), pictureWidth) : 0;
        break;
    case cckFlag:
        FMouseInFlagControl = inside && pictureWidth > 0;
        break;
    case cckCheck:
        // Leaving one check box clears the state only if it is that box's own.
        if (inside)
            FMouseInCheck = field;
        else if (FMouseInCheck == field)
            FMouseInCheck = fkxNull;
        break;
    case cckNone:
        return;
    }
    PrevHot = hotRow.siblingAtColumn(0);
}
