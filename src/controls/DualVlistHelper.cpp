/*
 * Moves tree items between two lists and within the chosen one, from button handlers and from drag
 * events caught by an event filter. The add and remove buttons and a drop all end in MoveSelected,
 * which takes the selected items out of one list and inserts the same objects in the other; the up
 * and down buttons shift one item through MoveCurrentBy. A drag passes through eventFilter, which
 * asks CanDrop first and calls Drop only on a yes. Rows are top-level rows throughout.
 */
#include "controls/DualVlistHelper.h"

#include <QDropEvent>
#include <QTreeWidget>

#include <algorithm>

TDualVlistHelper::TDualVlistHelper(QTreeWidget* allowList, QTreeWidget* visibleList)
    : QObject(allowList), FAllowList(allowList), FVisibleList(visibleList)
{
    // The allow list is the QObject parent, so Qt deletes the helper together with that list.
    PrepareList(FAllowList);
    PrepareList(FVisibleList);
}

void TDualVlistHelper::PrepareList(QTreeWidget* list)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    // Two filters are needed: drag and drop events arrive at the viewport, focus events at the
    // list itself.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
}

void TDualVlistHelper::SetDataIsChanged(bool changed)
{
    FDataIsChanged = changed;
    if (OnDataChange)
        OnDataChange(this);
}

QTreeWidgetItem* TDualVlistHelper::FirstSelected(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TDualVlistHelper::AllowListChanged(QTreeWidgetItem* item)
{
    if (OnAllowListChange)
        OnAllowListChange(item);
}

// targetRow counts rows as they stand before anything is taken out. With A B C D, A and C selected
// and target row 3, taking A lowers the target to 2, taking C lowers it to 1, and the result is B
// A C D.
void TDualVlistHelper::MoveSelected(QTreeWidget* source, QTreeWidget* target, int targetRow)
{
    // Selection order, as the user picked the items.
    const QList<QTreeWidgetItem*> selected = source->selectedItems();
    QList<QTreeWidgetItem*> moving;
    for (QTreeWidgetItem* item : selected) {
        const int row = source->indexOfTopLevelItem(item);
        if (row < 0)
            continue;
        if (source == target && row < targetRow)
            --targetRow; // the item leaves a place before the drop point
        // A taken item belongs to no list until the insert below, so nothing may return between
        // the two.
        moving << source->takeTopLevelItem(row);
    }
    targetRow = std::clamp(targetRow, 0, target->topLevelItemCount());
    target->insertTopLevelItems(targetRow, moving);
    // The moved items end up as the only selection in the target, ready for another move.
    target->clearSelection();
    for (QTreeWidgetItem* item : moving)
        item->setSelected(true);
}

void TDualVlistHelper::AddToVisButtonClick()
{
    MoveSelected(FAllowList, FVisibleList, FVisibleList->topLevelItemCount());
    AllowListChanged(nullptr);
}

void TDualVlistHelper::RemoveFromVisButtonClick()
{
    MoveSelected(FVisibleList, FAllowList, FAllowList->topLevelItemCount());
    AllowListChanged(nullptr);
}

// Moves only the first selected item, even when several are selected.
void TDualVlistHelper::MoveCurrentBy(int step)
{
    QTreeWidgetItem* item = FirstSelected(FVisibleList);
    if (!item)
        return;
    const int row = FVisibleList->indexOfTopLevelItem(item);
    const int to = row + step;
    if (to < 0 || to >= FVisibleList->topLevelItemCount())
        return; // the first item up or the last down: the list stays as it is
    // Both rows were worked out with the item still in place, and the insert needs no correction:
    // in A B C, moving B down gives to = 2, the take leaves A C, and inserting at 2 gives A C B.
    FVisibleList->takeTopLevelItem(row);
    FVisibleList->insertTopLevelItem(to, item);
    FVisibleList->clearSelection();
    item->setSelected(true);
    FVisibleList->setCurrentItem(item);
    if (OnVisibleListChange)
        OnVisibleListChange(item);
    SetDataIsChanged(true);
}

void TDualVlistHelper::MoveUpBtnClick()
{
    MoveCurrentBy(-1);
}

void TDualVlistHelper::MoveDownBtnClick()
{
    MoveCurrentBy(+1);
}

bool TDualVlistHelper::CanDrop(QTreeWidget* source, QTreeWidget* target, const QPoint& viewportPos) const
{
    if (target == FAllowList)
        return source == FVisibleList;
    if (target != FVisibleList)
        return false;
    if (source == FAllowList)
        return true;
    if (source != FVisibleList)
        return false;
    // Dragged items are the selected ones, so a selected item under the pointer would be a drop
    // onto the dragged block itself.
    QTreeWidgetItem* under = target->itemAt(viewportPos);
    return !under || !under->isSelected();
}

TDropPlace TDualVlistHelper::DropPlaceAt(QTreeWidget* target, const QPoint& viewportPos)
{
    QTreeWidgetItem* under = target->itemAt(viewportPos);
    if (!under)
        return TDropPlace::AtEnd;
    // A row 20 pixels high starting at y 40 has its centre at 49: y 48 gives BeforeItem, y 49
    // gives AfterItem.
    const QRect row = target->visualItemRect(under);
    return viewportPos.y() < row.center().y() ? TDropPlace::BeforeItem : TDropPlace::AfterItem;
}

void TDualVlistHelper::Drop(QTreeWidget* source, QTreeWidget* target, const QPoint& viewportPos)
{
    int targetRow = target->topLevelItemCount();
    if (QTreeWidgetItem* under = target->itemAt(viewportPos)) {
        const int row = target->indexOfTopLevelItem(under);
        // A drop on the lower half of row 2 gives 3; empty space keeps the row count, which
        // appends.
        targetRow = DropPlaceAt(target, viewportPos) == TDropPlace::BeforeItem ? row : row + 1;
    }
    MoveSelected(source, target, targetRow);
    SetDataIsChanged(true);
    AllowListChanged(nullptr);
}

QTreeWidget* TDualVlistHelper::ListOfViewport(QObject* watched) const
{
    if (watched == FAllowList->viewport())
        return FAllowList;
    if (watched == FVisibleList->viewport())
        return FVisibleList;
    return nullptr;
}

bool TDualVlistHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == FAllowList || watched == FVisibleList)) {
        auto* list = static_cast<QTreeWidget*>(watched);
        const auto& changed = list == FAllowList ? OnAllowListChange : OnVisibleListChange;
        if (changed)
            changed(FirstSelected(list));
        // Returning false lets the list handle the focus change as well.
        return false;
    }
    QTreeWidget* target = ListOfViewport(watched);
    if (!target)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // The source is null when the drag comes from another program or from a widget that is no
        // tree; CanDrop then refuses it.
        auto* source = qobject_cast<QTreeWidget*>(drag->source());
        if (CanDrop(source, target, drag->position().toPoint()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true keeps the view's own drag code from running and overruling this answer.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* source = qobject_cast<QTreeWidget*>(drop->source());
        if (CanDrop(source, target, drop->position().toPoint())) {
            Drop(source, target, drop->position().toPoint());
            // After a move action the view that started the drag deletes its selected rows. In a
            // drag within one list those would be the items just moved, since MoveSelected selects
            // them again.
            drop->setDropAction(Qt::CopyAction); // moved here already: the source removes nothing
            drop->accept();
        }
        return true;
    }
    default: return false;
    }
}
