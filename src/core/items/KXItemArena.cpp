#include "items/KXItemArena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t Granule = 16;
constexpr size_t LargestClass = 1024;
constexpr size_t ClassCount = LargestClass / Granule + 1;
constexpr size_t RegionBytes = size_t(2) << 20; // one huge page
constexpr size_t HeadBytes = 64;                // a region's own bookkeeping, at its start
// What a batch cuts at a time: little at first, so that a short batch leaves no region mostly
// unused, then up to a whole region, so that threads that fill fresh memory side by side share
// no page table (whose lock each first touch of a page takes).
constexpr size_t FirstSpanBytes = 64 * 1024;
constexpr size_t LargestSpanBytes = RegionBytes - HeadBytes;
constexpr uint32_t PrefetchAhead = 3;           // cells of a class loaded ahead of their use
constexpr size_t PrefetchBytes = 384;
constexpr uint32_t MostCarvedRun = 4096;        // allocations of a class cut before the lists are asked again
// Regions are taken from the system a reservation of several at a time, each reservation
// twice the one before, up to a limit.
constexpr size_t FirstReservedRegions = 4;
constexpr size_t MostReservedRegions = 64;

size_t RoundUp(size_t bytes)
{
    return (bytes + Granule - 1) / Granule * Granule;
}

// What the arena knows of one region. A region whose every byte has come back is cut afresh,
// in address order, instead of being handed out again cell by cell from the free lists: a
// catalogue freed whole leaves its regions whole, and the next load writes them in a row
// (the cells of one size lie scattered over many pages; written in that order, every record
// costs an address translation and several cache misses).
struct TRegionHead
{
    uint64_t Generation = 0; // counts the times the region came back whole
    size_t Live = 0;         // bytes handed out and not given back
    size_t Listed = 0;       // of its cells on the free lists, from this generation
    bool Cutting = false;    // a cursor still cuts from it
};
static_assert(sizeof(TRegionHead) <= HeadBytes);

TRegionHead* HeadOf(const void* memory)
{
    return reinterpret_cast<TRegionHead*>(reinterpret_cast<uintptr_t>(memory) & ~uintptr_t(RegionBytes - 1));
}

// A free cell as listed: an entry from before its region came back whole is stale, and
// dropped when met.
struct TFreeCell
{
    void* Cell;
    uint64_t Generation;
};

class TArena
{
public:
    void* Allocate(size_t size)
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (void* cell = TakeListed(size))
            return cell;
        return CutLocked(size, FSingles, true);
    }

    void Free(void* memory, size_t size)
    {
        std::lock_guard<std::mutex> lock(FLock);
        GiveBack(memory, size);
    }

    // Moves up to count free cells of one size into cells; returns how many.
    size_t TakeCells(size_t size, void** cells, size_t count)
    {
        std::lock_guard<std::mutex> lock(FLock);
        size_t taken = 0;
        while (taken < count) {
            void* cell = TakeListed(size);
            if (!cell)
                break;
            cells[taken++] = cell;
        }
        return taken;
    }

    void GiveCells(size_t size, void* const* cells, size_t count)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = 0; i < count; ++i)
            GiveBack(cells[i], size);
    }

    // A fresh run of bytes (a multiple of the granule, at most a region's room). untouched
    // tells whether no byte of it was ever handed out since the system gave the region.
    char* TakeSpan(size_t bytes, bool& untouched)
    {
        std::lock_guard<std::mutex> lock(FLock);
        char* span = static_cast<char*>(CutLocked(bytes, FSpans, false));
        // A region cut for the first time is cut in address order: all behind the cursor is
        // as the system gave it.
        untouched = HeadOf(span)->Generation == 0;
        return span;
    }

    // The rest of a run taken with TakeSpan comes back.
    void GiveSpan(char* next, size_t left)
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (left == 0)
            return;
        TRegionHead* head = HeadOf(next);
        head->Live -= left;
        if (!ReclaimIfEmpty(head))
            ListRun(next, left);
    }

