// The state of TKXList: its settings in the registry, its complete state in a state record and
// back, and its undo history of edits.
//
// Registry values under the caller's key (HKEY_CURRENT_USER):
//   "Columns"            binary: per column in display order Field (int32 LE), Width (int32 LE)
//   "ColumnsToFiltrate"  binary: the shared filter fields, one byte per field code
//   "FilterMode"         integer 2..7      "FilterCaseSens"  integer 0/1
//   "Sorted"             integer 0/1       "SortDirection"   integer 1 or -1
//   "SortField"          integer, the field code without its flag bit
//   "SortColumn"         integer, the header's sort column
#include "views/list/KXList.h"

#include "catalogue/KXDBUndoList.h"
#include "catalogue/KXDataBase.h"
#include "platform/Registry.h"
#include "util/BroxStreamUtils.h"
#include "views/list/KXListFilter.h"
#include "views/models/KXListModel.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {

QByteArray EncodeColumns(const TKXListColumns& columns)
{
    QByteArray bytes;
    for (const TKXListColumn& column : columns) {
        // Each column takes eight bytes, low byte first whatever the machine's byte order. A width
        // of 300 (0x12C) is stored as 2C 01 00 00.
        for (int32_t value : {column.Field, column.Width})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.append(char(uint32_t(value) >> shift));
    }
    return bytes;
}

int32_t Int32At(const QByteArray& bytes, qsizetype at)
{
    uint32_t value = 0;
    // The cast through uint8_t stops a negative char from spreading its sign: byte FF must add 255
    // and not fill the higher bytes with ones.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return int32_t(value);
}

TKXListColumns DecodeColumns(const QByteArray& bytes)
{
    TKXListColumns columns;
    // A trailing part shorter than eight bytes is ignored, so 20 bytes give two columns and
    // Int32At stays within the array.
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8)
        columns.push_back({Int32At(bytes, at), Int32At(bytes, at + 4)});
    return columns;
}

const TFieldSet LoadDefaultFilterFields = {fkxTitle, fkxArtist, fkxAlbum, fkxFilePath};

} // namespace

// --- the registry ---

bool TKXList::SaveState(const QString& regKey)
{
    TRegistry reg;
    if (!reg.OpenKey(regKey + QLatin1Char('\\'), true))
        return false;
    reg.WriteBinaryData(QStringLiteral("Columns"), EncodeColumns(GetUpdatedFiledSet()));
    const TListFilterSetting& filter = ListFilterSetting();
    QByteArray fields;
    for (TFields field : filter.Fields)
        fields.append(char(field));
    reg.WriteBinaryData(QStringLiteral("ColumnsToFiltrate"), fields);
    reg.WriteInteger(QStringLiteral("FilterMode"), filter.Mode);
    reg.WriteBool(QStringLiteral("FilterCaseSens"), filter.CaseSens);
    reg.WriteBool(QStringLiteral("Sorted"), FSorted);
    reg.WriteInteger(QStringLiteral("SortDirection"), FSortDirection);
    // "No field" is written as -1, which LoadState turns back into fkxNull.
    reg.WriteInteger(QStringLiteral("SortField"), FSortField == fkxNull ? -1 : int(StripFieldFlag(FSortField)));
    // With no header sort column at the moment, the last one remembered in FSortColumn is stored.
    reg.WriteInteger(QStringLiteral("SortColumn"), FHeaderSortColumn >= 0 ? FHeaderSortColumn : FSortColumn);
    return true;
}

