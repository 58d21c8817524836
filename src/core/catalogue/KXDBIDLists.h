#pragma once
// ID lists bound to one catalogue: every list of items that outlives one call (the clipboard,
// an edit buffer's links, the play history, play lists, the update runs' temporary lists). A
// list follows its catalogue by itself: clearing the catalogue (reason 0) empties it, and when
// items are deleted (reason 1) it drops every entry of them (idumDelete) or turns their places
// into nil (idumSetToNull), as chosen at creation. The list may hold an ID more than once.
//
// Every live list is registered in the process-wide TIDListNotificationList, which the
// catalogue's broadcasts reach after every view's list has heard them: during the reason-1
// broadcast the deleted records still exist, marked deleted.
//
// Thread rules: a list is used by one thread at a time. Lists are made and freed on any thread
// (the update runs make them on their workers) while the main thread may be broadcasting; the
// registry is locked for both, so a broadcast never reaches a list that is being freed. A list
// joins the registry only when it is whole: the last constructor of a concrete class calls
// JoinNotifications and its destructor LeaveNotifications first, so a broadcast on another
// thread never calls into a list that is half made or half gone. A subclass that adds state of
// its own does the same.

#include "catalogue/KXCatalogueOwnLists.h"
#include "catalogue/KXNotifications.h"
#include "items/KXIDLists.h"

#include <functional>
#include <mutex>
#include <unordered_set>

class TKXDataBase;

enum TDBIDListAutoUpdateMode : uint8_t {
    idumDelete = 0,    // deleted items leave the list
    idumSetToNull = 1, // the places of deleted items become nil
};

class TCustomDBIDList
{
public:
    using TNotifyEvent = std::function<void(TCustomDBIDList* sender)>;

    virtual ~TCustomDBIDList();
    TCustomDBIDList(const TCustomDBIDList&) = delete;
    TCustomDBIDList& operator=(const TCustomDBIDList&) = delete;

    TKXDataBase* ParentDatadaBase() const { return FParent; }
    TDBIDListAutoUpdateMode AutoUpdateMode() const { return FAutoUpdateMode; }
    int Count() const { return int(List.size()); }
    TDBFieldID Items(int index) const { return List.at(size_t(index)); }
    void SetItem(int index, TDBFieldID id) { List.at(size_t(index)) = id; } // no notification

    // Each of these runs between DoBeforeChange and DoChange.
    void Add(TDBFieldID id);
    void AddList(const TDBFieldIDList& list);
    void Clear();
    void SetItems(const TDBFieldIDList& newItems);
    // Removes every entry whose ID occurs in list; DoChange only when something went.
    void DeleteItems(const TDBFieldIDList& list);
    void Delete(TDBFieldID id);
    // Removes the entry at index (0 to Count - 1, else EKXError), then DoChange.
    void DeleteIndex(int index);
    int IndexOf(TDBFieldID id) const { return IDListIndexOf(List, id); }

    virtual void DoBeforeChange();
    virtual void DoChange();
    virtual void DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

    TNotifyEvent OnChange;
    TNotifyEvent OnBeforeChange;
    TDBFieldIDList List;

protected:
    TCustomDBIDList(TKXDataBase* parentDataBase, TDBIDListAutoUpdateMode updateMode,
                    const TDBFieldIDList& list = {});
    void JoinNotifications();
    void LeaveNotifications();

    TKXDataBase* FParent;
    TDBIDListAutoUpdateMode FAutoUpdateMode;
};

// The plain ID list (the catalogue's clipboard is one).
class TDBIDList : public TCustomDBIDList
{
public:
    TDBIDList(TKXDataBase* parentDataBase, TDBIDListAutoUpdateMode updateMode, const TDBFieldIDList& list = {});
    ~TDBIDList() override;
};

// The registry of every live ID list. Broadcasts reach the lists last registered first.
class TIDListNotificationList : public TKXDBControlsNotificator
{
public:
    static TIDListNotificationList& Instance();

    void Register(TCustomDBIDList* list);
    void Unregister(TCustomDBIDList* list);
    int Count() const;

    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    friend const TKXCatalogueOwnLists& CatalogueOwnLists();
    TIDListNotificationList();

    struct TEntry
    {
        TCustomDBIDList* List;
        uint64_t Serial; // tells a new list from a freed one at the same address
    };
    mutable std::recursive_mutex FLock; // a list may make or free lists while it hears a change
    std::vector<TEntry> FLists;
    uint64_t FNextSerial = 0;
    int FWalkDepth = 0;
    std::unordered_set<uint64_t> FLeftDuringWalk; // serials of lists freed during a walk
};
