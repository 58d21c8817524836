#pragma once
// Value dictionaries of the catalogue. Thirteen text fields repeat a few values over many
// items, so each keeps its values here, once each, with an ID and a reference count; an item
// holds only the ID. Some dictionaries attach extra strings to a value (KXLookupTables).
//
// Order: values sort with the Russian collation, case-sensitively, and two values that the
// collation calls equal fall back to ordinal order, so two different strings never share an
// entry. Finding a value is a hash lookup, finding an ID a bounded interpolation search; a
// value's position in the sorted order (used to compare IDs alphabetically) is refreshed
// once after changes, not per insert.
//
// Thread rules: changed on the main thread under the catalogue's write lock, or by the one
// worker that owns a child catalogue; read by workers under the catalogue's read lock (the
// lazily refreshed positions are guarded by a lock of their own).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

struct TFastStringListItem
{
    QString Value;
    int32_t ItemID = 0;
    int32_t ItemCnt = 0;
    std::unique_ptr<QString[]> Data; // the dictionary's extra strings; nil while all are empty
    int32_t Rank = 0;                // position in the list, valid when the list is not dirty
};
using PFastStringListItem = TFastStringListItem*;

// Collation order of dictionary values (sign only).
int CompareDictionaryValues(QStringView a, QStringView b);

class TFastStringList
{
public:
    // extraCount: the number of extra strings per value (0 for a plain dictionary).
    explicit TFastStringList(int extraCount = 0);
    virtual ~TFastStringList();
    TFastStringList(const TFastStringList&) = delete;
    TFastStringList& operator=(const TFastStringList&) = delete;

    int Count() const { return int(FItems.size()); }
    int ExtraCount() const { return FExtraCount; }

    // Inserts a new entry at its sorted place and returns its index; -1 for an empty text;
    // raises EKXError "Попытка добавления дубля" for a value already present.
    virtual int Add(const QString& s, int32_t id, int32_t cnt);
    int IndexOf(QStringView s) const; // -1 when absent
    void Delete(int index);
    virtual void Clear();

    QString GetString(int index) const; // empty for a negative index
    int32_t GetID(int index) const { return FItems[size_t(index)]->ItemID; }
    void SetID(int index, int32_t id) { FItems[size_t(index)]->ItemID = id; }
    int32_t GetCnt(int index) const { return FItems[size_t(index)]->ItemCnt; }
    void SetCnt(int index, int32_t cnt) { FItems[size_t(index)]->ItemCnt = cnt; }
    PFastStringListItem Item(int index) const { return FItems[size_t(index)]; }

    // Fills strings with every value in order; stops after the value at which abortFlag has
    // become true.
    void GetStrings(QStringList& strings, const std::atomic<bool>& abortFlag) const;
    void GetStrings(QStringList& strings) const;

    bool IsItemDataEmpty(const TFastStringListItem& item) const;
    void CopyItemData(const TFastStringListItem& source, TFastStringListItem& dest) const;

protected:
    PFastStringListItem FindValue(QStringView s) const;
    int RankOf(const TFastStringListItem& item) const;
    int InsertEntry(std::unique_ptr<TFastStringListItem> item);
    // Takes entries in stored order, then puts them in value order (a file written here is in
    // that order already). inOrder: the caller has found each of them in order after the one
    // before it.
    void TakeEntries(std::vector<std::unique_ptr<TFastStringListItem>>& items, bool inOrder = false);
    const std::vector<PFastStringListItem>& Entries() const { return FItems; }
    void InitItemData(TFastStringListItem& item) const;
    virtual void EntryRemoved(const TFastStringListItem&) {}

private:
    class TValueIndex;
    int SortedPlace(QStringView s) const;
    void RemoveAt(int index);

    int FExtraCount;
    void FreeAll();

    // Owned entries in value order. Plain pointers, so that inserting moves memory in one
    // block: a dictionary of a hundred thousand albums takes new values quickly.
    std::vector<PFastStringListItem> FItems;
    std::unique_ptr<TValueIndex> FValueIndex;
    mutable std::atomic<bool> FRanksDirty{false};
    mutable std::mutex FRankLock;
};

