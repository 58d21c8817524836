/*
 * Keeps record IDs in path order in a list of chunks, none of them ever empty. A search by path
 * first picks a chunk by its cached first key and then halves the range inside it; a search by
 * position descends the tree of chunk sizes. Changes within a chunk adjust the tree, while adding
 * or dropping a chunk rebuilds it, since all later chunks shift. The table holds IDs without
 * owning the records.
 */
#include "KXItemTable.h"

#include "KXPathOrder.h"

#include <algorithm>

namespace {

constexpr size_t MaxChunk = 512;

QStringView PathOf(TDBFieldID id)
{
    return id->DynDat.View(dsFilePath);
}

} // namespace

// The index must lie in 0..Count() - 1; at Count() the descent would end past the last chunk.
TDBFieldID TKXItemTable::At(int index) const
{
    int offset = 0;
    const int chunk = ChunkOfIndex(index, offset);
    return FChunks[size_t(chunk)].Items[size_t(offset)];
}

// When equal paths span several chunks, the position is that of the first equal one in the last
// such chunk, not the first in the table.
int TKXItemTable::Find(QStringView path, bool& found) const
{
    found = false;
    if (FChunks.empty())
        return 0;
    const QString folded = FoldPath(path);
    const int chunk = ChunkOfKey(folded);
    const std::vector<TDBFieldID>& items = FChunks[size_t(chunk)].Items;
    // lower bound inside the chunk
    size_t lo = 0, hi = items.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = CompareFoldedToPath(folded, PathOf(items[mid]));
        if (c > 0) {
            lo = mid + 1;
        } else {
            hi = mid;
            if (c == 0)
                found = true;
        }
    }
    // In an ordered chunk the match ends up at lo. After Assign with ids in another order it may
    // lie elsewhere, so the entry at lo is compared again.
    if (found && (lo >= items.size() || CompareFoldedToPath(folded, PathOf(items[lo])) != 0))
        found = false;
    return Prefix(chunk) + int(lo);
}

