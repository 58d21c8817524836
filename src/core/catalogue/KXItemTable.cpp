#include "catalogue/KXItemTable.h"

#include "items/KXPathOrder.h"

#include <algorithm>
#include <atomic>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KX_TABLE_SSE2 1
#endif
#include <bit>
#include <iterator>

namespace {

constexpr size_t MaxChunk = 256;
constexpr size_t ChunkGrowth = 64; // chunks grow in steps, so little room stands empty
// Chunks made from a list are three quarters full: inserting finds room before splitting.
static_assert(TKXItemTable::SliceFill == MaxChunk * 3 / 4);

// A step: the characters an entry's path shares with the path before it, capped at what the
// top 13 bits hold, above the print of the characters that follow. Keys longer than the cap are
// searched by their paths alone, so a capped count only ever stands for "more than the key".
constexpr int PrintBits = PathPrintUnits * PathPrintUnitBits;
constexpr qsizetype LongestShare = (qsizetype(1) << (64 - PrintBits)) - 1;

uint64_t MakeStep(qsizetype shared, uint64_t print)
{
    return uint64_t(std::min(shared, LongestShare)) << PrintBits | print;
}

qsizetype SharedOf(uint64_t step)
{
    return qsizetype(step >> PrintBits);
}

uint64_t PrintOf(uint64_t step)
{
    return step & ((uint64_t(1) << PrintBits) - 1);
}

// Leading units two different prints have alike.
qsizetype UnitsAlike(uint64_t a, uint64_t b)
{
    return (std::countl_zero(a ^ b) - (64 - PrintBits)) / PathPrintUnitBits;
}

// The first entry from i on that shares no more than shared characters with the path before.
size_t PassDeeper(const uint64_t* steps, size_t i, size_t count, qsizetype shared)
{
#ifdef KX_TABLE_SSE2
    // The count lies in the upper half of a step, above print bits: the upper halves of a count
    // above shared are those from deeperFrom on, compared unsigned (biased, as SSE2 compares
    // signed numbers).
    const uint32_t deeperFrom = uint32_t(shared + 1) << (PrintBits - 32);
    const __m128i bias = _mm_set1_epi32(int(0x80000000u));
    const __m128i limit = _mm_set1_epi32(int((deeperFrom - 1) ^ 0x80000000u));
    const auto uppers = [&](const uint64_t* pair) { // the upper halves of four steps
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pair)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pair + 2)));
        return _mm_xor_si128(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))), bias);
    };
    for (; i + 8 <= count; i += 8) {
        const __m128i deeperEach =
            _mm_packs_epi32(_mm_cmpgt_epi32(uppers(steps + i), limit), _mm_cmpgt_epi32(uppers(steps + i + 4), limit));
        const unsigned deeper = unsigned(_mm_movemask_epi8(deeperEach));
        if (deeper != 0xFFFF)
            return i + size_t(std::countr_zero(~deeper & 0xFFFF)) / 2;
    }
#endif
    while (i < count && SharedOf(steps[i]) > shared)
        ++i;
    return i;
}

// Sign of one folded path against another, both alike before from (at most), and the length
// of their common start.
int CompareFoldedFrom(QStringView a, QStringView b, qsizetype from, qsizetype& alike)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = std::min(from, n);
    while (i < n && a.utf16()[i] == b.utf16()[i])
        ++i;
    alike = i;
    if (i < n)
        return a.utf16()[i] < b.utf16()[i] ? -1 : 1;
    return (a.size() > b.size()) - (a.size() < b.size());
}

QStringView PathOf(TDBFieldID id)
{
    return id->FilePath();
}

} // namespace

// A search remembers, per thread, the table, its stamp, the folded key and what it learnt, so
// that inserting that key at the position found right after (the catalogue's add: find, make
// the record, insert) does not walk the chunk again.
struct TKXItemTable::LastSearch
{
    const TKXItemTable* Table = nullptr;
    uint64_t Stamp = 0;
    int Index = -1;
    int Chunk = -1;
    Place Found;
    TFoldedKey Key;
    TFoldedKey Path; // the key as given, so that an insert knows it by one plain compare
};

TKXItemTable::LastSearch& TKXItemTable::ThisThreadsSearch()
{
    thread_local LastSearch search;
    return search;
}

