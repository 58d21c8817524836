/*
 * Checks the rules that turn an item's Tag and a few facts about the target into the item's state,
 * without any widgets. ToolbarItemEnabled answers with one optional flag, PopupItemState with one
 * for enabling and one for visibility, and an empty optional means that the rule leaves that
 * property as it is. The same Tag may be judged differently by the two passes, which is why each
 * has a table of its own.
 */
#include "mainwindow/commands/KXItemStateRules.h"

#include <gtest/gtest.h>

namespace {

// Describes a plain list that is a valid target. Facts not set here keep their defaults, so a case
// states only what differs.
TKXTargetFacts ListFacts(int sel, int count)
{
    TKXTargetFacts facts;
    facts.HasTarget = true;
    facts.IsList = true;
    facts.Sel = sel;
    facts.Count = count;
    return facts;
}

// The row count is fixed at 10, so these cases vary only in selected rows and columns.
TKXTargetFacts EditorList(int sel, int columns)
{
    TKXTargetFacts facts = ListFacts(sel, 10);
    facts.IsEditorList = true;
    facts.SelectedColumns = columns;
    return facts;
}

// Enabled has three outcomes: true, false, and empty for a Tag the pass doesn't touch. Comparing
// the optional as a whole keeps "off" apart from "left alone".
struct TToolCase
{
    const char* Name;
    int Tag;
    TKXTargetFacts Facts;
    std::optional<bool> Enabled;
};

TEST(KXItemStateRulesTest, TheToolbarPassReadsEachTagAgainstTheTarget)
{
    TKXTargetFacts tree;
    // HasTarget stays unset here, so finding must be allowed by the tree itself and not by a
    // target with items.
    tree.IsTree = true; // a tree without items behind it
    TKXTargetFacts playListMode = ListFacts(3, 10);
    // The first six rows fix the basic Tags: 1 wants a selection, 2 wants exactly one row, 3 is
    // content with rows in the list even when none is selected. Tag 39 wants exactly two columns,
    // so both one and three are tried.
    const TToolCase cases[] = {
        {"nothing selected in ten rows: Tag 1", 1, ListFacts(0, 10), false},
        {"nothing selected in ten rows: Tag 2", 2, ListFacts(0, 10), false},
        {"nothing selected in ten rows: Tag 3", 3, ListFacts(0, 10), true},
        {"one row: Tag 2", 2, ListFacts(1, 10), true},
        {"two rows: Tag 2", 2, ListFacts(2, 10), false},
        {"no target: Tag 0", 0, {}, true},
        {"no target: Tag 4", 4, {}, false},
        {"editor list, two columns: Tag 39", 39, EditorList(2, 2), true},
        {"editor list, one column: Tag 39", 39, EditorList(2, 1), false},
        {"editor list, three columns: Tag 39", 39, EditorList(2, 3), false},
        {"play-list mode needs the editor for Tag 38", 38, playListMode, false},
        {"editor list with a selection: Tag 40", 40, EditorList(1, 1), true},
        {"a tree without items still finds: Tag 41", 41, tree, true},
        {"replace needs a list: Tag 42 on a tree", 42, tree, false},
        {"auto-fill: a list with a selection", 44, ListFacts(1, 10), true},
        {"an unknown Tag is left alone", 57, ListFacts(1, 10), std::nullopt},
        {"a negative Tag is left alone", -3, ListFacts(1, 10), std::nullopt},
    };
    for (const TToolCase& c : cases)
        EXPECT_EQ(ToolbarItemEnabled(c.Tag, c.Facts), c.Enabled) << c.Name;
}

// Enabled and Visible are separate because a rule may decide one and leave the other: undo is only
// shown or hidden, while Tag 1 is only enabled or disabled.
struct TPopupCase
{
    const char* Name;
    int Tag;
    TKXTargetFacts Facts;
    std::optional<bool> Enabled;
    std::optional<bool> Visible;
};

TEST(KXItemStateRulesTest, ThePopupPassTreatsNegativeTagsAsAlwaysAndShowsOrHidesItems)
{
    // An empty list with nothing but undo available. Undo is then shown and redo, for which
    // nothing is set, is hidden.
    TKXTargetFacts undo = ListFacts(0, 0);
    undo.CanUndo = true;
    TKXTargetFacts changedList = ListFacts(1, 5);
    changedList.SelectedPlayLists = 1;
    changedList.SelectedPlayListChanged = true;
    // Copied from the changed list so that the pair differs in one fact. The save item stays
    // visible for both but is enabled only for the changed one.
    TKXTargetFacts savedList = changedList;
    savedList.SelectedPlayListChanged = false;
    TKXTargetFacts playListsPage;
    playListsPage.HasTarget = playListsPage.IsTree = true;
    playListsPage.TreePage = 1;
    playListsPage.CatalogueHasChangedPL = true;
    // Keeps the note of a changed play list in the catalogue, so it is the page that hides the
    // item: page 1 shows it, page 0 does not.
    TKXTargetFacts foldersPage = playListsPage;
    foldersPage.TreePage = 0;
    // Tags 38 and 39 carry over from the toolbar table to show the difference: 38 is enabled here
    // even without editor mode. 256 + 7 is judged by its low byte, that is as Tag 7. A negative
    // Tag is enabled here, whereas the toolbar pass leaves it alone.
    const TPopupCase cases[] = {
        {"run-time item", -5, ListFacts(0, 0), true, std::nullopt},
        {"Tag 4 is always", 4, ListFacts(0, 0), true, std::nullopt},
        {"Tag 1 needs rows and a selection", 1, ListFacts(1, 0), false, std::nullopt},
        {"undo shows itself", 22, undo, std::nullopt, true},
        {"redo hides itself", 23, undo, std::nullopt, false},
        {"find in tree hides on an unlinked list", 9, ListFacts(1, 5), true, false},
        {"save of a changed play list", 32, changedList, true, true},
        {"save of a saved play list", 32, savedList, false, true},
        {"save without play lists", 32, ListFacts(1, 5), std::nullopt, false},
        {"save all on the play-lists page", 34, playListsPage, true, true},
        {"save all elsewhere", 35, foldersPage, std::nullopt, false},
        {"cell operations without the editor mode", 38, ListFacts(1, 5), true, std::nullopt},
        {"swap fields with one column", 39, ListFacts(1, 5), false, std::nullopt},
        {"low byte read above 255", 256 + 7, ListFacts(1, 5), true, std::nullopt},
        {"unknown code", 50, ListFacts(1, 5), std::nullopt, std::nullopt},
    };
    for (const TPopupCase& c : cases) {
        const TKXItemState state = PopupItemState(c.Tag, c.Facts);
        EXPECT_EQ(state.Enabled, c.Enabled) << c.Name;
        EXPECT_EQ(state.Visible, c.Visible) << c.Name;
    }
}

} // namespace
