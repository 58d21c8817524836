#pragma once
// Which items of the column-set selector are ticked for a list: the grouping items when the
// list shows the album view grouped by their field, a column set when the list shows its
// columns (the same fields in the same order; widths do not count), the album-view submenu
// when the list shows that view. The pass over the menu applies the rule to every item.
//
// Thread rules: main thread only.

#include "browse/KXColumnSets.h"

#include <QString>

#include <optional>

class QMenu;
class TKXList;

// The kinds of selector items (their group index).
enum : int { csgColumnSet = 7, csgGrouping = 8, csgAlbumView = 9 };

struct TColSetSelectorState
{
    bool AlbumView = false;
    int GroupField = 0;
    const TKXColSetList* Sets = nullptr;
    TKXListColumns Columns; // the list's current columns
};

bool SameColumnFields(const TKXListColumns& a, const TKXListColumns& b);
// The ticked state of one item; unset for items of no selector kind.
std::optional<bool> ColSetItemChecked(int group, int tag, const QString& caption, const TColSetSelectorState& state);
// The pass over the items of menu and their submenus.
void UpdateColSetSelectorChecks(TKXList& list, QMenu* menu);
