#pragma once
// The in-cell controls of a catalogue list in play-list mode and the hot state the mouse
// gives them: the rating strip (Rate), the user-flag mark (UserFlag) and the check boxes of
// Hiden and NL. Each control is centred in its cell by its picture's width and takes the
// whole cell height; the pointer is in a control when its x lies from the control's left to
// left + width, both included. The rating under the pointer is RatioToRate (x - left, width):
// 0 at the left edge, 255 at the right, tenths between.
//
// Thread rules: main thread only.

#include "items/KXFields.h"

#include <QPersistentModelIndex>
#include <QRect>

#include <cstdint>

constexpr int ListCheckBoxSize = 13;

enum TKXCellControlKind { cckNone, cckRate, cckFlag, cckCheck };

TKXCellControlKind CellControlOfField(int32_t field);
// The control's place in a cell: centred by width, the cell's full height.
QRect CenteredControlRect(const QRect& cell, int width);
bool ControlContainsX(const QRect& control, int x);

struct TKXListHotState
{
    QPersistentModelIndex PrevHot; // the row whose control was hot last
    bool FMouseInRateControl = false;
    uint8_t HotRateValue = 0;
    bool FMouseInFlagControl = false;
    TFields FMouseInCheck = fkxNull;
    bool FMouseOwerNodes = false;
    bool FHotShearch = false;
    bool FMouseInTextArea = false;
    QPersistentModelIndex FULNodeBuf; // the row drawn underlined

    void ClearControls();
    // Works out the hot state of the control of a cell under the pointer (mouseX in the
    // cell's coordinates, scroll offset already applied). hotRow is the row under the pointer.
    void TrackCell(TKXCellControlKind kind, TFields field, const QRect& cell, int pictureWidth, int mouseX,
                   const QModelIndex& hotRow);
};
