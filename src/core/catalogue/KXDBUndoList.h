#pragma once
// TKXDBUndoList: the values of fields of items before an edit, as texts, one entry per (field,
// item) pair (the first value recorded wins), and the way to put them back (UpdateParent). A
// step of undo stores only what it changed. The list follows its catalogue: clearing the
// catalogue empties it, and entries of deleted items leave it during the deletion broadcast.
//
// Every live list is registered in TUndoNotificationList, which the catalogue's broadcasts
// reach among the catalogue's own lists (after every view); it calls the lists in the order
// they were made.
//
// Thread rules: main thread only.

#include "catalogue/KXCatalogueOwnLists.h"
#include "catalogue/KXNotifications.h"
#include "items/KXFields.h"
#include "items/KXIDLists.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TKXDataBase;

struct TKXDBUndoData
{
    TFields Field = fkxNull;
    QString Value;
    TDBFieldID ItemID = nullptr;
};
using PKXDBUndoData = TKXDBUndoData*;

class TKXDBUndoList
{
public:
    explicit TKXDBUndoList(TKXDataBase& aParent);
    virtual ~TKXDBUndoList();
    TKXDBUndoList(const TKXDBUndoList&) = delete;
    TKXDBUndoList& operator=(const TKXDBUndoList&) = delete;

    TKXDataBase& Parent() const { return FParent; }
    int32_t Count() const { return int32_t(FList.size()); }
    // Throw EKXError outside 0..Count()-1.
    PKXDBUndoData GetItem(int32_t index) const;
    void SetItem(int32_t index, const TKXDBUndoData& value);

    // The index of the entry of (field, itemID): the existing one unchanged, or a new one.
    int32_t Add(TFields field, const QString& value, TDBFieldID itemID);
    int32_t AddCurValueOf(TFields field, TDBFieldID itemID);
    void Assign(const TKXDBUndoList& source);
    // The same entries holding the fields' current texts: the redo list of an undo step,
    // taken before the step is applied.
    void AssignAndUpdateVal(const TKXDBUndoList& source);
    void Clear();
    // Puts the recorded values back, in one batch of the catalogue.
    void UpdateParent();

    virtual void DataBaseNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

private:
    using TKey = std::pair<TDBFieldID, int>;
    void Reindex();

    TKXDataBase& FParent;
    std::vector<std::unique_ptr<TKXDBUndoData>> FList;
    QHash<TKey, int32_t> FIndex; // (item, field) -> entry
};

// The registry of every live undo list; broadcasts reach them first made first.
class TUndoNotificationList : public TKXDBControlsNotificator
{
public:
    static TUndoNotificationList& Instance();
    void Register(TKXDBUndoList* list);
    void Unregister(TKXDBUndoList* list);
    int Count() const { return int(FLists.size()); }
    void KXDB_Notify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2) override;

private:
    friend const TKXCatalogueOwnLists& CatalogueOwnLists();
    TUndoNotificationList();
    std::vector<TKXDBUndoList*> FLists;
};