bool TKXList::LoadState(const QString& regKey)
{
    TRegistry reg;
    int sortColumn = 0;
    bool stored = false;
    if (reg.KeyExists(regKey) && reg.OpenKey(regKey, false)) {
        stored = true;
        if (reg.ValueExists(QStringLiteral("Columns"))) {
            SetColumnSet(DecodeColumns(reg.ReadBinaryData(QStringLiteral("Columns"))));
            // An empty or cut-off value may decode to no columns at all; the default set then
            // keeps the list from having none.
            if (FColSet.empty())
                SetColumnSet(GetDefaultColumnSet());
        }
        TListFilterSetting& filter = ListFilterSetting();
        filter.Fields.clear();
        // Read through uint8_t, so codes from 128 up do not turn negative where char is signed.
        for (char code : reg.ReadBinaryData(QStringLiteral("ColumnsToFiltrate")))
            filter.Fields.push_back(TFields(uint8_t(code)));
        filter.Mode = uint8_t(reg.ReadInteger(QStringLiteral("FilterMode")));
        filter.CaseSens = reg.ReadBool(QStringLiteral("FilterCaseSens"));
        FSorted = reg.ReadBool(QStringLiteral("Sorted"));
        FSortDirection = reg.ReadInteger(QStringLiteral("SortDirection"));
        FHeaderSortOrder = Qt::AscendingOrder;
        const int32_t field = reg.ReadInteger(QStringLiteral("SortField"));
        // A code outside the known range would not name a field, so it falls back to fkxNull like
        // the stored -1.
        FSortField = field < 0 || field >= fkxNull ? fkxNull : TFields(field);
        sortColumn = reg.ReadInteger(QStringLiteral("SortColumn"));
    } else {
        SetColumnSet(GetDefaultColumnSet());
        SetFilterMode(fmoContains);
        SetFilterCaseSens(false);
        ListFilterSetting().Fields = LoadDefaultFilterFields;
        FSorted = false;
        FSortDirection = 1;
        FHeaderSortOrder = Qt::AscendingOrder;
        FSortField = fkxArtist;
    }
    const bool descending = FSortDirection == -1;
    if (!ColumnTemplate(sortColumn).isEmpty()) {
        // The sort is replayed as a click on the header. The order was set to ascending above, and
        // for a descending sort the column is also made the current sort column before HeaderClick
        // runs, so both must be in place by then.
        if (descending)
            FHeaderSortColumn = sortColumn;
        HeaderClick(sortColumn);
    } else {
        // A column without a template cannot be clicked, so the list is sorted directly in the
        // stored direction.
        Sort(descending);
    }
    return stored;
}

// --- state records ---

void TKXList::SaveCurStateTo(TPlayListHistoryData& data, bool atributeOnly, bool linkPlayList)
{
    CompleteFilter(); // the state holds the selection of every row
    const QModelIndex top = indexAt(QPoint(1, 1));
    // Focus and top are kept as entry numbers and not as view rows, so they still point to the
    // same records under another filter; -1 means none.
    data.Focused = currentIndex().isValid() ? FModel->EntryOfRow(currentIndex().row()) : -1;
    data.Top = top.isValid() ? FModel->EntryOfRow(top.row()) : -1;
    data.Sorted = FSorted;
    data.SortDirection = FHeaderSortOrder == Qt::DescendingOrder ? -1 : 1;
    data.ItemType = FItemType;
    data.OldItemType = FOldItemType;
    data.Title = FTitle;
    data.OldTitle = FOldTitle;
    data.ImageIndex = FImageIndex;
    data.OldImageindex = FOldImageIndex;
    data.TemporalyKeepPlayList = FTemporalyKeepPlayList;
    data.SortField = FSortField;
    data.SortColumn = FHeaderSortColumn;
    data.HidedSort = !FSortGlyphShown;
    data._FocusedColumn = currentIndex().isValid() ? currentIndex().column() : 0;
    data.SelectedColumns = FSelectedColumns;
    // The record owns its play list unless IsLink is set. The old list must go before IsLink is
    // overwritten, or a linked list could be deleted or an owned one lost.
    if (!data.IsLink)
        delete data.PlayList;
    data.PlayList = nullptr;
    data.IsLink = false;
    if (!atributeOnly && FDataSet && FDataBase) {
        // A link is made just for a real play list and when the caller asks for it; otherwise the
        // record gets its own copy of the items, which later edits of the list do not touch.
        data.IsLink = linkPlayList && FItemType == kxlkPlayList && FData;
        data.PlayList = data.IsLink ? FData : new TCustomDBPlayList(FDataBase, idumSetToNull, nullptr, FModel->Items());
        data.SelectedIdxs = SelectedIndexs();
    }
    DoItemChanged();
}

