/*
 * Converts page tabs to records, and the records to a binary stream and back. TabRecordOf captures
 * a list, Write stores the records, Read rebuilds them and ApplyTabRecord puts one into a list.
 * The stream has a signature, version, tab count and active tab, followed by the records. Fields
 * carry no tags, so WriteRecord and ReadRecord must keep the same order and sizes, and a new field
 * needs a version check like the one for ViewType.
 */
#include "mainwindow/KXTabsState.h"

#include "catalogue/KXDataBase.h"
#include "items/KXStreamFields.h"
#include "util/KXError.h"
#include "views/list/KXList.h"
#include "views/list/KXListHistory.h"

#include <QIODevice>

const QByteArray TKXTabState::Signature = QByteArrayLiteral("KXTabSetData_v2");

namespace {

constexpr uint8_t SampleModeFlag = 1;
constexpr uint8_t LockedFlags = 3;

const QString DamagedText = QStringLiteral("Повреждено состояние закладок");

// A count of things of unitSize bytes each that must all still be in the stream.
int32_t ReadCount(TKXStreamReader& in, int unitSize)
{
    const int32_t count = in.Int32();
    in.Expect(count, unitSize);
    return count;
}

void WriteRecord(QIODevice& stream, const TKXTabRecord& record, const TKXDataBase* dataBase)
{
    TKXStreamWriter out(stream, QStringLiteral("Ошибка записи состояния закладок"));
    // A record must have its ListData by the time it is written.
    const TPlayListHistoryData& state = *record.Fill.ListData;
    const TDBPlayLists* lists = dataBase ? dataBase->PlayLists() : nullptr;
    // A play list of the catalogue is stored as its index alone; -1 announces a full play list
    // right behind it.
    const int32_t index = lists && state.PlayList ? lists->IndexOf(state.PlayList) : -1;
    out.Int32(index);
    if (index < 0) {
        // A newly made list stands in when the tab has no play list, so the reader finds a body
        // after -1 in that case too.
        TCustomDBPlayList none(const_cast<TKXDataBase*>(dataBase), idumDelete, nullptr);
        (state.PlayList ? *state.PlayList : none).WriteToStream(stream, QString());
    }
    // Counted in bytes, not entries: three selected rows store 12.
    out.Int32(int32_t(state.SelectedIdxs.size() * 4));
    for (int32_t entry : state.SelectedIdxs)
        out.Int32(entry);
    out.Int32(state.Focused);
    out.Int32(state.Top);
    out.Byte(state.Sorted);
    out.Int32(state.SortDirection);
    out.Byte(uint8_t(state.SortField));
    out.Int32(state.SortColumn);
    out.Byte(state.HidedSort);
    out.String(state.Action);
    out.String(state.Title);
    out.Int32(state.ImageIndex);
    out.Int32(state.OldImageindex);
    out.Byte(state.ItemType);
    out.Byte(state.TemporalyKeepPlayList);
    out.Byte(state.OldItemType);
    out.String(state.OldTitle);
    out.Byte(state.IsLink);
    out.Int32(state._FocusedColumn);
    out.Int32(int32_t(state.SelectedColumns.size()));
    for (bool selected : state.SelectedColumns)
        out.Byte(selected);
    // Eight bytes a column, field and width: two columns store 16.
    out.Int32(int32_t(record.Columns.size() * 8));
    for (const TKXListColumn& column : record.Columns) {
        out.Int32(column.Field);
        out.Int32(column.Width);
    }
    out.String(record.Fill.TreePath);
    out.Int32(record.Fill.TreeKXIndex);
    uint8_t flags = record.Fill.SampleMode ? SampleModeFlag : 0;
    if (record.Locked)
        flags |= LockedFlags;
    out.Byte(flags);
    // An unset view type or group field is written as tvtList or fkxNull and therefore reads back
    // as set.
    out.Byte(record.ViewType.value_or(tvtList));
    out.Byte(record.GroupField.value_or(fkxNull));
}

std::unique_ptr<TKXTabRecord> ReadRecord(QIODevice& stream, TKXStreamReader& in, int32_t version, TKXDataBase& dataBase,
                                         const TKXTabState::TTakePlayerList& takePlayerList)
{
    auto record = std::make_unique<TKXTabRecord>();
    record->Fill.ListData = std::make_unique<TPlayListHistoryData>();
    TPlayListHistoryData& state = *record->Fill.ListData;
    TDBPlayLists* lists = dataBase.PlayLists();
    const int32_t index = in.Int32();
    // Holds the list read from the stream until the link flag, stored much later, decides its
    // owner; an exception in between frees it.
    std::unique_ptr<TCustomDBPlayList> own;
    if (lists && index >= 0 && index < lists->Count()) {
        state.PlayList = lists->GetItem(index);
        state.IsLink = true; // never owned by the record
    } else {
        own = std::make_unique<TCustomDBPlayList>(&dataBase, idumDelete, nullptr);
        own->ReadFromStream(stream, QString());
    }
    const int32_t selected = ReadCount(in, 1);
    if (selected % 4 != 0)
        in.Damaged();
    for (int32_t i = 0; i < selected / 4; ++i)
        state.SelectedIdxs.push_back(in.Int32());
    state.Focused = in.Int32();
    state.Top = in.Int32();
    state.Sorted = in.Byte() != 0;
    state.SortDirection = in.Int32();
    const uint8_t sortField = in.Byte();
    // A number beyond the known fields falls back to fkxNull.
    state.SortField = sortField <= fkxNull ? TFields(sortField) : fkxNull;
    state.SortColumn = in.Int32();
    state.HidedSort = in.Byte() != 0;
    state.Action = in.String();
    state.Title = in.String();
    state.ImageIndex = in.Int32();
    state.OldImageindex = in.Int32();
    state.ItemType = in.Byte();
    state.TemporalyKeepPlayList = in.Byte() != 0;
    state.OldItemType = in.Byte();
    state.OldTitle = in.String();
    // Kept apart from state.IsLink, which is recomputed at the end from where the play list was
    // found.
    const bool storedLink = in.Byte() != 0;

    bool isPlayerList = false;
    if (own) {
        // A stored link to a list outside the catalogue is offered to takePlayerList. If that
        // returns a list, the copy in own is freed when this function ends, so the callback must
        // not keep a reference to it.
        TCustomDBPlayList* player = storedLink && takePlayerList ? takePlayerList(*own) : nullptr;
        if (player) {
            state.PlayList = player;
            isPlayerList = true;
        } else {
            // Ownership passes from own to the record's state.
            state.PlayList = own.release();
            state.IsLink = false;
        }
    }

    state._FocusedColumn = in.Int32();
    const int32_t columnsSelected = ReadCount(in, 1);
    for (int32_t i = 0; i < columnsSelected; ++i)
        state.SelectedColumns.push_back(in.Byte() != 0);
    const int32_t columnBytes = ReadCount(in, 1);
    if (columnBytes % 8 != 0)
        in.Damaged();
    for (int32_t i = 0; i < columnBytes / 8; ++i) {
        const int32_t field = in.Int32();
        record->Columns.push_back({field, in.Int32()});
    }
    record->Fill.TreePath = in.String();
    record->Fill.TreeKXIndex = in.Int32();
    const uint8_t flags = in.Byte();
    record->Fill.SampleMode = (flags & SampleModeFlag) != 0;
    // Locked needs both bits: a flags byte of 1 gives sample mode alone, 3 gives locked too.
    record->Locked = (flags & LockedFlags) == LockedFlags;
    // Version 1 streams lack these two bytes; the values stay unset and ApplyTabRecord then leaves
    // the list's own settings alone.
    if (version > 1) {
        record->ViewType = in.Byte();
        record->GroupField = in.Byte();
    }

    // Fill.UndoList and Fill.Selected are not in the stream, so the record starts with new ones.
    record->Fill.UndoList = std::make_unique<TPlayListHistory>();
    record->Fill.UndoList->MaxCount = TKXList::UndoSteps;
    record->Fill.Selected = std::make_unique<TDBIDList>(&dataBase, idumDelete, TDBFieldIDList{});

    // A catalogue play list edited without its link, or a play list the catalogue no longer
    // has, comes back as an edited list.
    const bool inCatalogue = lists && state.PlayList && lists->IndexOf(state.PlayList) >= 0;
    if (inCatalogue && !storedLink)
        state.ItemType = kxlkEdited;
    if (state.ItemType == kxlkPlayList && !inCatalogue && !isPlayerList)
        state.ItemType = kxlkEdited;
    // The player's list is the player's: a link, never the record's own.
    state.IsLink = inCatalogue || isPlayerList;
    return record;
}

} // namespace

