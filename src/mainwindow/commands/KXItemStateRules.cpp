/*
 * Turns a Tag and the facts about a control into item states through two switches. The toolbar
 * rules compare the whole Tag, while the popup rules settle Tags up to 4 first and pass the low
 * byte of larger ones to ByLowByte. No state is kept between calls, and an unset value tells the
 * caller to leave that part of the item alone.
 */
#include "mainwindow/commands/KXItemStateRules.h"

std::optional<bool> ToolbarItemEnabled(int tag, const TKXTargetFacts& f)
{
    const bool target = f.HasTarget;
    switch (tag) {
    case 0: return true;
    case 1: return target && f.Sel > 0;
    case 2: return target && f.Sel == 1;
    case 3: return target && f.Count > 0;
    case 4: return target;
    case 22: return target && f.CanUndo;
    case 23: return target && f.CanRedo;
    case 24: return target && f.CanCopy;
    case 25: return target && f.CanPaste;
    case 26: return target && f.CanCrop;
    case 38:
    case 40: return f.IsEditorList && f.Sel > 0;
    // Exactly two selected columns are required; with one or three the item is disabled.
    case 39: return f.IsEditorList && f.Sel > 0 && f.SelectedColumns == 2;
    case 41: return (target && f.IsList) || f.IsTree;
    case 42: return target && f.IsList;
    case 43: return target && f.Sel > 0;
    case 44: return target && f.IsList && f.Sel > 0;
    default: return std::nullopt;
    }
}

namespace {

TKXItemState ByLowByte(int code, const TKXTargetFacts& f)
{
    TKXItemState state;
    switch (code) {
    case 7:
    case 8:
    case 24:
    case 43: state.Enabled = f.Sel > 0; break;
    case 9:
        state.Enabled = f.Sel == 1;
        state.Visible = f.IsList && f.ListLinkedToTree;
        break;
    case 22: state.Visible = f.CanUndo; break;
    case 23: state.Visible = f.CanRedo; break;
    case 25: state.Enabled = f.CanPaste; break;
    case 26: state.Enabled = f.CanCrop; break;
    case 32:
        state.Visible = f.SelectedPlayLists > 0;
        // Enabled is set only while the item is shown, so a hidden item keeps its earlier enabled
        // state.
        if (*state.Visible)
            state.Enabled = f.SelectedPlayListChanged;
        break;
    case 33: state.Visible = state.Enabled = f.SelectedPlayLists > 0; break;
    case 34:
    case 35:
        state.Visible = f.IsTree && f.TreePage == 1;
        if (*state.Visible)
            state.Enabled = f.CatalogueHasChangedPL;
        break;
    case 36:
    case 37: state.Visible = f.SelectedPlayLists > 0; break;
    case 38:
    case 40: state.Enabled = f.IsList && f.Sel > 0; break;
    case 39: state.Enabled = f.IsList && f.Sel > 0 && f.SelectedColumns == 2; break;
    case 41: state.Enabled = f.IsList || f.IsTree; break;
    case 42: state.Enabled = f.IsList; break;
    default: break;
    }
    return state;
}

} // namespace

// Bits above the low byte do not count for large Tags: 278 is 256 + 22, so it follows the undo
// rule of Tag 22.
TKXItemState PopupItemState(int tag, const TKXTargetFacts& f)
{
    TKXItemState state;
    if (tag == 1)
        state.Enabled = f.Count > 0 && f.Sel > 0;
    else if (tag == 2)
        state.Enabled = f.Sel == 1;
    else if (tag == 3)
        state.Enabled = f.Count > 0;
    else if (tag <= 4)
        state.Enabled = true;
    else
        state = ByLowByte(tag & 0xFF, f);
    return state;
}