void TKXList::RestoreStateFrom(TPlayListHistoryData& data, bool atributeOnly)
{
    // Painting stays off until the rows, selection and sort state agree again.
    setUpdatesEnabled(false);
    int topEntry = -1;
    if (data.PlayList) {
        // Records deleted since the state was stored left nil entries: they go, and the stored
        // indexes follow the records they pointed to.
        const TDBFieldIDList& stored = data.PlayList->List;
        // Maps old entry numbers to those after packing. A stored list A, nil, B, nil, C gives 0,
        // -1, 1, -1, 2, so a selection of 1, 2, 4 becomes 1, 2.
        std::vector<int32_t> newIndex(stored.size(), -1);
        int32_t kept = 0;
        for (size_t i = 0; i < stored.size(); ++i)
            if (stored[i])
                newIndex[i] = kept++;
        // An index outside the stored list gives -1, the same as a deleted record.
        auto renumber = [&](int32_t index) {
            return index >= 0 && size_t(index) < stored.size() ? newIndex[size_t(index)] : -1;
        };
        TBaseList selection;
        for (int32_t index : data.SelectedIdxs)
            if (renumber(index) >= 0)
                selection.push_back(renumber(index));
        data.SelectedIdxs = selection;
        data.Focused = renumber(data.Focused);
        int32_t top = data.Top;
        // In the list above, an old top of 1 moves on to B at 2 and becomes 1. If no record
        // remains, top reaches the list's size and renumber returns -1.
        while (top >= 0 && size_t(top) < stored.size() && !stored[size_t(top)])
            ++top; // the first remaining record from the old top on
        data.Top = renumber(top);
    }
    clearSelection();
    if (!atributeOnly) {
        // The background fill is stopped before the rows it works on are replaced.
        KillFillThread(false);
        TDBFieldIDList rows = data.PlayList ? data.PlayList->List : TDBFieldIDList{};
        // The packing is done on a copy, and its order has to match the numbers computed above.
        IDListPack(rows);
        RefillItems(rows);
        // FItemType and FData still describe the list as it was before the restore, which is why
        // this stands ahead of the assignments below. A play list on show gets the restored rows
        // too, so an undo changes the play list itself and not just its view. A linked record
        // needs no such copy.
        if (!data.IsLink && FItemType == kxlkPlayList && FData && !IDListEqual(FData->List, FModel->Items()))
            FData->SetItems(FModel->Items());
        clearSelection();
        SetSelectionByIdx(data.SelectedIdxs);
        const int focusRow = FModel->RowOfEntry(data.Focused);
        // NoUpdate moves the focus without disturbing the selection restored just before. A
        // focused entry that has no row leaves the focus alone.
        if (focusRow >= 0)
            selectionModel()->setCurrentIndex(FModel->index(focusRow, 0), QItemSelectionModel::NoUpdate);
        topEntry = data.Top;
    }
    FItemType = data.ItemType;
    FOldItemType = data.OldItemType;
    FOldTitle = data.OldTitle;
    FImageIndex = data.ImageIndex;
    FOldImageIndex = data.OldImageindex;
    FTitle = data.Title;
    FTemporalyKeepPlayList = data.TemporalyKeepPlayList;
    // Any stored value is reduced to -1 or 1, the two directions the list works with.
    FSortDirection = data.SortDirection < 0 ? -1 : 1;
    FSortField = data.SortField;
    FHeaderSortColumn = data.SortColumn;
    if (data.SortColumn >= 0)
        FSortColumn = data.SortColumn;
    // No sort field means that the order comes from a column as a whole.
    FComplexColumnSort = FSortField == fkxNull;
    FSorted = data.Sorted;
    FHeaderSortOrder = FSortDirection < 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The row was focused in column 0 above; this step moves the focus sideways and needs a valid
    // current index for it.
    if (data._FocusedColumn >= 0 && data._FocusedColumn < header()->count() && currentIndex().isValid())
        selectionModel()->setCurrentIndex(currentIndex().siblingAtColumn(data._FocusedColumn),
                                          QItemSelectionModel::NoUpdate);
    // A different size means that the set of columns has changed since, so the stored flags no
    // longer match and the present ones stay.
    if (data.SelectedColumns.size() == FSelectedColumns.size())
        FSelectedColumns = data.SelectedColumns;
    if (data.HidedSort)
        HideSort();
    else
        ShowSort();
    if (!atributeOnly)
        DoChange(QModelIndex());
    DoItemChanged();
    setUpdatesEnabled(true);
    // Scrolling comes last, when the view is updating again. With atributeOnly, topEntry is still
    // -1.
    const int topRow = FModel->RowOfEntry(topEntry);
    if (topRow >= 0)
        scrollTo(FModel->index(topRow, 0), QAbstractItemView::PositionAtTop);
}

