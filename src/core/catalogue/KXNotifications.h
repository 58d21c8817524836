#pragma once
// Change notifications. Every change of the catalogue and of what is bound to it is announced
// by TKXDataBase::Notify (reason, Data1, Data2) to the notification lists that units create
// when they start: each list is registered once in the process-wide registry
// DataBaseNotifications() and passes the call on to its own live objects.
//
// Order: the registry calls its lists from the last registered to the first, so the
// catalogue's own ID-list and undo lists (registered first, kxlpCatalogueOwn) hear of a change
// after every view. An exception of one list never stops a broadcast. A list registered during
// a broadcast is not called by it, one removed during it is skipped, and none is called twice.
//
// Thread rules: main thread only; no lock guards the registry.

#include <cstdint>
#include <vector>

class TKXDataBase;

// The reason codes shared by the whole program.
enum : uint32_t {
    kxnCleared = 0,
    kxnItemsDeleted = 1,    // Data1: TDBFieldIDList*; Data2: nil, or the batch's Del count
    kxnFieldsChanged = 2,   // Data1: TFieldSet* of the changed fields
    kxnLoaded = 3,
    kxnItemsAppended = 4,
    kxnSaved = 5,
    kxnTreePageDeleted = 20, kxnTreePageChanged = 21, kxnTreePageAdded = 22,
    kxnTreePageShown = 23, kxnTreePageHidden = 24, kxnTreePagesReplaced = 25,
    kxnTreePagesDestroying = 26, kxnFiltersEdited = 27, kxnTemplateDeleted = 28,
    kxnTreeCleared = 29, kxnCoverCacheChanged = 30, kxnTreeRebuilt = 31,
    kxnPlayListsRead = 40, kxnPlayListsAdded = 41, kxnPlayListsDeleted = 42,
    kxnPlayListsAttributes = 43, kxnPlayListChanging = 44, kxnPlayListChanged = 45,
    kxnPlayerItemChanged = 46, kxnPlayerListReplaced = 47, kxnPlayListsBatchEmpty = 48,
    kxnPlayerInternalList = 49, kxnPlayListImage = 50,
    kxnDragStarted = 61, kxnDragEnded = 62, kxnPlayerDriverChanged = 63,
    kxnVisibilityChanged = 64,
    kxnColumnSetsChanged = 321,
};

// A number carried in one of the pointer-sized arguments.
inline void* NotifyNumber(intptr_t value) { return reinterpret_cast<void*>(value); }
inline intptr_t NotifyNumberOf(const void* data) { return reinterpret_cast<intptr_t>(data); }

enum TKXListPlace : uint8_t {
    kxlpView,          // a unit's list: registered after all present ones, so heard before them
    kxlpCatalogueOwn,  // the catalogue's own lists: kept before every view's, so heard last
};

// The base of every unit's notification list. Creating one registers it; destroying it
// removes it. Subclasses pass the call on to their objects in an order of their own.
class TKXDBControlsNotificator
{
public:
    explicit TKXDBControlsNotificator(TKXListPlace place = kxlpView);
    virtual ~TKXDBControlsNotificator();
    TKXDBControlsNotificator(const TKXDBControlsNotificator&) = delete;
    TKXDBControlsNotificator& operator=(const TKXDBControlsNotificator&) = delete;

    virtual void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) = 0;
};

// The registry of notification lists.
class TKXDBNotificationList
{
public:
    void Register(TKXDBControlsNotificator* list, TKXListPlace place);
    void Unregister(TKXDBControlsNotificator* list);
    int Count() const { return int(FLists.size()); }

    // Calls every list, last registered first; an exception of one list is dropped.
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

private:
    struct Entry
    {
        TKXDBControlsNotificator* List;
        uint64_t Serial; // tells a new list from a freed one at the same address
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> FLists;
    int FOwnCount = 0; // lists placed kxlpCatalogueOwn, at the front
    uint64_t FNextSerial = 0;
};

TKXDBNotificationList& DataBaseNotifications();
