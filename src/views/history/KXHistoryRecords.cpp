/*
 * Copies and releases the records kept in the view histories. Copying a filling copies its list
 * state, its selection and its whole undo queue, and THistory::Assign in turn copies each queued
 * record through the play-list record's copy constructor. Absent parts stay absent in the copy.
 */
#include "views/history/KXHistoryRecords.h"

namespace {

TCustomDBPlayList* CopyPlayList(const TPlayListHistoryData& source)
{
    // A linked list is shared: the copy takes over IsLink as well, so neither destructor deletes
    // it.
    if (source.IsLink || !source.PlayList)
        return source.PlayList;
    const TCustomDBPlayList& list = *source.PlayList;
    return new TCustomDBPlayList(list.ParentDatadaBase(), idumSetToNull, list.Owner(), list.List);
}

std::unique_ptr<TKXDBUndoList> CopyUndo(const TKXDBUndoList* source)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<TKXDBUndoList>(source->Parent());
    copy->Assign(*source);
    return copy;
}

} // namespace

// CopyPlayList looks at the source's IsLink because PlayList is declared, and so initialised,
// before this record's own IsLink.
TPlayListHistoryData::TPlayListHistoryData(const TPlayListHistoryData& source)
    : PlayList(CopyPlayList(source)),
      SelectedIdxs(source.SelectedIdxs),
      Focused(source.Focused),
      Top(source.Top),
      Sorted(source.Sorted),
      SortDirection(source.SortDirection),
      SortField(source.SortField),
      SortColumn(source.SortColumn),
      HidedSort(source.HidedSort),
      Action(source.Action),
      Title(source.Title),
      ImageIndex(source.ImageIndex),
      OldImageindex(source.OldImageindex),
      ItemType(source.ItemType),
      TemporalyKeepPlayList(source.TemporalyKeepPlayList),
      OldItemType(source.OldItemType),
      OldTitle(source.OldTitle),
      IsLink(source.IsLink),
      _FocusedColumn(source._FocusedColumn),
      SelectedColumns(source.SelectedColumns),
      DBDataUndo(CopyUndo(source.DBDataUndo.get()))
{
}

TPlayListHistoryData::~TPlayListHistoryData()
{
    // Anyone changing IsLink on a live record also changes who must delete PlayList.
    if (!IsLink)
        delete PlayList;
}

TListFillHistoryData::TListFillHistoryData(const TListFillHistoryData& source)
    : ListData(source.ListData ? std::make_unique<TPlayListHistoryData>(*source.ListData) : nullptr),
      TreePath(source.TreePath),
      TreeKXIndex(source.TreeKXIndex),
      SampleMode(source.SampleMode)
{
    if (source.Selected)
        Selected = std::make_unique<TDBIDList>(source.Selected->ParentDatadaBase(), source.Selected->AutoUpdateMode(),
                                               source.Selected->List);
    if (source.UndoList) {
        UndoList = std::make_unique<TPlayListHistory>();
        // Assign also brings over the bound and the current position, so undo continues from the
        // same step.
        UndoList->Assign(source.UndoList.get());
    }
}

TListFillHistoryData::~TListFillHistoryData() = default;