// --- the undo history ---

void TKXList::AddCurStateToUndo(const QString& undoAction, std::unique_ptr<TKXDBUndoList> dbDataUndo)
{
    // Call this before the edit: the current record takes the state as it is now, and Add then
    // moves the history on.
    TPlayListHistoryData* current = FPlayListUndo.CurItem();
    SaveCurStateTo(*current, false, false);
    current->Action = undoAction;
    // An empty value list is stored as null, so that stepping through the history skips the field
    // values altogether.
    current->DBDataUndo = dbDataUndo && dbDataUndo->Count() > 0 ? std::move(dbDataUndo) : nullptr;
    FPlayListUndo.Add();
}

void TKXList::AddUndoStep(const QString& action)
{
    AddCurStateToUndo(action);
}

void TKXList::AddUndoStep(const QString& action, const TFieldSet& fields, const TDBFieldIDList& items)
{
    std::unique_ptr<TKXDBUndoList> values;
    if (FDataBase) {
        values = std::make_unique<TKXDBUndoList>(*FDataBase);
        // One value is kept per item and field, so three items with two fields give six. They are
        // read now, before the caller changes them.
        for (TDBFieldID item : items)
            for (TFields field : fields)
                values->AddCurValueOf(field, item);
    }
    AddCurStateToUndo(action, std::move(values));
}

void TKXList::UndoPlayListChange()
{
    if (FPlayListUndo.CanGoPrev())
        StepPlayListHistory(false);
}

void TKXList::RedoPlayListChange()
{
    if (FPlayListUndo.CanGoNext())
        StepPlayListHistory(true);
}

void TKXList::StepPlayListHistory(bool forward)
{
    // The state on show replaces the current record, so that the opposite step comes back to
    // it; it carries the present values of the fields the step puts back.
    auto now = std::make_unique<TPlayListHistoryData>();
    SaveCurStateTo(*now, false, false);
    // The plain pointer is taken before the move; from the next statement on the history owns the
    // record, and the pointer is used to fill in its values.
    TPlayListHistoryData* opposite = now.get();
    FPlayListUndo.SetCurItem(std::move(now));
    forward ? FPlayListUndo.GoNext() : FPlayListUndo.GoPrev();
    // Read after the move through the history, so this is the record to restore and not the one
    // just stored.
    TPlayListHistoryData* step = FPlayListUndo.CurItem();
    if (step->DBDataUndo) {
        opposite->DBDataUndo = std::make_unique<TKXDBUndoList>(*FDataBase);
        // Takes over which values the step covers, with their present contents. It has to run
        // before UpdateParent writes the old values back, or the opposite step would have nothing
        // different to restore.
        opposite->DBDataUndo->AssignAndUpdateVal(*step->DBDataUndo);
    }
    RestoreStateFrom(*step, false);
    if (step->DBDataUndo)
        step->DBDataUndo->UpdateParent();
}

bool TKXList::UndoStep()
{
    // The result tells the caller whether there was a step to take back.
    if (!CanUndoPlayListChange())
        return false;
    UndoPlayListChange();
    return true;
}
