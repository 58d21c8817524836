/*
 * Records field values as text so that they can be written back to the catalogue later. FList owns
 * the entries in the order they were recorded, and FIndex maps each pair of item and field to its
 * position, so the two must change together. UpdateParent replays the entries through the
 * catalogue's ChangeFieldValue. A separate registry hands catalogue broadcasts to the undo lists,
 * which then forget items that are cleared or deleted.
 */
#include "catalogue/KXDBUndoList.h"

#include "catalogue/KXCatalogueOwnLists.h"
#include "catalogue/KXDataBase.h"
#include "util/KXError.h"
#include "util/LogFile.h"

#include <algorithm>

TKXDBUndoList::TKXDBUndoList(TKXDataBase& aParent) : FParent(aParent)
{
    TUndoNotificationList::Instance().Register(this);
}

TKXDBUndoList::~TKXDBUndoList()
{
    TUndoNotificationList::Instance().Unregister(this);
}

// The list keeps ownership; the pointer dies when its entry is replaced, cleared or dropped with a
// deleted item.
PKXDBUndoData TKXDBUndoList::GetItem(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Неверный номер записи отмены: %1").arg(index));
    return FList[size_t(index)].get();
}

void TKXDBUndoList::SetItem(int32_t index, const TKXDBUndoData& value)
{
    // Called only for its range check, which throws before anything is changed.
    GetItem(index);
    FList[size_t(index)] = std::make_unique<TKXDBUndoData>(value);
    Reindex();
}

// The first value recorded for an item and field stays: a repeated call returns the existing index
// and ignores the new value, so undo leads back to the oldest state.
int32_t TKXDBUndoList::Add(TFields field, const QString& value, TDBFieldID itemID)
{
    const TKey key{itemID, int(field)};
    const auto found = FIndex.constFind(key);
    if (found != FIndex.constEnd())
        return *found;
    // Grows by a quarter of the catalogue's item count; with 1000 items that is 251 more places.
    // The added 1 guarantees growth for a tiny catalogue.
    if (FList.size() == FList.capacity())
        FList.reserve(FList.size() + size_t(FParent.Count()) / 4 + 1);
    FList.push_back(std::make_unique<TKXDBUndoData>(TKXDBUndoData{field, value, itemID}));
    FIndex.insert(key, Count() - 1);
    return Count() - 1;
}

// Must run before the field is changed, as it records whatever the catalogue holds at that moment.
int32_t TKXDBUndoList::AddCurValueOf(TFields field, TDBFieldID itemID)
{
    return Add(field, FParent.FieldAsString(field, itemID, false), itemID);
}

void TKXDBUndoList::Assign(const TKXDBUndoList& source)
{
    // Clearing first would destroy the entries about to be copied.
    if (&source == this)
        return;
    Clear();
    for (const auto& entry : source.FList)
        Add(entry->Field, entry->Value, entry->ItemID);
}

// Takes the items and fields from source but reads the values afresh from this list's own
// catalogue. For the list itself the values are replaced in place, so positions and index stay
// valid.
void TKXDBUndoList::AssignAndUpdateVal(const TKXDBUndoList& source)
{
    if (&source == this) {
        for (const auto& entry : FList)
            entry->Value = FParent.FieldAsString(entry->Field, entry->ItemID, false);
        return;
    }
    Clear();
    for (const auto& entry : source.FList)
        AddCurValueOf(entry->Field, entry->ItemID);
}

void TKXDBUndoList::Clear()
{
    FList.clear();
    FIndex.clear();
}

void TKXDBUndoList::Reindex()
{
    FIndex.clear();
    for (int32_t i = 0; i < Count(); ++i)
        FIndex.insert(TKey{FList[size_t(i)]->ItemID, int(FList[size_t(i)]->Field)}, i);
}

void TKXDBUndoList::UpdateParent()
{
    FParent.BeginUpdate();
    try {
        // Goes from the newest entry to the oldest, all in one batch; the entries remain in the
        // list afterwards.
        for (int32_t i = Count() - 1; i >= 0; --i) {
            const TKXDBUndoData& entry = *FList[size_t(i)];
            // The full album name is not set from text elsewhere, but auto-fill writes it.
            if (!FParent.ChangeFieldValue(entry.Field, entry.ItemID, entry.Value) && entry.Field == fkxFullAlbumName)
                FParent.SetFullAlbumName(entry.ItemID, entry.Value);
        }
    } catch (...) {
        FParent.EndUpdate();
        throw;
    }
    FParent.EndUpdate();
}

void TKXDBUndoList::DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void*, void*)
{
    if (dataBase != &FParent)
        return;
    if (reason == 0) {
        Clear();
    } else if (reason == 1) {
        const size_t before = FList.size();
        // Reads the Exist mark through the item pointer, so this has to happen while the deleted
        // records are still allocated. Removing entries shifts later positions, hence the new
        // index.
        std::erase_if(FList, [](const std::unique_ptr<TKXDBUndoData>& entry) { return !entry->ItemID->BinData.Exist; });
        if (FList.size() != before)
            Reindex();
    }
}

TUndoNotificationList::TUndoNotificationList() : TKXDBControlsNotificator(kxlpCatalogueOwn) {}

TUndoNotificationList& TUndoNotificationList::Instance()
{
    return CatalogueOwnLists().UndoLists;
}

void TUndoNotificationList::Register(TKXDBUndoList* list)
{
    FLists.push_back(list);
}

void TUndoNotificationList::Unregister(TKXDBUndoList* list)
{
    std::erase(FLists, list);
}

void TUndoNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // A list may go while it hears the change: walk a copy, skipping lists that left.
    const std::vector<TKXDBUndoList*> lists = FLists;
    for (TKXDBUndoList* list : lists) {
        if (std::find(FLists.begin(), FLists.end(), list) == FLists.end())
            continue;
        // A failing list is logged and passed over, so the others still drop their entries for
        // deleted items.
        try {
            list->DataBaseNotify(dataBase, reason, data1, data2);
        } catch (...) {
            LogTrace(QStringLiteral("TUndoNotificationList.KXDB_Notify: исключение списка отмены при уведомлении %1 пропущено").arg(reason));
        }
    }
}
