/*
 * Ticks the column-set selector to match a list. UpdateColSetSelectorChecks takes a snapshot of
 * the list's view, grouping and columns, CheckItems carries it through the menu and its submenus,
 * and ColSetItemChecked decides for one item from the snapshot alone, without touching the list or
 * the menu.
 */
#include "mainwindow/commands/KXColSetChecks.h"

#include "mainwindow/commands/KXMenus.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"

#include <QMenu>

bool SameColumnFields(const TKXListColumns& a, const TKXListColumns& b)
{
    // The four-iterator form compares lengths too, so a set that is only the beginning of the
    // other does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TKXListColumn& x, const TKXListColumn& y) { return x.Field == y.Field; });
}

std::optional<bool> ColSetItemChecked(int group, int tag, const QString& caption, const TColSetSelectorState& state)
{
    switch (group) {
    case csgGrouping: return state.AlbumView && tag == state.GroupField;
    case csgColumnSet: {
        // Sets are found by name. With no sets, an unknown name or the album view showing, the
        // item is unticked rather than left alone.
        const int index = state.Sets ? state.Sets->IndexOf(caption) : -1;
        if (index < 0 || state.AlbumView)
            return false;
        return SameColumnFields(state.Sets->GetKXColSetListItem(index).ColSet, state.Columns);
    }
    case csgAlbumView: return state.AlbumView;
    default: return std::nullopt;
    }
}

namespace {

void CheckItems(QMenu* menu, const TColSetSelectorState& state)
{
    for (QAction* item : menu->actions()) {
        try {
            // The stored name goes before the visible text, because the caption serves as the
            // lookup key for a column set.
            const QVariant name = item->property("kxName");
            const QString caption = name.isValid() ? name.toString() : item->text();
            // This tests whether there is an answer, not whether it is true: false still makes the
            // item checkable and clears its tick, while an unset result leaves the item as it was.
            if (const std::optional<bool> checked = ColSetItemChecked(ItemGroup(item), ItemTag(item), caption, state)) {
                item->setCheckable(true);
                item->setChecked(*checked);
            }
            if (item->menu())
                CheckItems(item->menu(), state);
        } catch (...) {
            // One item that cannot be read leaves the others to be ticked.
        }
    }
}

} // namespace

void UpdateColSetSelectorChecks(TKXList& list, QMenu* menu)
{
    TColSetSelectorState state;
    state.AlbumView = list.ViewType() == tvtAlbums;
    state.GroupField = list.GroupField();
    state.Sets = list.DataSet() ? list.DataSet()->ColSetList() : nullptr;
    state.Columns = list.ColumnSet();
    CheckItems(menu, state);
}