void TKXTabState::Write(QIODevice& stream, const TKXDataBase* dataBase) const
{
    TKXStreamWriter out(stream, QStringLiteral("Ошибка записи состояния закладок"));
    out.Bytes(Signature);
    out.Int32(Version);
    out.Int32(int32_t(Tabs.size()));
    out.Int32(ActiveTab);
    for (const auto& record : Tabs)
        WriteRecord(stream, *record, dataBase);
}

bool TKXTabState::Read(QIODevice& stream, TKXDataBase* dataBase, const TTakePlayerList& takePlayerList)
{
    const qint64 start = stream.pos();
    // Foreign data is left for others to read: the position is restored, which needs a seekable
    // stream, and Present and Tabs keep their values.
    if (stream.read(Signature.size()) != Signature) {
        stream.seek(start);
        return false;
    }
    // Set before parsing, so after ETabStateDamaged Present is true and Tabs holds the records
    // read up to the damage.
    Present = true;
    Tabs.clear();
    try {
        TKXStreamReader in(stream, DamagedText);
        const int32_t version = in.Int32();
        // Records vary in length, so the count is checked at one byte each, a lower bound that
        // still stops absurd counts.
        const int32_t count = ReadCount(in, 1);
        ActiveTab = in.Int32();
        if (count > 0 && !dataBase)
            in.Damaged(); // records name the catalogue's items
        for (int32_t i = 0; i < count; ++i)
            Tabs.push_back(ReadRecord(stream, in, version, *dataBase, takePlayerList));
    } catch (const EKXError&) {
        throw ETabStateDamaged();
    }
    return true;
}

