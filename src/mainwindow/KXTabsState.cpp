#include "mainwindow/KXTabsState.h"

#include "catalogue/KXDataBase.h"
#include "util/BroxStreamUtils.h"
#include "util/KXError.h"
#include "views/list/KXList.h"
#include "views/list/KXListHistory.h"

#include <QIODevice>

const QByteArray TKXTabState::Signature = QByteArrayLiteral("KXTabSetData_v2");

namespace {

constexpr uint8_t SampleModeFlag = 1;
constexpr uint8_t LockedFlags = 3;

QByteArray Take(QIODevice& stream, qint64 size)
{
    if (size < 0 || size > stream.bytesAvailable())
        throw ETabStateDamaged();
    return stream.read(size);
}

int32_t ReadInt(QIODevice& stream)
{
    const QByteArray bytes = Take(stream, 4);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[i]);
    return int32_t(value);
}

uint8_t ReadByte(QIODevice& stream) { return uint8_t(Take(stream, 1)[0]); }

// A count of things of unitSize bytes each that must all still be in the stream.
int32_t ReadCount(QIODevice& stream, int unitSize)
{
    const int32_t count = ReadInt(stream);
    if (count < 0 || qint64(count) * unitSize > stream.bytesAvailable())
        throw ETabStateDamaged();
    return count;
}

QString ReadText(QIODevice& stream)
{
    QString text;
    const qint64 before = stream.bytesAvailable();
    const int32_t used = ReadStreamString(text, stream);
    if (before < 4 || used < 4)
        throw ETabStateDamaged();
    return text;
}

void WriteInt(QIODevice& stream, int32_t value)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
    stream.write(bytes, 4);
}

void WriteByte(QIODevice& stream, uint8_t value) { stream.putChar(char(value)); }

void WriteRecord(QIODevice& stream, const TKXTabRecord& record, const TKXDataBase* dataBase)
{
    const TPlayListHistoryData& state = *record.Fill.ListData;
    const TDBPlayLists* lists = dataBase ? dataBase->PlayLists() : nullptr;
    const int32_t index = lists && state.PlayList ? lists->IndexOf(state.PlayList) : -1;
    WriteInt(stream, index);
    if (index < 0) {
        TCustomDBPlayList none(const_cast<TKXDataBase*>(dataBase), idumDelete, nullptr);
        (state.PlayList ? *state.PlayList : none).WriteToStream(stream, QString());
    }
    WriteInt(stream, int32_t(state.SelectedIdxs.size() * 4));
    for (int32_t entry : state.SelectedIdxs)
        WriteInt(stream, entry);
    WriteInt(stream, state.Focused);
    WriteInt(stream, state.Top);
    WriteByte(stream, state.Sorted);
    WriteInt(stream, state.SortDirection);
    WriteByte(stream, uint8_t(state.SortField));
    WriteInt(stream, state.SortColumn);
    WriteByte(stream, state.HidedSort);
    WriteStreamString(state.Action, stream);
    WriteStreamString(state.Title, stream);
    WriteInt(stream, state.ImageIndex);
    WriteInt(stream, state.OldImageindex);
    WriteByte(stream, state.ItemType);
    WriteByte(stream, state.TemporalyKeepPlayList);
    WriteByte(stream, state.OldItemType);
    WriteStreamString(state.OldTitle, stream);
    WriteByte(stream, state.IsLink);
    WriteInt(stream, state._FocusedColumn);
    WriteInt(stream, int32_t(state.SelectedColumns.size()));
    for (bool selected : state.SelectedColumns)
        WriteByte(stream, selected);
    WriteInt(stream, int32_t(record.Columns.size() * 8));
    for (const TKXListColumn& column : record.Columns) {
        WriteInt(stream, column.Field);
        WriteInt(stream, column.Width);
    }
    WriteStreamString(record.Fill.TreePath, stream);
    WriteInt(stream, record.Fill.TreeKXIndex);
    uint8_t flags = record.Fill.SampleMode ? SampleModeFlag : 0;
    if (record.Locked)
        flags |= LockedFlags;
    WriteByte(stream, flags);
    WriteByte(stream, record.ViewType.value_or(tvtList));
    WriteByte(stream, record.GroupField.value_or(fkxNull));
}

