#include "catalogue/KXItemTable.h"

#include "items/KXPathOrder.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr size_t MaxChunk = 512;
constexpr size_t ChunkGrowth = 64; // chunks grow in steps, so little room stands empty
// Chunks made from a list are three quarters full: inserting finds room before splitting.
static_assert(TKXItemTable::SliceFill == MaxChunk * 3 / 4);

template <class T> void MakeRoom(std::vector<T>& entries)
{
    if (entries.size() < entries.capacity())
        return;
    entries.reserve(std::min(MaxChunk + 1, entries.size() + ChunkGrowth));
}

QStringView PathOf(TDBFieldID id)
{
    return id->FilePath();
}

} // namespace

// Binary search over a chunk: the first position whose path is not below the key (or, with
// after set, is above it). Prints decide most steps; where they are equal the record's path is
// read, and since records lie far apart in memory, both possible next records are fetched
// while the current one is compared.
size_t TKXItemTable::Bound(const Chunk& chunk, QStringView folded, bool after, bool* equal)
{
    const std::vector<Entry>& entries = chunk.Entries;
    const qsizetype prefix = chunk.PrefixLength;
    if (CommonFoldedPrefix(chunk.FirstKey, folded) < prefix) {
        // The key leaves the chunk's common prefix: it sorts before or after all its paths.
        return QStringView(folded).compare(chunk.FirstKey) < 0 ? 0 : entries.size();
    }
    const uint64_t print = PathPrint(folded, prefix);
    size_t lo = 0, hi = entries.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        int c;
        if (print != entries[mid].Print) {
            c = print < entries[mid].Print ? -1 : 1;
        } else {
            if (lo < mid)
                entries[(lo + mid) / 2].Id->PrefetchPath();
            if (mid + 1 < hi)
                entries[(mid + 1 + hi) / 2].Id->PrefetchPath();
            // Prefix and print are equal: compare what follows them.
            const QStringView path = PathOf(entries[mid].Id);
            const qsizetype skip = std::min({qsizetype(prefix) + 4, folded.size(), path.size()});
            c = CompareFoldedToPath(folded.sliced(skip), path.sliced(skip));
        }
        if (c > 0 || (after && c == 0)) {
            lo = mid + 1;
        } else {
            hi = mid;
            if (c == 0 && equal)
                *equal = true;
        }
    }
    return lo;
}

void TKXItemTable::RefreshPrints(Chunk& chunk)
{
    chunk.FirstKey = FoldPath(PathOf(chunk.Entries.front().Id));
    chunk.PrefixLength = int(CommonFoldedPrefix(chunk.FirstKey, PathOf(chunk.Entries.back().Id)));
    for (Entry& entry : chunk.Entries)
        entry.Print = PathPrint(PathOf(entry.Id), chunk.PrefixLength);
}

TKXItemTable::Chunk TKXItemTable::MakeChunk(const TDBFieldID* first, const TDBFieldID* last)
{
    Chunk chunk;
    chunk.Entries.reserve(size_t(last - first));
    for (const TDBFieldID* id = first; id != last; ++id)
        chunk.Entries.push_back({0, *id});
    RefreshPrints(chunk);
    return chunk;
}

TKXItemTable::Chunk TKXItemTable::MakeChunk(const Entry* first, const Entry* last)
{
    Chunk chunk;
    chunk.Entries.assign(first, last);
    RefreshPrints(chunk);
    return chunk;
}

TDBFieldID TKXItemTable::At(int index) const
{
    int offset = 0;
    const int chunk = ChunkOfIndex(index, offset);
    return FChunks[size_t(chunk)].Entries[size_t(offset)].Id;
}

int TKXItemTable::Find(QStringView path, bool& found) const
{
    found = false;
    if (FChunks.empty())
        return 0;
    TFoldedKey buffer;
    const QStringView folded = FoldPathInto(path, buffer);
    const int chunk = ChunkOfKey(folded);
    const Chunk& c = FChunks[size_t(chunk)];
    const size_t lo = Bound(c, folded, false, &found);
    if (found && (lo >= c.Entries.size() || CompareFoldedToPath(folded, PathOf(c.Entries[lo].Id)) != 0))
        found = false;
    return Prefix(chunk) + int(lo);
}

int TKXItemTable::InsertSorted(TDBFieldID id)
{
    if (FChunks.empty()) {
        Insert(0, id);
        return 0;
    }
    TFoldedKey buffer;
    const QStringView folded = FoldPathInto(PathOf(id), buffer);
    const int chunk = ChunkOfKey(folded);
    const size_t lo = Bound(FChunks[size_t(chunk)], folded, true, nullptr);
    const int index = Prefix(chunk) + int(lo);
    InsertInChunk(chunk, int(lo), id);
    return index;
}

void TKXItemTable::Insert(int index, TDBFieldID id)
{
    if (FChunks.empty()) {
        FChunks.push_back(MakeChunk(&id, &id + 1));
        FCount = 1;
        RebuildTree();
        return;
    }
    int offset = 0;
    int chunk = 0;
    if (index >= FCount) {
        chunk = int(FChunks.size()) - 1;
        offset = int(FChunks.back().Entries.size());
    } else {
        chunk = ChunkOfIndex(index, offset);
    }
    InsertInChunk(chunk, offset, id);
}