int TKXItemTable::InsertSorted(TDBFieldID id)
{
    if (FChunks.empty()) {
        Insert(0, id);
        return 0;
    }
    const QString folded = FoldPath(PathOf(id));
    const int chunk = ChunkOfKey(folded);
    const std::vector<TDBFieldID>& items = FChunks[size_t(chunk)].Items;
    // upper bound: after equal paths
    size_t lo = 0, hi = items.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (CompareFoldedToPath(folded, PathOf(items[mid])) >= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int index = Prefix(chunk) + int(lo);
    // ChunkOfKey gives the last chunk that can hold the path, so the new entry follows equal paths
    // in earlier chunks as well.
    InsertInChunk(chunk, int(lo), id);
    return index;
}

void TKXItemTable::Insert(int index, TDBFieldID id)
{
    if (FChunks.empty()) {
        FChunks.push_back(Chunk{{id}, FoldPath(PathOf(id))});
        FCount = 1;
        RebuildTree();
        return;
    }
    int offset = 0;
    int chunk = 0;
    // An index at the end belongs to no chunk, so the entry is appended to the last one instead of
    // being looked up in the tree.
    if (index >= FCount) {
        chunk = int(FChunks.size()) - 1;
        offset = int(FChunks.back().Items.size());
    } else {
        chunk = ChunkOfIndex(index, offset);
    }
    InsertInChunk(chunk, offset, id);
}

void TKXItemTable::InsertInChunk(int chunk, int offset, TDBFieldID id)
{
    std::vector<TDBFieldID>& items = FChunks[size_t(chunk)].Items;
    items.insert(items.begin() + offset, id);
    ++FCount;
    // A new front entry changes the chunk's key, and ChunkOfKey would go wrong with the old one.
    if (offset == 0)
        RefreshKey(chunk);
    // A split rebuilds the tree from the real sizes, so the new entry must not be added to it a
    // second time.
    if (items.size() > MaxChunk)
        SplitChunk(chunk);
    else
        AddToTree(chunk, 1);
}

void TKXItemTable::RemoveAt(int index)
{
    int offset = 0;
    const int chunk = ChunkOfIndex(index, offset);
    std::vector<TDBFieldID>& items = FChunks[size_t(chunk)].Items;
    items.erase(items.begin() + offset);
    --FCount;
    // An empty chunk has no front entry to take a key from, so it is dropped at once.
    if (items.empty()) {
        FChunks.erase(FChunks.begin() + chunk);
        RebuildTree();
        return;
    }
    if (offset == 0)
        RefreshKey(chunk);
    AddToTree(chunk, -1);
}

void TKXItemTable::Assign(const std::vector<TDBFieldID>& ids)
{
    FChunks.clear();
    // Chunks start three quarters full, so each has room for 128 inserts before it splits: 1000
    // ids make chunks of 384, 384 and 232.
    const size_t fill = MaxChunk * 3 / 4;
    for (size_t start = 0; start < ids.size(); start += fill) {
        const size_t end = std::min(ids.size(), start + fill);
        Chunk chunk;
        chunk.Items.assign(ids.begin() + ptrdiff_t(start), ids.begin() + ptrdiff_t(end));
        chunk.FirstKey = FoldPath(PathOf(chunk.Items.front()));
        FChunks.push_back(std::move(chunk));
    }
    FCount = int(ids.size());
    RebuildTree();
}

std::vector<TDBFieldID> TKXItemTable::ToVector() const
{
    std::vector<TDBFieldID> ids;
    ids.reserve(size_t(FCount));
    for (const Chunk& chunk : FChunks)
        ids.insert(ids.end(), chunk.Items.begin(), chunk.Items.end());
    return ids;
}

void TKXItemTable::Clear()
{
    FChunks.clear();
    FTree.clear();
    FCount = 0;
}

// Counts reserved capacity rather than used entries, and leaves out the records themselves.
size_t TKXItemTable::HeapBytes() const
{
    size_t bytes = FChunks.capacity() * sizeof(Chunk) + FTree.capacity() * sizeof(int);
    for (const Chunk& chunk : FChunks)
        bytes += chunk.Items.capacity() * sizeof(TDBFieldID) + size_t(chunk.FirstKey.capacity()) * 2;
    return bytes;
}

// The last chunk whose first path is not above the key (the first chunk for a key below all).
int TKXItemTable::ChunkOfKey(QStringView folded) const
{
    // Starting at 1 makes chunk 0 the fallback. With first keys a, f, m, the key h gives chunk 1.
    // Callers check for an empty table first.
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
    // With chunk sizes 3, 4, 2 the tree holds 3, 7, 2. For index 5, step 2 fails as 7 > 5, then
    // step 1 takes 3, giving chunk 1 and offset 2.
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

// Sums the sizes of the chunks before this one; clearing the lowest set bit of i moves to the
// preceding range.
int TKXItemTable::Prefix(int chunk) const
{
    int sum = 0;
    for (int i = chunk; i > 0; i -= i & -i)
        sum += FTree[size_t(i)];
    return sum;
}

void TKXItemTable::AddToTree(int chunk, int delta)
{
    // The expression i & (~i + 1) is the lowest set bit; adding it leads to the next node whose
    // range covers this chunk.
    for (size_t i = size_t(chunk) + 1; i < FTree.size(); i += i & (~i + 1))
        FTree[i] += delta;
}

void TKXItemTable::RebuildTree()
{
    FTree.assign(FChunks.size() + 1, 0);
    // Each node passes its finished sum to its parent, so one pass over the chunks is enough.
    for (size_t i = 1; i < FTree.size(); ++i) {
        FTree[i] += int(FChunks[i - 1].Items.size());
        const size_t parent = i + (i & (~i + 1));
        if (parent < FTree.size())
            FTree[parent] += FTree[i];
    }
}

void TKXItemTable::SplitChunk(int chunk)
{
    std::vector<TDBFieldID>& items = FChunks[size_t(chunk)].Items;
    const size_t half = items.size() / 2;
    Chunk upper;
    upper.Items.reserve(MaxChunk);
    upper.Items.assign(items.begin() + ptrdiff_t(half), items.end());
    upper.FirstKey = FoldPath(PathOf(upper.Items.front()));
    // The lower half is cut before the insert below, which may move the chunks and leave items
    // dangling. Its front entry stays, so its key remains right.
    items.resize(half);
    FChunks.insert(FChunks.begin() + chunk + 1, std::move(upper));
    RebuildTree();
}

void TKXItemTable::RefreshKey(int chunk)
{
    Chunk& c = FChunks[size_t(chunk)];
    c.FirstKey = FoldPath(PathOf(c.Items.front()));
}