// The dictionary of one field.
class TDBListedFieldStringList : public TFastStringList
{
public:
    explicit TDBListedFieldStringList(int extraCount = 0);

    using TFastStringList::Add;
    int Add(const QString& s, int32_t id, int32_t cnt) override;
    // The ID of s with one reference more: a new value gets the next ID; -1 for an empty s.
    int32_t Add(const QString& s);
    // As Add (item's value); a new value also gets a copy of item's extra data.
    int32_t AddItem(const TFastStringListItem* item);
    // As Add (value); a new value also gets a copy of the extra data of the entry itemID.
    int32_t AddInheritedFrom(int32_t itemID, const QString& value);
    // As Add (value) and AddInheritedFrom, from a view: a new value is stored as shared (when
    // given, the same text) or as a copy of value, and gets a copy of inheritFrom's extra data
    // (nil: none).
    int32_t AddText(QStringView value, const QString* shared, const TFastStringListItem* inheritFrom);
    // One reference less; the last one removes the entry. An unknown ID does nothing.
    void DecItemEntry(int32_t itemID);
    // The same with the entry at hand (nil: nothing).
    void DecEntry(PFastStringListItem item);

    int IndexOfID(int32_t itemID) const; // position in value order, -1 when unknown
    // IDs handed out here run from the first one without gaps while no value was removed: an
    // ID then sits at its own distance from the first, and most look-ups end there, inline
    // (every fill of a record asks some twenty of them). Anything else (gaps, equal IDs of a
    // damaged file) goes to the search.
    PFastStringListItem GetItem(int32_t itemID) const
    {
        const std::vector<PFastStringListItem>& e = FSortedIDList;
        if (e.empty())
            return nullptr;
        const int64_t offset = int64_t(itemID) - e.front()->ItemID;
        if (offset < 0)
            return nullptr;
        if (uint64_t(offset) < e.size()) {
            const PFastStringListItem at = e[size_t(offset)];
            if (at->ItemID == itemID && (offset == 0 || e[size_t(offset) - 1]->ItemID != itemID))
                return at;
        }
        return SearchItem(itemID);
    }
    QString ValueOf(int32_t itemID) const
    {
        const PFastStringListItem item = GetItem(itemID);
        return item ? item->Value : QString();
    }
    // Alphabetical order of two IDs: IndexOfID(id1) - IndexOfID(id2).
    int CompareItems(int32_t id1, int32_t id2) const;
    int32_t MaxItemID() const { return FMaxItemID; }

    QString ExtraString(int32_t itemID, int slot) const;
    void SetExtraString(int32_t itemID, int slot, const QString& value);

    void Clear() override;

    // The stored block of the dictionary (layout in KXDictionaries.cpp). All return false
    // when anything fails; a failed load keeps the entries read before the failure.
    bool SaveToStream(QIODevice& stream) const;
    bool LoadFromStream(QIODevice& stream, uint32_t streamVer);
    // The block and its filler as they lie in memory (size bytes); any thread may load a
    // dictionary that no other thread uses meanwhile.
    bool LoadFromBytes(const char* block, qsizetype size, uint32_t streamVer);

protected:
    // Extra strings are stored from this stream version on (the artists' came later).
    void SetExtraDataSince(uint32_t version) { FExtraDataSince = version; }

    void EntryRemoved(const TFastStringListItem& item) override;

private:
    int IDSlot(int32_t itemID) const;
    PFastStringListItem SearchItem(int32_t itemID) const;
    PFastStringListItem NewValue(const QString& s);
    PFastStringListItem FindToAdd(QStringView s);
    bool ReadBlock(const char* block, qsizetype size, uint32_t streamVer);

    int32_t FMaxItemID = 0;
    uint32_t FExtraDataSince = 8;
    std::vector<PFastStringListItem> FSortedIDList; // ID index, ascending IDs
    PFastStringListItem FLastAdded = nullptr; // the entry the last add found or made; nil when gone
};