void TKXItemTable::InsertInChunk(int chunk, int offset, TDBFieldID id)
{
    Chunk& c = FChunks[size_t(chunk)];
    MakeRoom(c.Entries);
    const QStringView path = PathOf(id);
    c.Entries.insert(c.Entries.begin() + offset, {PathPrint(path, c.PrefixLength), id});
    ++FCount;
    if (offset == 0 || offset + 1 == int(c.Entries.size())) {
        // A path at either end may share less with the others than the chunk's prefix.
        if (offset == 0)
            c.FirstKey = FoldPath(path);
        if (CommonFoldedPrefix(c.FirstKey, PathOf(c.Entries.back().Id)) < c.PrefixLength)
            RefreshPrints(c);
    }
    if (c.Entries.size() > MaxChunk)
        SplitChunk(chunk);
    else
        AddToTree(chunk, 1);
}

void TKXItemTable::RemoveAt(int index)
{
    int offset = 0;
    const int chunk = ChunkOfIndex(index, offset);
    Chunk& c = FChunks[size_t(chunk)];
    c.Entries.erase(c.Entries.begin() + offset);
    --FCount;
    if (c.Entries.empty()) {
        FChunks.erase(FChunks.begin() + chunk);
        RebuildTree();
        return;
    }
    if (offset == 0) // the prefix stays shared by the rest; the first path is another one
        c.FirstKey = FoldPath(PathOf(c.Entries.front().Id));
    AddToTree(chunk, -1);
}

void TKXItemTable::Assign(const std::vector<TDBFieldID>& ids)
{
    std::vector<TSlice> slices;
    slices.push_back(MakeSlice(ids.data(), ids.size()));
    AssignSlices(slices);
}

TKXItemTable::TSlice TKXItemTable::MakeSlice(const TDBFieldID* ids, size_t count)
{
    TSlice slice;
    slice.Count = count;
    slice.Chunks.reserve((count + SliceFill - 1) / SliceFill);
    for (size_t start = 0; start < count; start += SliceFill)
        slice.Chunks.push_back(MakeChunk(ids + start, ids + std::min(count, start + SliceFill)));
    return slice;
}

void TKXItemTable::AssignSlices(std::vector<TSlice>& slices)
{
    FChunks.clear();
    size_t chunks = 0, count = 0;
    for (const TSlice& slice : slices) {
        chunks += slice.Chunks.size();
        count += slice.Count;
    }
    FChunks.reserve(chunks);
    for (TSlice& slice : slices)
        std::move(slice.Chunks.begin(), slice.Chunks.end(), std::back_inserter(FChunks));
    slices.clear();
    FCount = int(count);
    RebuildTree();
}

std::vector<TDBFieldID> TKXItemTable::ToVector() const
{
    std::vector<TDBFieldID> ids;
    ids.reserve(size_t(FCount));
    ForEach([&ids](int, TDBFieldID id) { ids.push_back(id); });
    return ids;
}

void TKXItemTable::Clear()
{
    FChunks.clear();
    FTree.clear();
    FCount = 0;
}

// The last chunk whose first path is not above the key (the first chunk for a key below all).
int TKXItemTable::ChunkOfKey(QStringView folded) const
{
    size_t lo = 1, hi = FChunks.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (QStringView(FChunks[mid].FirstKey).compare(folded) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return int(lo) - 1;
}

int TKXItemTable::ChunkOfIndex(int index, int& offset) const
{
    // Fenwick descent: the largest chunk prefix that stays at or below index.
    int position = 0;
    int remaining = index;
    int step = 1;
    while (step * 2 <= int(FChunks.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = position + step;
        if (next <= int(FChunks.size()) && FTree[size_t(next)] <= remaining) {
            position = next;
            remaining -= FTree[size_t(next)];
        }
    }
    offset = remaining;
    return position;
}

int TKXItemTable::Prefix(int chunk) const
{
    int sum = 0;
    for (int i = chunk; i > 0; i -= i & -i)
        sum += FTree[size_t(i)];
    return sum;
}

void TKXItemTable::AddToTree(int chunk, int delta)
{
    for (size_t i = size_t(chunk) + 1; i < FTree.size(); i += i & (~i + 1))
        FTree[i] += delta;
}

void TKXItemTable::RebuildTree()
{
    FTree.assign(FChunks.size() + 1, 0);
    for (size_t i = 1; i < FTree.size(); ++i) {
        FTree[i] += int(FChunks[i - 1].Entries.size());
        const size_t parent = i + (i & (~i + 1));
        if (parent < FTree.size())
            FTree[parent] += FTree[i];
    }
}

void TKXItemTable::SplitChunk(int chunk)
{
    Chunk& c = FChunks[size_t(chunk)];
    const size_t half = c.Entries.size() / 2;
    const Entry* entries = c.Entries.data();
    Chunk upper = MakeChunk(entries + half, entries + c.Entries.size());
    Chunk lower = MakeChunk(entries, entries + half);
    FChunks[size_t(chunk)] = std::move(lower);
    FChunks.insert(FChunks.begin() + chunk + 1, std::move(upper));
    RebuildTree();
}
