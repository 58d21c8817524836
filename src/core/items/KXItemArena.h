#pragma once
// Memory for catalogue records and their strings. A catalogue of a million items is a million
// small allocations that searches visit in random order, so they come from large regions
// (those of single allocations backed by huge pages where the system offers them: far fewer
// address-translation misses) and are kept in 16-byte size classes without a per-allocation
// header. Freed memory goes to
// its class's free list for the next allocation of that size, until every byte of its region
// has come back: the region is then cut afresh in address order (regions are not given back
// to the system). Sizes above 1 KiB go to the ordinary heap.
//
// The free lists are arrays of addresses, not links through the freed memory: taking memory
// then reads nothing of it, and a batch takes many addresses at once.
//
// Thread rules: any thread (workers fill child catalogues); a lock guards the lists. A
// TArenaBatch belongs to one thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

void* ArenaAllocate(size_t bytes);
// bytes must be the size the memory was allocated with.
void ArenaFree(void* memory, size_t bytes);

// Many allocations in a row on one thread (a load builds a million records on several
// threads): memory is taken from the shared lists a few dozen pieces at a time and handed
// out without locking. What the batch has not handed out goes back when it ends. Memory from
// a batch is freed with ArenaFree like any other.
class TArenaBatch
{
public:
    TArenaBatch();
    ~TArenaBatch();
    TArenaBatch(const TArenaBatch&) = delete;
    TArenaBatch& operator=(const TArenaBatch&) = delete;

    void* Allocate(size_t bytes)
    {
        // Inline for the common case of a load: memory cut from the batch's span, in a row.
        if (bytes <= LargestBytes) {
            const size_t size = (bytes + GranuleBytes - 1) & ~(GranuleBytes - 1);
            TClassCache& cache = (*FCaches)[size / GranuleBytes];
            if (cache.Count == 0 && cache.CarveFirst > 0 && FLeft >= size) {
                --cache.CarveFirst;
                void* memory = FNext;
                FNext += size;
                FLeft -= size;
                return memory;
            }
        }
        return AllocateElsewhere(bytes);
    }

    // As the arena keeps its cells.
    static constexpr size_t GranuleBytes = 16;
    static constexpr size_t LargestBytes = 1024;
    static constexpr size_t SizeClasses = LargestBytes / GranuleBytes + 1;

private:
    void* AllocateElsewhere(size_t bytes);
    static constexpr size_t CacheCells = 64;
    struct TClassCache
    {
        void* Cells[CacheCells];
        uint32_t Count = 0;
        uint32_t CarveFirst = 0; // allocations to cut from the span before asking the lists again
        uint32_t CarveRun = 0;   // the last such run, longer each time the lists had nothing
    };

    void* Carve(size_t size);
    static void Prefault(char* span, size_t bytes);
    void ReturnSpan();

    std::unique_ptr<std::array<TClassCache, SizeClasses>> FCaches;
    char* FNext = nullptr;
    size_t FLeft = 0;
    size_t FSpans = 0; // the bytes of the last span taken
};