std::unique_ptr<TKXTabRecord> TabRecordOf(TKXList& list, bool locked)
{
    auto record = std::make_unique<TKXTabRecord>();
    SaveListFillData(list, &record->Fill, true);
    TPlayListHistoryData& state = *record->Fill.ListData;
    if (list.IsActivePlaylist()) {
        // Shown again as what the tab was before it took the player's list.
        state.Title = state.OldTitle;
        state.ImageIndex = state.OldImageindex;
        state.ItemType = state.OldItemType;
        const TDBPlayLists* lists = list.DataBase() ? list.DataBase()->PlayLists() : nullptr;
        // The saved flag described the player's list, so it is worked out anew: a link only if the
        // catalogue has the play list.
        state.IsLink = lists && state.PlayList && lists->IndexOf(state.PlayList) >= 0;
    }
    record->Columns = list.ColumnSet();
    record->Locked = locked;
    record->ViewType = uint8_t(list.ViewType());
    record->GroupField = uint8_t(list.GroupField());
    return record;
}

void ApplyTabRecord(TKXList& list, TKXTabRecord& record)
{
    if (!record.Columns.empty())
        list.SetColumnSet(record.Columns);
    LoadListFillData(list, &record.Fill);
    list.SetLocked(record.Locked);
    // The stored byte may lie outside the enum; unknown fields become fkxNull.
    if (record.GroupField)
        list.SetGroupField(*record.GroupField <= fkxNull ? TFields(*record.GroupField) : fkxNull);
    // Anything but tvtAlbums, unknown numbers included, becomes tvtList.
    if (record.ViewType)
        list.SetViewType(*record.ViewType == tvtAlbums ? tvtAlbums : tvtList);
}
