#pragma once
// The enabling rules that menu and toolbar items carry in their Tag, as logic over what is
// known of the target control. Toolbars and popups read the same Tags differently: a toolbar
// needs an editor-mode list for the cell operations and leaves unknown Tags alone; a popup
// treats Tag 4 and the negative Tags of run-time items as "always" and also shows or hides
// items. Neither touches widgets here: the passes over the items apply what these return.
//
// Thread rules: none (pure functions).

#include <optional>

// What the passes need to know of the target at one moment.
struct TKXTargetFacts
{
    bool HasTarget = false; // the control shows catalogue items
    int Sel = 0;            // selected items
    int Count = 0;          // items shown
    bool CanUndo = false, CanRedo = false, CanCopy = false, CanPaste = false, CanCrop = false;
    bool IsList = false;
    bool IsTree = false;
    bool IsEditorList = false;    // a list in its editor work mode
    int SelectedColumns = 0;      // of a list in editor mode
    bool ListLinkedToTree = false;
    int SelectedPlayLists = 0;
    bool SelectedPlayListChanged = false; // one of them differs from its file or has none
    int TreePage = -1;                    // the tree page a tree shows
    bool CatalogueHasChangedPL = false;   // a play list of the catalogue differs from its file
};

struct TKXItemState
{
    std::optional<bool> Enabled; // unset: left as it is
    std::optional<bool> Visible;
};

// The toolbar pass: whether an item with the Tag is enabled; unset for Tags it leaves alone.
std::optional<bool> ToolbarItemEnabled(int tag, const TKXTargetFacts& facts);

// The popup pass for one item over a target (the pass disables everything without one).
TKXItemState PopupItemState(int tag, const TKXTargetFacts& facts);
