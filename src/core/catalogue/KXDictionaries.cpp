#include "catalogue/KXDictionaries.h"

#include "catalogue/KXDictionaryOrder.h"

#include "util/KXError.h"

#include "util/BroxStreamUtils.h"
#include "util/KXStoredText.h"

#include <QHashFunctions>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <limits>

int CompareDictionaryValues(QStringView a, QStringView b)
{
    // Most values are told apart by where they first differ; the collator tells the rest.
    const int quick = QuickDictionaryOrder(a, b);
    return quick != KXOrderUnknown ? quick : CollateDictionaryValues(a, b);
}

// Exact-value lookup: open addressing with linear probing over entry pointers.
class TFastStringList::TValueIndex
{
public:
    PFastStringListItem Find(QStringView value) const
    {
        if (FSlots.empty())
            return nullptr;
        for (size_t i = Home(value);; i = (i + 1) & Mask()) {
            PFastStringListItem item = FSlots[i];
            if (!item)
                return nullptr;
            if (item->Value == value)
                return item;
        }
    }

    void Insert(PFastStringListItem item)
    {
        if ((FUsed + 1) * 2 > FSlots.size())
            Grow();
        size_t i = Home(item->Value);
        while (FSlots[i])
            i = (i + 1) & Mask();
        FSlots[i] = item;
        ++FUsed;
    }

    // Inserts entries none of which is present, as Insert one by one would. Their homes are
    // worked out first and each one's slot is loaded a few entries ahead: a large index is
    // visited all over at once. Raises before it changes anything.
    void InsertAll(const std::vector<std::unique_ptr<TFastStringListItem>>& items)
    {
        constexpr size_t Ahead = 8;
        const size_t count = items.size();
        Reserve(FUsed + count);
        std::vector<size_t> homes(count);
        for (size_t k = 0; k < count; ++k)
            homes[k] = Home(items[k]->Value);
        for (size_t k = 0; k < count; ++k) {
            if (k + Ahead < count)
                __builtin_prefetch(&FSlots[homes[k + Ahead]], 1);
            size_t i = homes[k];
            while (FSlots[i])
                i = (i + 1) & Mask();
            FSlots[i] = items[k].get();
        }
        FUsed += count;
    }

    void Remove(const TFastStringListItem* item)
    {
        if (FSlots.empty())
            return;
        size_t i = Home(item->Value);
        while (FSlots[i] && FSlots[i] != item)
            i = (i + 1) & Mask();
        if (!FSlots[i])
            return;
        FSlots[i] = nullptr;
        --FUsed;
        // Shift later members of the probe run back so that no search stops early.
        for (size_t j = (i + 1) & Mask(); FSlots[j]; j = (j + 1) & Mask()) {
            const size_t home = Home(FSlots[j]->Value);
            const bool stays = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
            if (stays)
                continue;
            FSlots[i] = FSlots[j];
            FSlots[j] = nullptr;
            i = j;
        }
    }

    void Clear()
    {
        FSlots.clear();
        FUsed = 0;
    }

    // Room for count entries in all, so that adding them rehashes nothing.
    void Reserve(size_t count)
    {
        size_t slots = std::max<size_t>(16, FSlots.size());
        while (count * 2 > slots)
            slots *= 2;
        if (slots > FSlots.size())
            Rehash(slots);
    }

private:
    size_t Mask() const { return FSlots.size() - 1; }
    size_t Home(QStringView value) const { return size_t(qHash(value)) & Mask(); }

    void Grow() { Rehash(std::max<size_t>(16, FSlots.size() * 2)); }

    void Rehash(size_t slots)
    {
        std::vector<PFastStringListItem> old(slots, nullptr);
        old.swap(FSlots);
        FUsed = 0;
        for (PFastStringListItem item : old)
            if (item)
                Insert(item);
    }

    std::vector<PFastStringListItem> FSlots;
    size_t FUsed = 0;
};

TFastStringList::TFastStringList(int extraCount)
    : FExtraCount(extraCount), FValueIndex(std::make_unique<TValueIndex>())
{
}

TFastStringList::~TFastStringList()
{
    FreeAll();
}

void TFastStringList::FreeAll()
{
    for (PFastStringListItem item : FItems)
        std::unique_ptr<TFastStringListItem> owned(item);
    FItems.clear();
}