uint64_t TKXItemTable::NewStamp()
{
    static std::atomic<uint64_t> stamps{0};
    return stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The first position whose path is not below the key (or, with after set, is above it).
//
// The walk keeps how many characters the key shares with the entry before the current one (the
// chunk's prefix before the first entry, which the key shares). An entry that shares more than
// that with its predecessor sorts on the same side of the key as the predecessor: below it. One
// that shares less branches off upwards where the key still follows the predecessor: above
// it. Only where both leave the predecessor at the same character do the three characters
// kept there decide, and where those agree too, the record's path. Long stretches of entries
// of one folder are passed over by the first rule without touching anything but the steps.
TKXItemTable::Place TKXItemTable::Bound(int chunkIndex, QStringView folded, bool after, bool* equal) const
{
    const Chunk& chunk = FChunks[size_t(chunkIndex)];
    const size_t count = chunk.Ids.size();
    const qsizetype prefix = chunk.PrefixLength;
    if (folded.size() < prefix || !StartsLikeFirst(chunkIndex, folded, prefix)) {
        // The key leaves the chunk's common prefix: it sorts before or after all its paths.
        qsizetype alike = 0;
        return {CompareWithFirst(chunkIndex, folded, 0, alike) > 0 ? 0 : count};
    }
    if (folded.size() >= LongestShare)
        return {BoundByPaths(chunk, folded, after, equal)};
    const uint64_t* steps = chunk.Steps.data();
    qsizetype shared = prefix;
    size_t i = 0;
    // The walk reads the steps front to back, and the chunk is seldom in the cache: all their
    // lines are asked for at once instead of one after the other.
    for (size_t line = 0; line < count; line += 64 / sizeof(uint64_t))
        __builtin_prefetch(steps + line);
    for (;;) {
        i = PassDeeper(steps, i, count, shared);
        if (i == count)
            return {count, shared};
        if (SharedOf(steps[i]) < shared)
            return {i, shared, SharedOf(steps[i])};
        const uint64_t mine = FoldedPathPrint(folded, shared);
        const uint64_t theirs = PrintOf(steps[i]);
        if (mine != theirs) {
            const qsizetype alike = shared + UnitsAlike(mine, theirs);
            if (mine < theirs)
                return {i, shared, alike};
            shared = alike;
            ++i;
            continue;
        }
        const QStringView path = PathOf(chunk.Ids[i]);
        const qsizetype skip = std::min({shared + PathPrintUnits, folded.size(), path.size()});
        qsizetype alike = 0;
        const int c = CompareFoldedToPath(folded.sliced(skip), path.sliced(skip), alike);
        alike += skip;
        if (c < 0 || (c == 0 && !after)) {
            if (c == 0 && equal)
                *equal = true;
            return {i, shared, alike};
        }
        shared = alike;
        ++i;
    }
}

// A walk in path order and a merge of a table in path order add behind the last entry nearly
// every time: one compare with the last path tells so, and what the two share is the step the
// new entry gets. With orEqual, a key equal to the last path counts as behind it too (an
// insert after equal paths); a search needs it strictly above, or it would miss the equal one.
bool TKXItemTable::PastTheLast(QStringView folded, bool orEqual, Place& place) const
{
    const Chunk& last = FChunks.back();
    // A key below the last chunk's first path is told by a quick compare of two folded texts.
    qsizetype alikeFirst = 0;
    if (CompareWithFirst(int(FChunks.size()) - 1, folded, 0, alikeFirst) > 0)
        return false;
    qsizetype alike = 0;
    const int c = CompareFoldedToPath(folded, PathOf(last.Ids.back()), alike);
    if (c < 0 || (c == 0 && !orEqual))
        return false;
    place = {last.Ids.size()};
    // Below the chunk's prefix the key leaves the chunk's common start: the insert works out
    // the shorter prefix, as for any entry put at an end without a walk.
    if (alike >= last.PrefixLength)
        place.SharedBefore = alike;
    return true;
}

// The same by a binary search over the records' paths, for keys longer than a step can count.
size_t TKXItemTable::BoundByPaths(const Chunk& chunk, QStringView folded, bool after, bool* equal)
{
    size_t lo = 0, hi = chunk.Ids.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = CompareFoldedToPath(folded, PathOf(chunk.Ids[mid]));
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

void TKXItemTable::MakeRoom(Chunk& chunk)
{
    if (chunk.Ids.size() < chunk.Ids.capacity())
        return;
    const size_t room = std::min(MaxChunk + 1, chunk.Ids.size() + ChunkGrowth);
    chunk.Ids.reserve(room);
    chunk.Steps.reserve(room);
}

void TKXItemTable::SetStep(Chunk& chunk, size_t at, uint64_t step)
{
    chunk.Steps[at] = step;
}

// The step of the entry at from the paths of it and the entry before it.
void TKXItemTable::RefreshStep(Chunk& chunk, size_t at)
{
    if (at >= chunk.Ids.size())
        return;
    if (at == 0) {
        SetStep(chunk, 0, MakeStep(chunk.PrefixLength, FoldedPathPrint(chunk.FirstKey, chunk.PrefixLength)));
        return;
    }
    const QStringView path = PathOf(chunk.Ids[at]);
    const qsizetype shared = CommonPathPrefix(PathOf(chunk.Ids[at - 1]), path);
    SetStep(chunk, at, MakeStep(shared, PathPrint(path, shared)));
}

// First path, prefix and the first step, from the chunk's first and last paths.
void TKXItemTable::RefreshEnds(Chunk& chunk)
{
    chunk.FirstKey = FoldPath(PathOf(chunk.Ids.front()));
    chunk.PrefixLength = int(CommonFoldedPrefix(chunk.FirstKey, PathOf(chunk.Ids.back())));
    RefreshStep(chunk, 0);
}

// A chunk of the ids; steps, where given, are theirs within the chunk they come from (the
// first one's is made again).
TKXItemTable::Chunk TKXItemTable::MakeChunk(const TDBFieldID* first, const TDBFieldID* last, const uint64_t* steps)
{
    Chunk chunk;
    chunk.Ids.assign(first, last);
    if (steps) {
        chunk.Steps.assign(steps, steps + (last - first));
    } else {
        // Records lie far apart: each one's path is asked for a few steps ahead.
        constexpr size_t Ahead = 6;
        const size_t count = chunk.Ids.size();
        chunk.Steps.resize(count);
        for (size_t i = 0; i < std::min(count, Ahead); ++i)
            chunk.Ids[i]->PrefetchPath();
        for (size_t i = 1; i < count; ++i) {
            if (i + Ahead < count)
                chunk.Ids[i + Ahead]->PrefetchPath();
            RefreshStep(chunk, i);
        }
    }
    RefreshEnds(chunk);
    return chunk;
}

TDBFieldID TKXItemTable::At(int index) const
{
    int offset = 0;
    const int chunk = ChunkOfIndex(index, offset);
    return FChunks[size_t(chunk)].Ids[size_t(offset)];
}

int TKXItemTable::Find(QStringView path, bool& found) const
{
    found = false;
    if (FChunks.empty())
        return 0;
    LastSearch& search = ThisThreadsSearch();
    const QStringView folded = FoldPathInto(path, search.Key);
    int chunk = int(FChunks.size()) - 1;
    if (!PastTheLast(folded, false, search.Found)) {
        chunk = search.Table == this ? ChunkIfHolds(search.Chunk, folded) : -1;
        if (chunk < 0)
            chunk = ChunkOfKey(folded);
        search.Found = Bound(chunk, folded, false, &found);
    }
    search.Path.resize(path.size());
    std::copy(path.utf16(), path.utf16() + path.size(), search.Path.begin());
    search.Table = this;
    search.Stamp = FStamp;
    search.Chunk = chunk;
    search.Index = Prefix(chunk) + int(search.Found.At);
    return search.Index;
}

int TKXItemTable::InsertSorted(TDBFieldID id)
{
    if (FChunks.empty()) {
        Insert(0, id);
        return 0;
    }
    TFoldedKey buffer;
    const QStringView folded = FoldPathInto(PathOf(id), buffer);
    int chunk = int(FChunks.size()) - 1;
    Place place;
    if (!PastTheLast(folded, true, place)) {
        chunk = ChunkOfKey(folded);
        place = Bound(chunk, folded, true, nullptr);
    }
    const int index = Prefix(chunk) + int(place.At);
    InsertInChunk(chunk, place, id);
    return index;
}

void TKXItemTable::Insert(int index, TDBFieldID id)
{
    if (FChunks.empty()) {
        FChunks.push_back(MakeChunk(&id, &id + 1));
        FHeads.emplace_back();
        KeepHead(0);
        FCount = 1;
        RebuildTree();
        Changed();
        return;
    }
    const LastSearch& search = ThisThreadsSearch();
    if (search.Table == this && search.Stamp == FStamp && search.Index == index &&
        QStringView(search.Path.constData(), search.Path.size()) == PathOf(id)) {
        InsertInChunk(search.Chunk, search.Found, id);
        return;
    }
    int offset = 0;
    int chunk = 0;
    if (index >= FCount) {
        chunk = int(FChunks.size()) - 1;
        offset = int(FChunks.back().Ids.size());
    } else {
        chunk = ChunkOfIndex(index, offset);
    }
    InsertInChunk(chunk, Retrace(chunk, size_t(offset), PathOf(id)), id);
}

// The place a search for path finds at offset: a caller that found the position by a search a
// moment ago gets the same walk over steps and records that are still in the cache, and what
// it learns spares reading the neighbours. Anywhere else the place knows nothing but offset.
TKXItemTable::Place TKXItemTable::Retrace(int chunk, size_t offset, QStringView path) const
{
    TFoldedKey buffer;
    const Place place = Bound(chunk, FoldPathInto(path, buffer), false, nullptr);
    return place.At == offset ? place : Place{offset};
}

void TKXItemTable::InsertInChunk(int chunk, const Place& place, TDBFieldID id)
{
    Changed();
    Chunk& c = FChunks[size_t(chunk)];
    const size_t at = place.At;
    const bool walked = place.SharedBefore >= 0;
    const QStringView path = PathOf(id);
    MakeRoom(c);
    c.Ids.insert(c.Ids.begin() + ptrdiff_t(at), id);
    c.Steps.insert(c.Steps.begin() + ptrdiff_t(at), 0);
    ++FCount;
    if (at == 0) {
        c.FirstKey = FoldPath(path);
        KeepHead(chunk);
    }
    if (!walked && (at == 0 || at + 1 == c.Ids.size())) {
        // A path at either end may share less with the others than the chunk's prefix (one
        // that a walk reached shares it).
        const qsizetype shared = CommonFoldedPrefix(c.FirstKey, PathOf(c.Ids.back()));
        if (shared < c.PrefixLength) {
            c.PrefixLength = int(shared);
            RefreshStep(c, 0);
        }
    }
    if (walked)
        SetStep(c, at, MakeStep(place.SharedBefore, PathPrint(path, place.SharedBefore)));
    else
        RefreshStep(c, at);
    if (at + 1 < c.Ids.size()) {
        // The next entry shares no less with its new predecessor than with the old one.
        if (place.SharedAfter < 0)
            RefreshStep(c, at + 1);
        else if (place.SharedAfter != SharedOf(c.Steps[at + 1]))
            SetStep(c, at + 1, MakeStep(place.SharedAfter, PathPrint(PathOf(c.Ids[at + 1]), place.SharedAfter)));
    }
    if (c.Ids.size() > MaxChunk)
        SplitChunk(chunk);
    else
        AddToTree(chunk, 1);
}

void TKXItemTable::RemoveAt(int index)
{
    int offset = 0;
    const int chunk = ChunkOfIndex(index, offset);
    Changed();
    Chunk& c = FChunks[size_t(chunk)];
    c.Ids.erase(c.Ids.begin() + offset);
    c.Steps.erase(c.Steps.begin() + offset);
    --FCount;
    if (c.Ids.empty()) {
        FChunks.erase(FChunks.begin() + chunk);
        FHeads.erase(FHeads.begin() + chunk);
        RebuildTree();
        return;
    }
    if (offset == 0) { // the prefix stays shared by the rest; the first path is another one
        c.FirstKey = FoldPath(PathOf(c.Ids.front()));
        KeepHead(chunk);
    }
    RefreshStep(c, size_t(offset));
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
    return MakeSlice(ids, count, nullptr);
}

TKXItemTable::TSlice TKXItemTable::MakeSlice(const TDBFieldID* ids, size_t count, const uint64_t* steps)
{
    TSlice slice;
    slice.Count = count;
    slice.Chunks.reserve((count + SliceFill - 1) / SliceFill);
    for (size_t start = 0; start < count; start += SliceFill)
        slice.Chunks.push_back(
            MakeChunk(ids + start, ids + std::min(count, start + SliceFill), steps ? steps + start : nullptr));
    return slice;
}

uint64_t TKXItemTable::StepAfter(QStringView path, qsizetype shared)
{
    return MakeStep(shared, PathPrint(path, shared));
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
    KeepAllHeads();
    RebuildTree();
    Changed();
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
    FHeads.clear();
    FTree.clear();
    FCount = 0;
    Changed();
}

// The files of a folder go next to each other: a search most often ends in the chunk where
// this thread's last one did. That chunk, if it is the one ChunkOfKey gives (its first path
// not above the key, the next one's above it), else -1.
int TKXItemTable::ChunkIfHolds(int chunk, QStringView folded) const
{
    if (chunk < 0 || size_t(chunk) >= FChunks.size())
        return -1;
    qsizetype alike = 0;
    if (chunk > 0 && CompareWithFirst(chunk, folded, 0, alike) > 0)
        return -1;
    if (size_t(chunk) + 1 < FChunks.size() && CompareWithFirst(chunk + 1, folded, 0, alike) <= 0)
        return -1;
    return chunk;
}

// Sign of the chunk's first key against the folded key, both alike before from (at most), and
// the length of their common start. The kept head decides unless the key runs past it.
int TKXItemTable::CompareWithFirst(int chunk, QStringView folded, qsizetype from, qsizetype& alike) const
{
    const KeyHead& head = FHeads[size_t(chunk)];
    const int c = CompareFoldedFrom(QStringView(head.Units, head.Size), folded, from, alike);
    if (head.Whole || alike < std::min(qsizetype(head.Size), folded.size()))
        return c;
    return CompareFoldedFrom(FChunks[size_t(chunk)].FirstKey, folded, alike, alike);
}

// Whether the key's first length units are those of the chunk's first key (at most as long).
bool TKXItemTable::StartsLikeFirst(int chunk, QStringView folded, qsizetype length) const
{
    const KeyHead& head = FHeads[size_t(chunk)];
    if (length <= head.Size)
        return folded.first(length) == QStringView(head.Units, length);
    return folded.first(length) == QStringView(FChunks[size_t(chunk)].FirstKey).first(length);
}

void TKXItemTable::KeepHead(int chunk)
{
    const QString& key = FChunks[size_t(chunk)].FirstKey;
    KeyHead& head = FHeads[size_t(chunk)];
    head.Size = uint16_t(std::min(key.size(), KeyHead::Room));
    head.Whole = key.size() <= KeyHead::Room;
    std::copy_n(key.utf16(), head.Size, head.Units);
}

void TKXItemTable::KeepAllHeads()
{
    FHeads.resize(FChunks.size());
    for (size_t i = 0; i < FChunks.size(); ++i)
        KeepHead(int(i));
}

// The last chunk whose first path is not above the key (the first chunk for a key below all).
int TKXItemTable::ChunkOfKey(QStringView folded) const
{
    // The key's common starts with the first paths at both ends of the range: every first path
    // between them shares at least the shorter one, so its compare starts there.
    qsizetype belowAlike = 0, aboveAlike = 0;
    size_t lo = 1, hi = FChunks.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        qsizetype alike = 0;
        if (CompareWithFirst(int(mid), folded, std::min(belowAlike, aboveAlike), alike) <= 0) {
            lo = mid + 1;
            belowAlike = alike;
        } else {
            hi = mid;
            aboveAlike = alike;
        }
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
        FTree[i] += int(FChunks[i - 1].Ids.size());
        const size_t parent = i + (i & (~i + 1));
        if (parent < FTree.size())
            FTree[parent] += FTree[i];
    }
}

void TKXItemTable::SplitChunk(int chunk)
{
    Chunk& c = FChunks[size_t(chunk)];
    const size_t half = c.Ids.size() / 2;
    const TDBFieldID* ids = c.Ids.data();
    const uint64_t* steps = c.Steps.data();
    Chunk upper = MakeChunk(ids + half, ids + c.Ids.size(), steps + half);
    Chunk lower = MakeChunk(ids, ids + half, steps);
    FChunks[size_t(chunk)] = std::move(lower);
    FChunks.insert(FChunks.begin() + chunk + 1, std::move(upper));
    FHeads.insert(FHeads.begin() + chunk + 1, KeyHead());
    KeepHead(chunk);
    KeepHead(chunk + 1);
    RebuildTree();
}
