/*
 * Keeps lists of item IDs in step with the catalogue they are bound to. Lists enter a shared
 * registry when constructed and leave it when destroyed; the registry passes each catalogue
 * broadcast on, and a list acts only on those of its own catalogue. Edits and broadcasts report
 * through the same DoBeforeChange and DoChange hooks, so an owner hears both in one way. A
 * recursive mutex guards the registry, which lets a list's listener create or free lists in the
 * middle of a broadcast.
 */
#include "catalogue/KXDBIDLists.h"

#include "util/KXError.h"
#include "util/LogFile.h"

#include <algorithm>

// --- TCustomDBIDList ---

TCustomDBIDList::TCustomDBIDList(TKXDataBase* parentDataBase, TDBIDListAutoUpdateMode updateMode,
                                 const TDBFieldIDList& list)
    : List(list), FParent(parentDataBase), FAutoUpdateMode(updateMode)
{
}

// A second call after the concrete class's destructor has already left is harmless, as Unregister
// ignores a list it does not find.
TCustomDBIDList::~TCustomDBIDList()
{
    LeaveNotifications();
}

void TCustomDBIDList::JoinNotifications()
{
    TIDListNotificationList::Instance().Register(this);
}

void TCustomDBIDList::LeaveNotifications()
{
    TIDListNotificationList::Instance().Unregister(this);
}

TDBIDList::TDBIDList(TKXDataBase* parentDataBase, TDBIDListAutoUpdateMode updateMode, const TDBFieldIDList& list)
    : TCustomDBIDList(parentDataBase, updateMode, list)
{
    JoinNotifications();
}

TDBIDList::~TDBIDList()
{
    LeaveNotifications();
}

void TCustomDBIDList::Add(TDBFieldID id)
{
    DoBeforeChange();
    IDListAdd(List, id);
    DoChange();
}

void TCustomDBIDList::AddList(const TDBFieldIDList& list)
{
    DoBeforeChange();
    IDListAppend(List, list);
    DoChange();
}

void TCustomDBIDList::Clear()
{
    DoBeforeChange();
    List.clear();
    DoChange();
}

void TCustomDBIDList::SetItems(const TDBFieldIDList& newItems)
{
    DoBeforeChange();
    List = newItems;
    DoChange();
}

// DoBeforeChange runs even if no entry matches, so a listener must not count on a DoChange after
// it. The size comparison tells whether anything went.
void TCustomDBIDList::DeleteItems(const TDBFieldIDList& list)
{
    DoBeforeChange();
    const size_t before = List.size();
    IDListExclude(List, list);
    if (List.size() != before)
        DoChange();
}

void TCustomDBIDList::Delete(TDBFieldID id)
{
    DeleteItems(TDBFieldIDList{id});
}

void TCustomDBIDList::DeleteIndex(int index)
{
    if (index < 0 || index >= Count())
        throw EKXError(QStringLiteral("Индекс списка вне допустимого диапазона (%1)").arg(index));
    List.erase(List.begin() + index);
    DoChange();
}

void TCustomDBIDList::DoBeforeChange()
{
    if (OnBeforeChange)
        OnBeforeChange(this);
}

void TCustomDBIDList::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TCustomDBIDList::DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void*, void*)
{
    if (dataBase != FParent)
        return;
    if (reason == kxnCleared) {
        Clear();
        return;
    }
    // Lists without a deleted item stop here, so their listeners are not called for nothing.
    if (reason != kxnItemsDeleted || !IDListHasDeleted(List))
        return;
    DoBeforeChange();
    if (FAutoUpdateMode == idumDelete) {
        IDListRemoveDeleted(List, -1);
    } else {
        // Every place of a deleted item, also a repeated one: the record is freed after this
        // broadcast, and no entry may keep its address.
        for (TDBFieldID& id : List)
            if (id && !id->BinData.Exist)
                id = nullptr;
    }
    DoChange();
}

// --- TIDListNotificationList ---

TIDListNotificationList::TIDListNotificationList()
    : TKXDBControlsNotificator(kxlpCatalogueOwn)
{
}

TIDListNotificationList& TIDListNotificationList::Instance()
{
    return CatalogueOwnLists().IDLists;
}

// A list made during a walk is missing from the walk's copy and first hears the next broadcast.
// Serials are not reused, even when an address is.
void TIDListNotificationList::Register(TCustomDBIDList* list)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FLists.push_back(TEntry{list, FNextSerial++});
}

void TIDListNotificationList::Unregister(TCustomDBIDList* list)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    const auto it = std::find_if(FLists.begin(), FLists.end(), [list](const TEntry& e) { return e.List == list; });
    if (it == FLists.end())
        return;
    // Suppose the list with serial 7 is freed in a walk and a new one gets its address with serial
    // 8: the walk skips entry 7 by serial, where the address alone would look alive.
    if (FWalkDepth > 0)
        FLeftDuringWalk.insert(it->Serial);
    FLists.erase(it);
}

int TIDListNotificationList::Count() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return int(FLists.size());
}

void TIDListNotificationList::KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // Held for the whole walk: a worker that frees a list waits until the walk is over. The
    // lists as they stand at the start, last first; one that leaves meanwhile (freed by a
    // listener on this thread) is skipped.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    const std::vector<TEntry> lists = FLists;
    ++FWalkDepth;
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        if (FLeftDuringWalk.count(it->Serial))
            continue;
        // One list's exception is logged and dropped, so the remaining lists still get to release
        // their deleted items.
        try {
            it->List->DataBaseNotify(dataBase, reason, data1, data2);
        } catch (...) {
            LogTrace(QStringLiteral("TIDListNotificationList.KXDB_Notify: исключение списка ID при уведомлении %1 пропущено").arg(reason));
        }
    }
    // A listener may set off another broadcast inside this one. The inner walk only brings the
    // depth back to 1, so the outer walk keeps its record of freed lists.
    if (--FWalkDepth == 0)
        FLeftDuringWalk.clear();
}
