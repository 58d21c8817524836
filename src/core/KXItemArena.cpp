/*
 * Serves small requests by cutting blocks off the front of a current region, and reuses freed
 * blocks through one linked list per rounded size. A request takes the head of its list first and
 * cuts fresh memory when that list is empty. The lists, the cut position and the bytes left change
 * together under one lock.
 */
#include "KXItemArena.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace {

constexpr size_t Granule = 16;
constexpr size_t LargestClass = 1024;
constexpr size_t RegionBytes = size_t(2) << 20; // one huge page

struct TFreeCell
{
    // The link is stored in the freed block itself, which is why no block may be smaller than a
    // pointer.
    TFreeCell* Next;
};

class TArena
{
public:
    void* Allocate(size_t bytes)
    {
        const size_t size = RoundUp(bytes);
        std::lock_guard<std::mutex> lock(FLock);
        // The rounded size picks the list: 40 bytes round to 48 and use slot 3, while 1024 uses
        // slot 64, hence the extra array element.
        TFreeCell*& head = FFree[size / Granule];
        if (head) {
            TFreeCell* cell = head;
            head = cell->Next;
            return cell;
        }
        if (FLeft < size)
            NewRegion();
        void* memory = FNext;
        FNext += size;
        FLeft -= size;
        return memory;
    }

    void Free(void* memory, size_t bytes)
    {
        const size_t size = RoundUp(bytes);
        std::lock_guard<std::mutex> lock(FLock);
        auto* cell = static_cast<TFreeCell*>(memory);
        cell->Next = FFree[size / Granule];
        FFree[size / Granule] = cell;
    }

private:
    static size_t RoundUp(size_t bytes) { return (bytes + Granule - 1) / Granule * Granule; }

    void NewRegion()
    {
        // The tail of the old region joins the free lists, so nothing is lost.
        while (FLeft >= Granule) {
            // The tail is a multiple of 16 and shorter than the request that did not fit, so one
            // pass files it whole: 1008 bytes left go to slot 63.
            size_t size = std::min(FLeft, LargestClass) / Granule * Granule;
            auto* cell = reinterpret_cast<TFreeCell*>(FNext);
            cell->Next = FFree[size / Granule];
            FFree[size / Granule] = cell;
            FNext += size;
            FLeft -= size;
        }
        // If this fails, the old tail is already listed and FLeft is 0, so a later request can
        // simply try again.
        void* region = std::aligned_alloc(RegionBytes, RegionBytes);
        if (!region)
            throw std::bad_alloc();
        madvise(region, RegionBytes, MADV_HUGEPAGE); // a hint; without it regions still work
        FNext = static_cast<char*>(region);
        FLeft = RegionBytes;
    }

    std::mutex FLock;
    std::array<TFreeCell*, LargestClass / Granule + 1> FFree{};
    char* FNext = nullptr;
    size_t FLeft = 0;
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
    return Arena().Allocate(bytes);
}

void ArenaFree(void* memory, size_t bytes)
{
    if (!memory)
        return;
    if (bytes > LargestClass) {
        ::operator delete(memory);
        return;
    }
    Arena().Free(memory, bytes);
}