private:
    void* TakeListed(size_t size)
    {
        std::vector<TFreeCell>& cells = FFree[size / Granule];
        while (!cells.empty()) {
            const TFreeCell free = cells.back();
            cells.pop_back();
            TRegionHead* head = HeadOf(free.Cell);
            if (free.Generation != head->Generation) {
                --FStale; // its region was cut afresh since
                continue;
            }
            --head->Listed;
            head->Live += size;
            return free.Cell;
        }
        return nullptr;
    }

    // A cell that was handed out comes back.
    void GiveBack(void* memory, size_t size)
    {
        TRegionHead* head = HeadOf(memory);
        head->Live -= size;
        if (!ReclaimIfEmpty(head))
            List(memory, size, head);
    }

    void List(void* memory, size_t size, TRegionHead* head)
    {
        try {
            FFree[size / Granule].push_back({memory, head->Generation});
            ++head->Listed;
        } catch (const std::bad_alloc&) {
            // Out of memory for the list itself: the cell is lost until its region comes
            // back whole, nothing else is.
        }
    }

    // Lists a run of bytes that were not handed out, cut into cells.
    void ListRun(char* next, size_t left)
    {
        while (left >= Granule) {
            const size_t size = std::min(left, LargestClass) / Granule * Granule;
            List(next, size, HeadOf(next));
            next += size;
            left -= size;
        }
    }

    // A region none of whose bytes is handed out (and no cursor cuts) is kept for cutting
    // afresh; its listed cells turn stale.
    bool ReclaimIfEmpty(TRegionHead* head)
    {
        if (head->Live != 0 || head->Cutting)
            return false;
        try {
            FWhole.push_back(head);
        } catch (const std::bad_alloc&) {
            return false; // it stays a region of listed cells
        }
        ++head->Generation;
        FStale += head->Listed;
        head->Listed = 0;
        if (FStale > 4096 && FStale > ListedEntries() / 2)
            Sweep();
        return true;
    }

    size_t ListedEntries() const
    {
        size_t entries = 0;
        for (const std::vector<TFreeCell>& cells : FFree)
            entries += cells.size();
        return entries;
    }

    // Drops the stale entries, so that the lists do not grow with every catalogue freed.
    void Sweep()
    {
        for (std::vector<TFreeCell>& cells : FFree)
            std::erase_if(cells, [](const TFreeCell& free) { return free.Generation != HeadOf(free.Cell)->Generation; });
        FStale = 0;
    }

    // The region being cut, and the fresh regions reserved for it.
    struct TCutting
    {
        char* Next = nullptr;
        size_t Left = 0;
        char* Reserved = nullptr;
        size_t ReservedRegions = 0; // left from the last reservation
        size_t LastReservation = 0; // regions it held
    };

    void* CutLocked(size_t size, TCutting& cutting, bool hugePages)
    {
        if (cutting.Left < size)
            NewRegion(cutting, hugePages);
        void* memory = cutting.Next;
        cutting.Next += size;
        cutting.Left -= size;
        HeadOf(memory)->Live += size;
        return memory;
    }

    void NewRegion(TCutting& cutting, bool hugePages)
    {
        // The tail of the old region joins the free lists, so nothing is lost.
        if (cutting.Next) {
            TRegionHead* old = HeadOf(cutting.Next - 1);
            old->Cutting = false;
            if (!ReclaimIfEmpty(old))
                ListRun(cutting.Next, cutting.Left);
            cutting.Next = nullptr;
            cutting.Left = 0;
        }
        TRegionHead* head = nullptr;
        if (!FWhole.empty()) {
            head = FWhole.back();
            FWhole.pop_back();
        } else {
            head = new (FreshRegion(cutting, hugePages)) TRegionHead();
        }
        head->Cutting = true;
        cutting.Next = reinterpret_cast<char*>(head) + HeadBytes;
        cutting.Left = RegionBytes - HeadBytes;
    }

    // A region never used. A load fills hundreds of megabytes of fresh regions on several
    // threads: asking the system once a region would change the process's mappings as often,
    // and every change stalls the page faults of the other threads.
    static void* FreshRegion(TCutting& cutting, bool hugePages)
    {
        if (cutting.ReservedRegions == 0) {
            const size_t regions = cutting.LastReservation == 0
                                       ? FirstReservedRegions
                                       : std::min(2 * cutting.LastReservation, MostReservedRegions);
            cutting.Reserved = Reserve(regions * RegionBytes, hugePages);
            cutting.ReservedRegions = regions;
            cutting.LastReservation = regions;
        }
        char* region = cutting.Reserved;
        cutting.Reserved += RegionBytes;
        --cutting.ReservedRegions;
        return region;
    }

    // bytes of fresh memory at a region's alignment; committed page by page as it is written (or
    // a batch's span at once, see TArenaBatch::Prefault).
    static char* Reserve(size_t bytes, bool hugePages)
    {
        const size_t mapped = bytes + RegionBytes;
        void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(at);
        const uintptr_t aligned = (start + RegionBytes - 1) & ~uintptr_t(RegionBytes - 1);
        if (aligned > start)
            munmap(at, aligned - start);
        if (const uintptr_t end = aligned + bytes; end < start + mapped)
            munmap(reinterpret_cast<void*>(end), start + mapped - end);
        if (hugePages)
            madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // a hint; without it regions still work
        return reinterpret_cast<char*>(aligned);
    }

    std::mutex FLock;
    std::array<std::vector<TFreeCell>, ClassCount> FFree;
    std::vector<TRegionHead*> FWhole; // regions to cut afresh
    size_t FStale = 0;                // listed entries whose regions came back whole since
    // Single allocations (records added one at a time, visited in random order) come from
    // regions that ask for huge pages. Batches fill hundreds of megabytes of fresh memory in one
    // pass on several threads: there a huge page costs the system a 2 MiB clearing (and often a
    // compaction) at first touch, so their spans come from regions of ordinary pages.
    TCutting FSingles;
    TCutting FSpans;
};