std::unique_ptr<TKXTabRecord> ReadRecord(QIODevice& stream, int32_t version, TKXDataBase& dataBase,
                                         const TKXTabState::TTakePlayerList& takePlayerList)
{
    auto record = std::make_unique<TKXTabRecord>();
    record->Fill.ListData = std::make_unique<TPlayListHistoryData>();
    TPlayListHistoryData& state = *record->Fill.ListData;
    TDBPlayLists* lists = dataBase.PlayLists();
    const int32_t index = ReadInt(stream);
    std::unique_ptr<TCustomDBPlayList> own;
    if (lists && index >= 0 && index < lists->Count()) {
        state.PlayList = lists->GetItem(index);
        state.IsLink = true; // never owned by the record
    } else {
        own = std::make_unique<TCustomDBPlayList>(&dataBase, idumDelete, nullptr);
        try {
            own->ReadFromStream(stream, QString());
        } catch (const EKXError&) {
            throw ETabStateDamaged();
        }
    }
    const int32_t selected = ReadCount(stream, 1);
    if (selected % 4 != 0)
        throw ETabStateDamaged();
    for (int32_t i = 0; i < selected / 4; ++i)
        state.SelectedIdxs.push_back(ReadInt(stream));
    state.Focused = ReadInt(stream);
    state.Top = ReadInt(stream);
    state.Sorted = ReadByte(stream) != 0;
    state.SortDirection = ReadInt(stream);
    const uint8_t sortField = ReadByte(stream);
    state.SortField = sortField <= fkxNull ? TFields(sortField) : fkxNull;
    state.SortColumn = ReadInt(stream);
    state.HidedSort = ReadByte(stream) != 0;
    state.Action = ReadText(stream);
    state.Title = ReadText(stream);
    state.ImageIndex = ReadInt(stream);
    state.OldImageindex = ReadInt(stream);
    state.ItemType = ReadByte(stream);
    state.TemporalyKeepPlayList = ReadByte(stream) != 0;
    state.OldItemType = ReadByte(stream);
    state.OldTitle = ReadText(stream);
    const bool storedLink = ReadByte(stream) != 0;

    bool isPlayerList = false;
    if (own) {
        TCustomDBPlayList* player = storedLink && takePlayerList ? takePlayerList(*own) : nullptr;
        if (player) {
            state.PlayList = player;
            isPlayerList = true;
        } else {
            state.PlayList = own.release();
            state.IsLink = false;
        }
    }

    state._FocusedColumn = ReadInt(stream);
    const int32_t columnsSelected = ReadCount(stream, 1);
    for (int32_t i = 0; i < columnsSelected; ++i)
        state.SelectedColumns.push_back(ReadByte(stream) != 0);
    const int32_t columnBytes = ReadCount(stream, 1);
    if (columnBytes % 8 != 0)
        throw ETabStateDamaged();
    for (int32_t i = 0; i < columnBytes / 8; ++i) {
        const int32_t field = ReadInt(stream);
        record->Columns.push_back({field, ReadInt(stream)});
    }
    record->Fill.TreePath = ReadText(stream);
    record->Fill.TreeKXIndex = ReadInt(stream);
    const uint8_t flags = ReadByte(stream);
    record->Fill.SampleMode = (flags & SampleModeFlag) != 0;
    record->Locked = (flags & LockedFlags) == LockedFlags;
    if (version > 1) {
        record->ViewType = ReadByte(stream);
        record->GroupField = ReadByte(stream);
    }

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
    stream.write(Signature);
    WriteInt(stream, Version);
    WriteInt(stream, int32_t(Tabs.size()));
    WriteInt(stream, ActiveTab);
    for (const auto& record : Tabs)
        WriteRecord(stream, *record, dataBase);
}

bool TKXTabState::Read(QIODevice& stream, TKXDataBase* dataBase, const TTakePlayerList& takePlayerList)
{
    const qint64 start = stream.pos();
    if (stream.read(Signature.size()) != Signature) {
        stream.seek(start);
        return false;
    }
    Present = true;
    Tabs.clear();
    const int32_t version = ReadInt(stream);
    const int32_t count = ReadCount(stream, 1);
    ActiveTab = ReadInt(stream);
    if (count > 0 && !dataBase)
        throw ETabStateDamaged(); // records name the catalogue's items
    for (int32_t i = 0; i < count; ++i)
        Tabs.push_back(ReadRecord(stream, version, *dataBase, takePlayerList));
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
    if (record.GroupField)
        list.SetGroupField(*record.GroupField <= fkxNull ? TFields(*record.GroupField) : fkxNull);
    if (record.ViewType)
        list.SetViewType(*record.ViewType == tvtAlbums ? tvtAlbums : tvtList);
}
