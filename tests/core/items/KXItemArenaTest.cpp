#include "items/KXItemArena.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uintptr_t RegionBytes = uintptr_t(2) << 20;

uintptr_t RegionOf(const void* cell)
{
    return reinterpret_cast<uintptr_t>(cell) & ~(RegionBytes - 1);
}

struct TCell
{
    void* Memory;
    size_t Size;
};

// Cells of two sizes in turn, as a load makes records of different sizes.
struct TSizes
{
    size_t Small, Large;
    size_t operator()(size_t i) const { return i % 2 ? Large : Small; }
};

std::vector<TCell> FillBatch(size_t count, TSizes sizeOf)
{
    TArenaBatch batch;
    std::vector<TCell> cells;
    for (size_t i = 0; i < count; ++i)
        cells.push_back({batch.Allocate(sizeOf(i)), sizeOf(i)});
    return cells;
}

// Fills about four regions, frees every every-th cell on its own and then the rest, and fills
// them again with a batch and with single allocations. Each case takes sizes of its own, so
// that no cell listed by another case comes between.
void FreeWholeAndRefill(size_t every, TSizes sizeOf)
{
    SCOPED_TRACE(every);
    const size_t count = 4 * RegionBytes / ((sizeOf.Small + sizeOf.Large) / 2);
    const std::vector<TCell> first = FillBatch(count, sizeOf);
    std::set<uintptr_t> firstRegions;
    for (const TCell& cell : first)
        firstRegions.insert(RegionOf(cell.Memory));
    for (size_t i = 0; i < first.size(); i += every)
        ArenaFree(first[i].Memory, first[i].Size);
    for (size_t i = 0; i < first.size(); ++i)
        if (i % every != 0)
            ArenaFree(first[i].Memory, first[i].Size);

    std::vector<TCell> second = FillBatch(count, sizeOf);
    for (size_t i = 0; i < count / every; ++i)
        second.push_back({ArenaAllocate(sizeOf(i)), sizeOf(i)});
    std::map<uintptr_t, size_t> live; // address, size
    size_t inOldRegions = 0;
    size_t inARow = 0;
    for (size_t i = 0; i < second.size(); ++i) {
        const auto at = reinterpret_cast<uintptr_t>(second[i].Memory);
        live[at] = second[i].Size;
        if (i < count) // single allocations are cut from regions of their own
            inOldRegions += firstRegions.count(RegionOf(second[i].Memory));
        if (i > 0 && i < count && at == reinterpret_cast<uintptr_t>(second[i - 1].Memory) + second[i - 1].Size)
            ++inARow;
    }
    EXPECT_EQ(live.size(), second.size()) << "a cell was handed out twice";
    uintptr_t end = 0;
    for (const auto& [at, size] : live) {
        EXPECT_GE(at, end) << "cells overlap";
        end = at + size;
    }
    EXPECT_GT(inOldRegions, count * 9 / 10);
    EXPECT_GT(inARow, count * 9 / 10);
    for (const TCell& cell : second)
        ArenaFree(cell.Memory, cell.Size);
}

} // namespace

// A catalogue freed whole gives its regions back whole: the next batch cuts them again in a
// row, and no cell listed before its region came back (many, which the arena drops from its
// lists at once, or a few, which it meets later) is handed out again.
TEST(KXItemArena, RegionsFreedWholeAreCutAgainAndNoCellIsHandedOutTwice)
{
    FreeWholeAndRefill(7, {96, 208});
    FreeWholeAndRefill(40, {112, 224});
}

// Fresh regions are reserved from the system several at a time: every one of them, in every
// reservation, is a region of its own that comes back whole and is cut again.
TEST(KXItemArena, RegionsOfEveryReservationComeBackWhole)
{
    const TSizes sizes{400, 464};
    const size_t count = 24 * RegionBytes / ((sizes.Small + sizes.Large) / 2); // beyond the first reservations
    const std::vector<TCell> first = FillBatch(count, sizes);
    std::set<uintptr_t> regions;
    for (const TCell& cell : first) {
        ASSERT_EQ(RegionOf(cell.Memory), RegionOf(static_cast<const char*>(cell.Memory) + cell.Size - 1));
        regions.insert(RegionOf(cell.Memory));
    }
    EXPECT_GE(regions.size(), 24u);
    for (const TCell& cell : first)
        ArenaFree(cell.Memory, cell.Size);
    const std::vector<TCell> second = FillBatch(count, sizes);
    size_t reused = 0;
    for (const TCell& cell : second)
        reused += regions.count(RegionOf(cell.Memory));
    EXPECT_GT(reused, count * 9 / 10);
    for (const TCell& cell : second)
        ArenaFree(cell.Memory, cell.Size);
}
