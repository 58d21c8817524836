#pragma once
// TDualVlistHelper: the behaviour of a pair of lists in which the user chooses and orders
// items, the available items and the chosen ones: buttons to add, remove and move up or down,
// and drag and drop between and within the lists. The helper does not own the lists; the
// dialog creates it after them, binds its buttons to the handlers and keeps it while the lists
// live. Items move with their data. Main thread only.

#include <QObject>
#include <QPoint>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Where dropped items go in the target list: before the item under the pointer when dropped in
// its upper half, after it when dropped on its lower half, at the end when no item is there.
enum class TDropPlace { BeforeItem, AfterItem, AtEnd };

class TDualVlistHelper : public QObject
{
public:
    TDualVlistHelper(QTreeWidget* allowList, QTreeWidget* visibleList);

    bool DataIsChanged() const { return FDataIsChanged; }
    // Calls OnDataChange on every write, whatever the value.
    void SetDataIsChanged(bool changed);

    void AddToVisButtonClick();
    void RemoveFromVisButtonClick();
    void MoveUpBtnClick();
    void MoveDownBtnClick();

    // The drag rules: the available list takes only the chosen list's items; the chosen list
    // takes the available list's items, and its own when not dropped on one of them.
    bool CanDrop(QTreeWidget* source, QTreeWidget* target, const QPoint& viewportPos) const;
    // Moves the source's selected items, in selection order, to the drop place.
    void Drop(QTreeWidget* source, QTreeWidget* target, const QPoint& viewportPos);
    static TDropPlace DropPlaceAt(QTreeWidget* target, const QPoint& viewportPos);

    std::function<void(TDualVlistHelper* sender)> OnDataChange;
    // The lists' own change events: called with the item concerned (or none).
    std::function<void(QTreeWidgetItem* item)> OnAllowListChange;
    std::function<void(QTreeWidgetItem* item)> OnVisibleListChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareList(QTreeWidget* list);
    QTreeWidget* ListOfViewport(QObject* watched) const;
    static void MoveSelected(QTreeWidget* source, QTreeWidget* target, int targetRow);
    void MoveCurrentBy(int step);
    void AllowListChanged(QTreeWidgetItem* item);
    static QTreeWidgetItem* FirstSelected(QTreeWidget* list);

    QTreeWidget* FAllowList;
    QTreeWidget* FVisibleList;
    bool FDataIsChanged = false;
};
