#include "items/KXItemArena.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr size_t Granule = 16;
constexpr size_t LargestClass = 1024;
constexpr size_t ClassCount = LargestClass / Granule + 1;
constexpr size_t RegionBytes = size_t(2) << 20; // one huge page
constexpr size_t SpanBytes = 64 * 1024;         // what a batch cuts from a region at a time
constexpr uint32_t PrefetchAhead = 3;           // cells of a class loaded ahead of their use
constexpr size_t PrefetchBytes = 384;

size_t RoundUp(size_t bytes)
{
    return (bytes + Granule - 1) / Granule * Granule;
}

class TArena
{
public:
    void* Allocate(size_t size)
    {
        std::lock_guard<std::mutex> lock(FLock);
        std::vector<void*>& cells = FFree[size / Granule];
        if (!cells.empty()) {
            void* cell = cells.back();
            cells.pop_back();
            return cell;
        }
        return CutLocked(size, FSingles, true);
    }

    void Free(void* memory, size_t size)
    {
        std::lock_guard<std::mutex> lock(FLock);
        Keep(memory, size);
    }

    // Moves up to count free cells of one size into cells; returns how many.
    size_t TakeCells(size_t size, void** cells, size_t count)
    {
        std::lock_guard<std::mutex> lock(FLock);
        std::vector<void*>& list = FFree[size / Granule];
        const size_t taken = std::min(count, list.size());
        std::copy(list.end() - ptrdiff_t(taken), list.end(), cells);
        list.resize(list.size() - taken);
        return taken;
    }

    void GiveCells(size_t size, void* const* cells, size_t count)
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = 0; i < count; ++i)
            Keep(cells[i], size);
    }

    // A fresh run of bytes (a multiple of the granule, at most a region).
    char* TakeSpan(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(FLock);
        return static_cast<char*>(CutLocked(bytes, FSpans, false));
    }

    // Cuts the rest of a run into cells for the free lists.
    void GiveSpan(char* next, size_t left)
    {
        std::lock_guard<std::mutex> lock(FLock);
        KeepRun(next, left);
    }

private:
    void Keep(void* memory, size_t size)
    {
        try {
            FFree[size / Granule].push_back(memory);
        } catch (const std::bad_alloc&) {
            // Out of memory for the list itself: the cell is lost, nothing else is.
        }
    }

    void KeepRun(char* next, size_t left)
    {
        while (left >= Granule) {
            const size_t size = std::min(left, LargestClass) / Granule * Granule;
            Keep(next, size);
            next += size;
            left -= size;
        }
    }

    // The region being cut.
    struct TCutting
    {
        char* Next = nullptr;
        size_t Left = 0;
    };

    void* CutLocked(size_t size, TCutting& cutting, bool hugePages)
    {
        if (cutting.Left < size)
            NewRegion(cutting, hugePages);
        void* memory = cutting.Next;
        cutting.Next += size;
        cutting.Left -= size;
        return memory;
    }

    void NewRegion(TCutting& cutting, bool hugePages)
    {
        void* region = std::aligned_alloc(RegionBytes, RegionBytes);
        if (!region)
            throw std::bad_alloc();
        if (hugePages)
            madvise(region, RegionBytes, MADV_HUGEPAGE); // a hint; without it regions still work
        // The tail of the old region joins the free lists, so nothing is lost.
        KeepRun(cutting.Next, cutting.Left);
        cutting.Next = static_cast<char*>(region);
        cutting.Left = RegionBytes;
    }

    std::mutex FLock;
    std::array<std::vector<void*>, ClassCount> FFree;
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

void* TArenaBatch::Allocate(size_t bytes)
{
    if (bytes > LargestClass)
        return ::operator new(bytes);
    const size_t size = RoundUp(bytes);
    TClassCache& cache = (*FCaches)[size / Granule];
    if (cache.Count == 0 && cache.CarveFirst == 0) {
        cache.Count = uint32_t(Arena().TakeCells(size, cache.Cells, CacheCells));
        if (cache.Count == 0)
            cache.CarveFirst = CacheCells; // the lists are empty: do not ask at every call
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
        FNext = Arena().TakeSpan(SpanBytes);
        FLeft = SpanBytes;
    }
    void* memory = FNext;
    FNext += size;
    FLeft -= size;
    return memory;
}

void TArenaBatch::ReturnSpan()
{
    if (FLeft > 0)
        Arena().GiveSpan(FNext, FLeft);
    FNext = nullptr;
    FLeft = 0;
}
