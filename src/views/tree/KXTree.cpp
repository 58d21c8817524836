/*
 * Keeps a tree's own record list and its nodes in step with the catalogue. New records are written
 * to FOwnItems, which the base class reads through a pointer, and the nodes are then rebuilt in
 * the worker or at once. KXDBNotify turns catalogue notices into a rebuild, a repaint or an
 * emptying. A hidden tree emptied this way is filled again by SetVisible if it still has records.
 */
#include "views/tree/KXTree.h"

#include "views/tree/KXTreeNotificationList.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "views/document/KXDataSet.h"

namespace {
// Compared with KXPageIndex, so these are positions in the document's page list, not page tags.
constexpr int PlayListsPage = 1;
constexpr int FiltersPage = 2;
} // namespace

TKXTree::TKXTree(TKXTreeNotificationList* notifications) : FNotifications(notifications)
{
    SetItemsPtr(&FOwnItems);
    if (FNotifications)
        FNotifications->Add(this);
}

TKXTree::~TKXTree()
{
    // Leaving the list first keeps notices from reaching a tree that is being torn down.
    if (FNotifications)
        FNotifications->Remove(this);
    KillBuildTread(true);
}

void TKXTree::SetItems(const TDBFieldIDList& items)
{
    FOwnItems = items; // a running worker builds from its own copy
    RebuildTreeInThread();
}

void TKXTree::FillTree(const TDBFieldIDList& items, bool inThread)
{
    FOwnItems = items;
    if (inThread)
        RebuildTreeInThread();
    else
        RebuildTree();
}

void TKXTree::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    FVisible = visible;
    if (visible && Nodes().TopCount() == 0 && !FOwnItems.empty())
        RebuildTreeInThread();
}

void TKXTree::KXDBNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    if (!DataSet() || dataBase != &DataSet()->DataBase())
        return;
    const bool wasInternal = IsInternalChange;
    IsInternalChange = true;
    try {
        switch (reason) {
        case kxnCleared:
            KillBuildTread(true);
            FOwnItems.clear();
            Clear();
            break;
        case kxnItemsDeleted: {
            // The current build is stopped before the list is trimmed, since its own copy may
            // still hold the deleted records. The limit below is the number of deleted records, or
            // -1 when the notice brings no list.
            KillBuildTread(true);
            const auto* deleted = static_cast<const TDBFieldIDList*>(data1);
            const int limit = deleted ? int(deleted->size()) : -1;
            if (IDListRemoveDeleted(FOwnItems, limit)) {
                if (FVisible)
                    RebuildTreeInThread();
                else
                    Clear();
            }
            break;
        }
        case kxnFieldsChanged:
            // The order of the tests matters: FieldSetInTreeLevels may itself ask for a repaint
            // after a rating change, so a hidden tree must not reach it.
            if (FVisible && data1 && FieldSetInTreeLevels(*static_cast<const TFieldSet*>(data1)))
                RebuildTree();
            break;
        case kxnFiltersEdited:
            if (KXPageIndex() == FiltersPage)
                RebuildTree();
            break;
        case kxnCoverCacheChanged:
            if (data1 == static_cast<void*>(DataSet()) && OnRepaint)
                OnRepaint(this);
            break;
        case kxnPlayListsAdded:
        case kxnPlayListsDeleted:
            if (KXPageIndex() == PlayListsPage) {
                if (FVisible)
                    RebuildTree();
                else
                    Clear();
            }
            break;
        case kxnPlayListsAttributes:
        case kxnPlayListChanged:
            if (KXPageIndex() == PlayListsPage)
                RebuildTree();
            break;
        case kxnPlayListsBatchEmpty:
            if (KXPageIndex() == PlayListsPage)
                Clear();
            break;
        case kxnVisibilityChanged:
            RebuildTree();
            break;
        default:
            break;
        }
    } catch (...) {
        // The earlier value is put back on both ways out, rather than false, because a notice can
        // arrive inside another internal change.
        IsInternalChange = wasInternal;
        throw;
    }
    IsInternalChange = wasInternal;
    (void)data2;
}
