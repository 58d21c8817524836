// TKXList as the target of menu and toolbar commands: IKXControlWithDBItems and the
// selecting and filling by saved filter and by user flag.
#include "views/list/KXList.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXFieldCompare.h"
#include "views/document/KXDataSet.h"
#include "views/models/KXListModel.h"

TDBFieldIDList TKXList::GetSelectedItems() const
{
    return SelectedItems();
}

TDBFieldIDList TKXList::AllStoredItems() const
{
    return FModel->Items();
}

// The clipboard commands are the list's own row edits (KXListEditing.cpp).

bool TKXList::cbCanUndo() const
{
    return CanUndoPlayListChange();
}

bool TKXList::cbCanRedo() const
{
    return CanRedoPlayListChange();
}

void TKXList::cbUndo()
{
    UndoPlayListChange();
}

void TKXList::cbRedo()
{
    RedoPlayListChange();
}

std::vector<TCustomDBPlayList*> TKXList::SelectedPlayLists() const
{
    if (FItemType == kxlkPlayList && FData)
        return {FData};
    return {};
}

namespace {

// The first filter whose name equals name ignoring case, of every alphabet: users name their
// filters in Cyrillic, which the filter list's own look-up folds only for A to Z.
TKXFilter* FilterNamed(const TFilterList& filters, const QString& name)
{
    for (int i = 0; i < filters.Count(); ++i)
        if (UpperCasedEqual(filters.GetFilter(i)->FilterName(), name))
            return filters.GetFilter(i);
    return nullptr;
}

} // namespace

// Prepares the named filter of the document and calls passed for every visible row, in row
// order, whose record passes it; false when the document holds no such filter.
bool TKXList::ForFilteredRows(const QString& filterName, const std::function<void(int row, TDBFieldID item)>& passed)
{
    TFilterList* filters = FDataSet ? FDataSet->FilterList() : nullptr;
    TKXFilter* filter = filters ? FilterNamed(*filters, filterName) : nullptr;
    if (!filter || !FDataBase)
        return false;
    filter->Refresh();
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const TDBFieldID item = FModel->RowItem(row);
        if (item && filter->Calculate(*FDataBase, item))
            passed(row, item);
    }
    return true;
}

bool TKXList::Filtrate(const QString& filterName)
{
    TDBFieldIDList found;
    if (!ForFilteredRows(filterName, [&found](int, TDBFieldID item) { found.push_back(item); }) || found.empty())
        return false;
    TKXList* target = InternalSerchRedirect ? InternalSerchRedirect : this;
    target->SetItems(found, kxlkFound, nullptr, QStringLiteral("Фильтр \"%1\"").arg(filterName), false, 104);
    return true;
}

namespace {

// Selects the rows that pass; at the first one the old selection goes and it takes the focus.
class TRowSelector
{
public:
    explicit TRowSelector(TKXList& list) : FList(list) {}
    void Pass(int row)
    {
        const QModelIndex index = FList.Model().index(row, 0);
        if (!FAny) {
            FAny = true;
            FList.clearSelection();
            FList.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            if (FList.ViewType() == tvtList)
                FList.scrollTo(index);
        }
        FList.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool Any() const { return FAny; }

private:
    TKXList& FList;
    bool FAny = false;
};

} // namespace

bool TKXList::SelForFilter(const QString& filterName)
{
    TRowSelector selector(*this);
    if (!ForFilteredRows(filterName, [&selector](int row, TDBFieldID) { selector.Pass(row); }))
        return false;
    return selector.Any();
}

bool TKXList::SelForUserFlag()
{
    TRowSelector selector(*this);
    if (!FDataBase)
        return false;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const TDBFieldID item = FModel->RowItem(row);
        if (item && FDataBase->UserFlag(item))
            selector.Pass(row);
    }
    return selector.Any();
}