int TFastStringList::Add(const QString& s, int32_t id, int32_t cnt)
{
    if (s.isEmpty())
        return -1;
    if (FindValue(s))
        throw EKXError(QStringLiteral("Попытка добавления дубля"));
    auto item = std::make_unique<TFastStringListItem>();
    item->Value = s;
    item->ItemID = id;
    item->ItemCnt = cnt;
    InitItemData(*item);
    return InsertEntry(std::move(item));
}

int TFastStringList::InsertEntry(std::unique_ptr<TFastStringListItem> item)
{
    const int index = SortedPlace(item->Value);
    FValueIndex->Insert(item.get());
    FItems.insert(FItems.begin() + index, item.release());
    FRanksDirty.store(true, std::memory_order_release);
    return index;
}

// Binary search in value order: the first entry that does not sort below s.
int TFastStringList::SortedPlace(QStringView s) const
{
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareDictionaryValues(FItems[size_t(mid)]->Value, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void TFastStringList::TakeEntries(std::vector<std::unique_ptr<TFastStringListItem>>& items, bool inOrder)
{
    const size_t first = FItems.size();
    FItems.reserve(FItems.size() + items.size());
    FValueIndex->InsertAll(items);
    for (auto& item : items)
        FItems.push_back(item.release());
    items.clear();
    const auto less = [](PFastStringListItem a, PFastStringListItem b) {
        return CompareDictionaryValues(a->Value, b->Value) < 0;
    };
    const auto from = FItems.begin() + ptrdiff_t(first > 0 ? first - 1 : 0);
    // In order among themselves, only the place where the new entries meet the old ones is
    // left to check.
    const bool sorted = inOrder ? first == 0 || first == FItems.size() || !less(FItems[first], FItems[first - 1])
                                : std::is_sorted(from, FItems.end(), less);
    if (!sorted)
        std::stable_sort(FItems.begin(), FItems.end(), less);
    FRanksDirty.store(true, std::memory_order_release);
}

PFastStringListItem TFastStringList::FindValue(QStringView s) const
{
    return FValueIndex->Find(s);
}

int TFastStringList::IndexOf(QStringView s) const
{
    const PFastStringListItem item = FindValue(s);
    return item ? RankOf(*item) : -1;
}

int TFastStringList::RankOf(const TFastStringListItem& item) const
{
    if (FRanksDirty.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(FRankLock);
        if (FRanksDirty.load(std::memory_order_relaxed)) {
            for (size_t i = 0; i < FItems.size(); ++i)
                FItems[i]->Rank = int32_t(i);
            FRanksDirty.store(false, std::memory_order_release);
        }
    }
    return item.Rank;
}

void TFastStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    RemoveAt(index);
}

void TFastStringList::RemoveAt(int index)
{
    const std::unique_ptr<TFastStringListItem> item(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    FValueIndex->Remove(item.get());
    EntryRemoved(*item);
    FRanksDirty.store(true, std::memory_order_release);
}

void TFastStringList::Clear()
{
    FValueIndex->Clear();
    FreeAll();
    FRanksDirty.store(false, std::memory_order_release);
}

QString TFastStringList::GetString(int index) const
{
    return index < 0 || index >= Count() ? QString() : FItems[size_t(index)]->Value;
}

void TFastStringList::GetStrings(QStringList& strings, const std::atomic<bool>& abortFlag) const
{
    strings.clear();
    strings.reserve(Count());
    for (const PFastStringListItem item : FItems) {
        strings.append(item->Value);
        if (abortFlag.load(std::memory_order_relaxed))
            break;
    }
}

void TFastStringList::GetStrings(QStringList& strings) const
{
    const std::atomic<bool> never{false};
    GetStrings(strings, never);
}

// Most values never get extra strings (albums without a comment, artists without a
// description), so the strings are made when the first one is set; no strings read as empty.
void TFastStringList::InitItemData(TFastStringListItem& item) const
{
    item.Data.reset();
}

bool TFastStringList::IsItemDataEmpty(const TFastStringListItem& item) const
{
    if (!item.Data)
        return true;
    for (int i = 0; i < FExtraCount; ++i)
        if (!item.Data[size_t(i)].isEmpty())
            return false;
    return true;
}

void TFastStringList::CopyItemData(const TFastStringListItem& source, TFastStringListItem& dest) const
{
    if (IsItemDataEmpty(source)) {
        dest.Data.reset();
        return;
    }
    dest.Data = std::make_unique<QString[]>(size_t(FExtraCount));
    for (int i = 0; i < FExtraCount; ++i)
        dest.Data[size_t(i)] = source.Data[size_t(i)];
}

// --- TDBListedFieldStringList ---

TDBListedFieldStringList::TDBListedFieldStringList(int extraCount)
    : TFastStringList(extraCount)
{
}

int TDBListedFieldStringList::Add(const QString& s, int32_t id, int32_t cnt)
{
    const int index = TFastStringList::Add(s, id, cnt);
    if (index < 0)
        return index;
    const PFastStringListItem item = Item(index);
    auto place = std::upper_bound(FSortedIDList.begin(), FSortedIDList.end(), id,
                                  [](int32_t v, PFastStringListItem e) { return v < e->ItemID; });
    FSortedIDList.insert(place, item);
    return index;
}

PFastStringListItem TDBListedFieldStringList::NewValue(const QString& s)
{
    if (FMaxItemID == std::numeric_limits<int32_t>::max()) // only a damaged file gets here
        throw EKXError(QStringLiteral("В словаре не осталось свободных идентификаторов"));
    auto item = std::make_unique<TFastStringListItem>();
    item->Value = s;
    item->ItemID = FMaxItemID++;
    item->ItemCnt = 1;
    InitItemData(*item);
    const PFastStringListItem raw = item.get();
    InsertEntry(std::move(item));
    FSortedIDList.push_back(raw); // IDs only grow, so the index stays sorted
    FLastAdded = raw;
    return raw;
}

// Items come in runs that share a value (the tracks of an album, an artist's albums), so the
// entry added to last is asked first: one compare of the texts instead of hashing the value.
PFastStringListItem TDBListedFieldStringList::FindToAdd(QStringView s)
{
    if (FLastAdded && FLastAdded->Value == s)
        return FLastAdded;
    const PFastStringListItem item = FindValue(s);
    if (item)
        FLastAdded = item;
    return item;
}

int32_t TDBListedFieldStringList::Add(const QString& s)
{
    if (s.isEmpty())
        return -1;
    if (const PFastStringListItem item = FindToAdd(s)) {
        ++item->ItemCnt;
        return item->ItemID;
    }
    return NewValue(s)->ItemID;
}

int32_t TDBListedFieldStringList::AddItem(const TFastStringListItem* source)
{
    if (!source || source->Value.isEmpty())
        return -1;
    if (const PFastStringListItem item = FindToAdd(source->Value)) {
        ++item->ItemCnt;
        return item->ItemID;
    }
    const PFastStringListItem item = NewValue(source->Value);
    CopyItemData(*source, *item);
    return item->ItemID;
}

int32_t TDBListedFieldStringList::AddInheritedFrom(int32_t itemID, const QString& value)
{
    if (value.isEmpty())
        return -1;
    if (const PFastStringListItem item = FindToAdd(value)) {
        ++item->ItemCnt;
        return item->ItemID;
    }
    const PFastStringListItem from = GetItem(itemID);
    const PFastStringListItem item = NewValue(value);
    if (from)
        CopyItemData(*from, *item);
    return item->ItemID;
}

int32_t TDBListedFieldStringList::AddText(QStringView value, const QString* shared,
                                          const TFastStringListItem* inheritFrom)
{
    if (value.isEmpty())
        return -1;
    if (const PFastStringListItem item = FindToAdd(value)) {
        ++item->ItemCnt;
        return item->ItemID;
    }
    const PFastStringListItem item = NewValue(shared ? *shared : value.toString());
    if (inheritFrom)
        CopyItemData(*inheritFrom, *item);
    return item->ItemID;
}

void TDBListedFieldStringList::DecItemEntry(int32_t itemID)
{
    DecEntry(GetItem(itemID));
}

void TDBListedFieldStringList::DecEntry(PFastStringListItem item)
{
    if (!item)
        return;
    if (item->ItemCnt > 1) {
        --item->ItemCnt;
        return;
    }
    Delete(RankOf(*item));
}

void TDBListedFieldStringList::EntryRemoved(const TFastStringListItem& item)
{
    if (FLastAdded == &item)
        FLastAdded = nullptr;
    const int slot = IDSlot(item.ItemID);
    for (int i = slot; i >= 0 && i < int(FSortedIDList.size()) && FSortedIDList[size_t(i)]->ItemID == item.ItemID; ++i)
        if (FSortedIDList[size_t(i)] == &item) {
            FSortedIDList.erase(FSortedIDList.begin() + i);
            return;
        }
}

// Interpolation search over the ID index: dense IDs are found in one step. The range shrinks
// on every probe, and every other probe halves it, so the search ends for any ID, present or
// not, in O(log n) probes at worst.
int TDBListedFieldStringList::IDSlot(int32_t itemID) const
{
    const std::vector<PFastStringListItem>& e = FSortedIDList;
    if (e.empty() || itemID < e.front()->ItemID || itemID > e.back()->ItemID)
        return -1;
    size_t lo = 0, hi = e.size() - 1;
    bool bisect = false;
    while (lo <= hi) {
        const int64_t low = e[lo]->ItemID, high = e[hi]->ItemID;
        if (itemID < low || itemID > high)
            return -1;
        size_t p = (lo + hi) / 2;
        if (!bisect && high > low)
            p = lo + size_t((int64_t(hi - lo) * (itemID - low)) / (high - low));
        bisect = !bisect;
        const int32_t at = e[p]->ItemID;
        if (at == itemID) {
            while (p > lo && e[p - 1]->ItemID == itemID) // the first of equal IDs
                --p;
            return int(p);
        }
        if (at < itemID)
            lo = p + 1;
        else if (p == 0)
            return -1;
        else
            hi = p - 1;
    }
    return -1;
}

PFastStringListItem TDBListedFieldStringList::SearchItem(int32_t itemID) const
{
    const int slot = IDSlot(itemID);
    return slot < 0 ? nullptr : FSortedIDList[size_t(slot)];
}

int TDBListedFieldStringList::IndexOfID(int32_t itemID) const
{
    const PFastStringListItem item = GetItem(itemID);
    return item ? RankOf(*item) : -1;
}

int TDBListedFieldStringList::CompareItems(int32_t id1, int32_t id2) const
{
    return IndexOfID(id1) - IndexOfID(id2);
}

QString TDBListedFieldStringList::ExtraString(int32_t itemID, int slot) const
{
    const PFastStringListItem item = GetItem(itemID);
    if (!item || !item->Data || slot < 0 || slot >= ExtraCount())
        return QString();
    return item->Data[size_t(slot)];
}

void TDBListedFieldStringList::SetExtraString(int32_t itemID, int slot, const QString& value)
{
    const PFastStringListItem item = GetItem(itemID);
    if (!item || slot < 0 || slot >= ExtraCount())
        return;
    if (!item->Data) {
        if (value.isEmpty())
            return;
        item->Data = std::make_unique<QString[]>(size_t(ExtraCount()));
    }
    item->Data[size_t(slot)] = value;
}

void TDBListedFieldStringList::Clear()
{
    FLastAdded = nullptr;
    FSortedIDList.clear();
    TFastStringList::Clear();
}

// --- the stored block ---
//
//   offset        size       content
//   0             4          L: bytes from offset 0 to the end of the last entry
//   4             4          header size, 12
//   8             4          Count
//   12            4          MaxItemID
//   16            8 x Count  ID index: {Int32 ItemID, Int32 position in value order}, by ID
//   16 + 8Count   ...        Count entries in value order: Int32 ItemID, Int32 ItemCnt, stream
//                            string value, then the extra strings as stream strings (only in
//                            dictionaries with extra data, from their stream version on)
//   L             4          filler, belongs to no block; the next block starts at L + 4

namespace {

// A block put together in memory: one write of the whole block costs less than a device
// call per number and per text, which a dictionary of a million values would make.
class TBlockWriter
{
public:
    void Int32(int32_t value)
    {
        const qsizetype at = FBytes.size();
        FBytes.resize(at + 4);
        qToLittleEndian<int32_t>(value, FBytes.data() + at);
    }

    void String(const QString& text)
    {
        const qsizetype at = FBytes.size();
        FBytes.resize(at + StreamStringSize(text.size()));
        PutStreamString(FBytes.data() + at, text);
    }

    void Reserve(qsizetype bytes) { FBytes.reserve(bytes); }
    void SetInt32At(qsizetype at, int32_t value) { qToLittleEndian<int32_t>(value, FBytes.data() + at); }
    qsizetype Size() const { return FBytes.size(); }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
};

// Fields of a block in memory, each checked against the block's end.
class TBlockReader
{
public:
    TBlockReader(const char* data, qsizetype size) : FAt(data), FEnd(data + size) {}

    bool Int32(int32_t& value)
    {
        if (FEnd - FAt < 4)
            return false;
        value = qFromLittleEndian<int32_t>(FAt);
        FAt += 4;
        return true;
    }

    int64_t Position(const char* start) const { return FAt - start; }

    bool Skip(int64_t bytes)
    {
        if (bytes < 0 || FEnd - FAt < bytes)
            return false;
        FAt += bytes;
        return true;
    }

    // A stream string; a negative count reads as an empty text, as everywhere in the stream.
    bool String(QString& text)
    {
        int32_t count = 0;
        if (!Int32(count))
            return false;
        if (count <= 0) {
            text.clear();
            return true;
        }
        if (FEnd - FAt < count)
            return false;
        if (count == 2 && uchar(FAt[0]) == 0xFF && uchar(FAt[1]) == 0xFE) {
            // An empty UTF-16 text, as most extra strings are: the empty (not null) text that
            // StoredStreamText gives for it, kept where the string holds one already.
            if (text.isNull() || !text.isEmpty())
                text = QString(0, Qt::Uninitialized);
            FAt += 2;
            return true;
        }
        text = StoredStreamText(FAt, count);
        FAt += count;
        return true;
    }

private:
    const char* FAt;
    const char* FEnd;
};

} // namespace

bool TDBListedFieldStringList::SaveToStream(QIODevice& stream) const
{
    try {
        TBlockWriter block;
        block.Reserve(16 + 8 * qsizetype(Count()) + 24 * qsizetype(Count()));
        block.Int32(0); // the block's length, known at its end
        block.Int32(12);
        block.Int32(Count());
        block.Int32(FMaxItemID);
        for (const PFastStringListItem item : FSortedIDList) {
            block.Int32(item->ItemID);
            block.Int32(RankOf(*item));
        }
        for (const PFastStringListItem item : Entries()) {
            block.Int32(item->ItemID);
            block.Int32(item->ItemCnt);
            block.String(item->Value);
            for (int i = 0; i < ExtraCount(); ++i)
                block.String(item->Data ? item->Data[size_t(i)] : QString());
        }
        if (block.Size() > std::numeric_limits<int32_t>::max())
            return false;
        block.SetInt32At(0, int32_t(block.Size()));
        block.Int32(0); // the filler after the block
        return stream.write(block.Bytes()) == block.Size();
    } catch (...) {
        return false;
    }
}

bool TDBListedFieldStringList::LoadFromStream(QIODevice& stream, uint32_t streamVer)
{
    Clear();
    const qint64 remaining = stream.isSequential() ? stream.bytesAvailable() : stream.size() - stream.pos();
    int32_t length = 0;
    if (stream.peek(reinterpret_cast<char*>(&length), 4) != 4)
        return false;
    length = qFromLittleEndian(length);
    if (length < 16 || int64_t(length) + 4 > remaining) // the filler must be there too
        return false;
    const QByteArray block = stream.read(int64_t(length) + 4);
    return block.size() == int64_t(length) + 4 && LoadFromBytes(block.constData(), block.size(), streamVer);
}

bool TDBListedFieldStringList::LoadFromBytes(const char* block, qsizetype size, uint32_t streamVer)
{
    Clear();
    try {
        return ReadBlock(block, size, streamVer);
    } catch (...) {
        return false;
    }
}

namespace {

// The stored ID index, where it is the one the entries give: IDs rising, each with the place
// of its entry (ids holds the entries' IDs in stored order). A file written here has such an
// index, and taking it spares sorting the IDs.
bool TakeStoredIDIndex(const char* index, const std::vector<int32_t>& ids,
                       const std::vector<std::unique_ptr<TFastStringListItem>>& items,
                       std::vector<PFastStringListItem>& byID)
{
    byID.clear();
    byID.reserve(ids.size());
    int64_t last = std::numeric_limits<int64_t>::min();
    for (size_t k = 0; k < ids.size(); ++k) {
        const int32_t id = qFromLittleEndian<int32_t>(index + 8 * k);
        const int32_t at = qFromLittleEndian<int32_t>(index + 8 * k + 4);
        if (id <= last || at < 0 || size_t(at) >= ids.size() || ids[size_t(at)] != id) {
            byID.clear();
            return false;
        }
        last = id;
        byID.push_back(items[size_t(at)].get());
    }
    return true;
}

// The ID index sorted on the IDs beside the entries: no entry is visited per comparison. Each
// key holds the ID (biased, so that unsigned order is the IDs' order) above the entry's place,
// so that equal IDs keep the stored order.
void SortIDIndex(const std::vector<int32_t>& ids, const std::vector<std::unique_ptr<TFastStringListItem>>& items,
                 std::vector<PFastStringListItem>& byID)
{
    std::vector<uint64_t> keys;
    keys.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        keys.push_back(uint64_t(uint32_t(ids[i]) ^ 0x8000'0000u) << 32 | uint64_t(i));
    std::sort(keys.begin(), keys.end());
    byID.clear();
    byID.reserve(keys.size());
    for (const uint64_t key : keys)
        byID.push_back(items[size_t(key & 0xFFFF'FFFFu)].get());
}

} // namespace

bool TDBListedFieldStringList::ReadBlock(const char* block, qsizetype size, uint32_t streamVer)
{
    TBlockReader reader(block, size);
    int32_t length = 0, headerSize = 0, count = 0, maxItemID = 0;
    if (!reader.Int32(length) || !reader.Int32(headerSize) || headerSize < 12 || length < 4 + int64_t(headerSize) ||
        int64_t(length) + 4 > size || !reader.Int32(count) || !reader.Int32(maxItemID))
        return false;
    if (!reader.Skip(headerSize - 12))
        return false;
    // Every entry needs its 8 bytes in the index and at least 12 of its own: a count the
    // block cannot hold is damage, not a reason to allocate.
    if (count < 0 || int64_t(count) * 20 > int64_t(length) - 4 - headerSize)
        return false;
    const char* storedIndex = block + reader.Position(block);
    if (!reader.Skip(int64_t(count) * 8)) // the ID index is taken only where the entries confirm it
        return false;
    const bool extra = ExtraCount() > 0 && streamVer >= FExtraDataSince;
    std::vector<QString> extras(size_t(extra ? ExtraCount() : 0));
    std::vector<std::unique_ptr<TFastStringListItem>> items;
    std::vector<int32_t> ids;
    items.reserve(size_t(count));
    ids.reserve(size_t(count));
    bool ok = true;
    // Each value is checked against the one before it while both are fresh in the cache, where
    // the quick order is there; else once all are read (a large catalogue's first load works
    // out the quick order meanwhile).
    const bool checkAsRead = QuickDictionaryOrderReady();
    bool inOrder = checkAsRead;
    for (int32_t i = 0; i < count && ok; ++i) {
        auto item = std::make_unique<TFastStringListItem>();
        ok = reader.Int32(item->ItemID) && reader.Int32(item->ItemCnt) && reader.String(item->Value);
        bool anyExtra = false;
        for (size_t s = 0; s < extras.size() && ok; ++s) {
            ok = reader.String(extras[s]);
            anyExtra = anyExtra || !extras[s].isEmpty();
        }
        if (ok && anyExtra) { // most values carry no extra strings: no array for them
            item->Data = std::make_unique<QString[]>(extras.size());
            std::move(extras.begin(), extras.end(), item->Data.get());
        }
        if (!ok)
            break;
        if (inOrder && !items.empty() && CompareDictionaryValues(item->Value, items.back()->Value) < 0)
            inOrder = false;
        ids.push_back(item->ItemID);
        items.push_back(std::move(item));
    }
    // The entries end where the block says: a block read with another version's shape (or
    // damaged) does not end there.
    ok = ok && reader.Position(block) == length;
    int64_t nextID = maxItemID;
    for (const int32_t id : ids)
        nextID = std::max(nextID, int64_t(id) + 1); // new IDs never meet stored ones
    maxItemID = int32_t(std::min<int64_t>(nextID, std::numeric_limits<int32_t>::max()));
    if (!(ok && size_t(count) == ids.size() && TakeStoredIDIndex(storedIndex, ids, items, FSortedIDList)))
        SortIDIndex(ids, items, FSortedIDList);
    FMaxItemID = maxItemID;
    TakeEntries(items, inOrder);
    return ok;
}
