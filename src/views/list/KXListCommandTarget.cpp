// TKXList as the target of menu and toolbar commands: IKXControlWithDBItems and the
// selecting and filling by saved filter and by user flag.
#include "views/list/KXList.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXFieldCompare.h"
#include "views/document/KXDataSet.h"
#include "views/list/VTHighLightOptions.h"
#include "views/models/KXListModel.h"

#include <QScrollBar>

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
    CompleteFilter(); // the rows walked are every row of the filter text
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
    CompleteFilter();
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

TKXList* TKXList::MakeClone(QWidget* parent)
{
    CompleteFilter(); // the clone starts from every row of the filter text
    auto* clone = new TKXList(FDataSet, parent);
    clone->SetColumnSet(ColumnSet());
    clone->SetWorkMode(FWorkMode);
    clone->FData = FData;
    clone->FItemType = FItemType;
    clone->FOldItemType = FOldItemType;
    clone->FTitle = FTitle;
    clone->FOldTitle = FOldTitle;
    clone->FImageIndex = FImageIndex;
    clone->FOldImageIndex = FOldImageIndex;
    clone->FGroupHlType = FGroupHlType;
    clone->FHighLightGroupColor = FHighLightGroupColor;
    clone->FNPHighLightColor = FNPHighLightColor;
    clone->FFilter = FFilter;
    clone->FOldFilter = FOldFilter;
    clone->FSortDirection = FSortDirection;
    clone->FSortField = FSortField;
    clone->FSortColumn = FSortColumn;
    clone->FHeaderSortColumn = FHeaderSortColumn;
    clone->FHeaderSortOrder = FHeaderSortOrder;
    clone->FComplexColumnSort = FComplexColumnSort;
    clone->FSorted = FSorted;
    clone->FPlayListUndo.Assign(&FPlayListUndo);
    clone->FFromTree = FFromTree;
    clone->FNPIdxBuf = FNPIdxBuf;
    clone->FSelectedColumns = FSelectedColumns;
    clone->IsInternalFocusedChange = IsInternalFocusedChange;
    clone->FHotState.HotRateValue = FHotState.HotRateValue;
    clone->FKeepPlaylist = FKeepPlaylist;
    clone->FTemporalyKeepPlayList = FTemporalyKeepPlayList;
    clone->FNoSortItems = FNoSortItems;
    clone->FAutoScrollToNowPlayning = FAutoScrollToNowPlayning;
    clone->FGroupField = FGroupField;
    clone->InternalSerchRedirect = InternalSerchRedirect;
    clone->HeaderPopUp = HeaderPopUp;
    // The owner's links: events, and the player the window hooked up.
    clone->OnItemChanged = OnItemChanged;
    clone->OnBeforeFill = OnBeforeFill;
    clone->NowPlayingIndex = NowPlayingIndex;
    clone->PlayerPlayList = PlayerPlayList;
    clone->PlayerPlay = PlayerPlay;
    clone->PlayerStop = PlayerStop;
    clone->CanUsePlayer = CanUsePlayer;
    clone->PlayPlayerIndex = PlayPlayerIndex;
    clone->PlayPlayList = PlayPlayList;
    clone->PlayItems = PlayItems;
    clone->SeekBack = SeekBack;
    clone->SeekForward = SeekForward;
    clone->AskForDisc = AskForDisc;
    // The fill history stays with this list: a history follows the one list it is attached to.
    if (const TVTHighLightOptions* from = HighLightOptions()) {
        TVTHighLightOptions* to = clone->HighLightOptions();
        to->SetHighLightText(from->HighLightText());
        to->SetCaseSens(from->CaseSens());
        to->SetFirstOnly(from->FirstOnly());
        to->SetSelectionOnly(from->SelectionOnly());
        to->SetNeedHighLight(from->NeedHighLight());
    }

    clone->FModel->CopyRowsFrom(*FModel);
    clone->ShowSortIndicator(FSortGlyphShown);
    if (GroupMarksPending())
        clone->UpdateGroupMarks();
    clone->SetSelectionByIdx(SelectedIndexs());
    if (currentIndex().isValid())
        clone->selectionModel()->setCurrentIndex(clone->FModel->index(currentIndex().row(), currentIndex().column()),
                                                 QItemSelectionModel::NoUpdate);
    clone->resize(size());
    if (parent && parent->isVisible())
        clone->show(); // a child of a shown window shows at once, as the copy of a shown list
    clone->DoItemChanged();
    clone->executeDelayedItemsLayout();
    clone->updateGeometries();
    clone->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    clone->verticalScrollBar()->setValue(verticalScrollBar()->value());
    return clone;
}