TArena& Arena()
{
    // Never destroyed: records may still be freed while the program ends.
    static TArena* arena = new TArena();
    return *arena;
}

} // namespace

void* ArenaAllocate(size_t bytes)
{
    if (bytes > LargestClass)
        return ::operator new(bytes);
    return Arena().Allocate(RoundUp(bytes));
}

void ArenaFree(void* memory, size_t bytes)
{
    if (!memory)
        return;
    if (bytes > LargestClass) {
        ::operator delete(memory);
        return;
    }
    Arena().Free(memory, RoundUp(bytes));
}

static_assert(TArenaBatch::SizeClasses == ClassCount);
static_assert(TArenaBatch::GranuleBytes == Granule && TArenaBatch::LargestBytes == LargestClass);

TArenaBatch::TArenaBatch() : FCaches(std::make_unique<std::array<TClassCache, SizeClasses>>()) {}

TArenaBatch::~TArenaBatch()
{
    for (size_t c = 1; c < ClassCount; ++c) {
        const TClassCache& cache = (*FCaches)[c];
        if (cache.Count > 0)
            Arena().GiveCells(c * Granule, cache.Cells, cache.Count);
    }
    ReturnSpan();
}

void* TArenaBatch::AllocateElsewhere(size_t bytes)
{
    if (bytes > LargestClass)
        return ::operator new(bytes);
    const size_t size = RoundUp(bytes);
    TClassCache& cache = (*FCaches)[size / Granule];
    if (cache.Count == 0 && cache.CarveFirst == 0) {
        cache.Count = uint32_t(Arena().TakeCells(size, cache.Cells, CacheCells));
        // The lists are empty: do not ask at every call, and ever less often while they stay
        // so, since threads that fill fresh memory side by side would meet at their lock.
        cache.CarveRun = cache.Count > 0 ? 0 : std::min<uint32_t>(cache.CarveRun ? 2 * cache.CarveRun : CacheCells, MostCarvedRun);
        cache.CarveFirst = cache.CarveRun;
    }
    if (cache.Count > 0) {
        void* cell = cache.Cells[--cache.Count];
        // Reused cells lie anywhere: the one handed out a few calls from now is loaded
        // meanwhile, so that filling it does not wait for the memory.
        if (cache.Count >= PrefetchAhead) {
            const char* next = static_cast<const char*>(cache.Cells[cache.Count - PrefetchAhead]);
            for (size_t at = 0; at < std::min(size, PrefetchBytes); at += 64)
                __builtin_prefetch(next + at, 1);
        }
        return cell;
    }
    --cache.CarveFirst;
    return Carve(size);
}

void* TArenaBatch::Carve(size_t size)
{
    if (FLeft < size) {
        ReturnSpan();
        const size_t span = FSpans == 0 ? FirstSpanBytes : std::min(2 * FSpans, LargestSpanBytes);
        bool untouched = false;
        FNext = Arena().TakeSpan(span, untouched);
        FLeft = span;
        FSpans = span;
        if (untouched)
            Prefault(FNext, span);
    }
    void* memory = FNext;
    FNext += size;
    FLeft -= size;
    return memory;
}

// A batch fills its span in a row: memory the system has never given out yet is asked for
// whole, in one call, instead of one page fault at a time (a load at the program's start takes
// hundreds of megabytes that way). A system without the call leaves the pages to their faults.
void TArenaBatch::Prefault(char* span, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(span) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(span) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)span;
    (void)bytes;
#endif
}

void TArenaBatch::ReturnSpan()
{
    if (FLeft > 0)
        Arena().GiveSpan(FNext, FLeft);
    FNext = nullptr;
    FLeft = 0;
}
