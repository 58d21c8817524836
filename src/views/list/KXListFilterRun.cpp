/*
 * Works a filter pass through a list in blocks whose size follows the measured speed. Scan picks a
 * block size from the time left, TestBlock tests that many entries from FNext on and collects the
 * matches, and the loop ends on enough matches, spent time, the end of the list or a failure. The
 * flags and FNext persist between calls, so the next Scan goes on where the last one stopped.
 */
#include "views/list/KXListFilterRun.h"

#include "util/KXTaskGroup.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

constexpr size_t FirstBlock = 1024;

} // namespace

std::chrono::nanoseconds& TKXListFilterRun::StepSlice()
{
    static std::chrono::nanoseconds slice = std::chrono::milliseconds(20);
    return slice;
}

size_t& TKXListFilterRun::MaxBlock()
{
    static size_t block = size_t(1) << 20;
    return block;
}

TKXListFilterRun::TKXListFilterRun(std::unique_ptr<TKXListFilterPass> pass, const TDBFieldIDList& items,
                                   std::vector<char> shownBefore, uint64_t generation)
    : FPass(std::move(pass)), FItems(items), FShownBefore(std::move(shownBefore)),
      FShown(FItems.size(), 0), FGeneration(generation)
{
    // The regular expressions need their time for the whole list before the first block is tested.
    FPass->BudgetFor(FItems.size());
}

TKXListFilterRun::~TKXListFilterRun() = default;

std::vector<int32_t> TKXListFilterRun::Scan(size_t wanted, std::chrono::nanoseconds slice)
{
    std::vector<int32_t> found;
    QElapsedTimer timer;
    timer.start();
    bool tested = false;
    while (!Finished() && !FFailed && found.size() < wanted) {
        // A block takes most of the time left of the slice at the rate seen so far and grows
        // at most fourfold, so that a slice that finds its rows soon stops soon and one on a
        // busy machine ends near its time; the end of a slice too short for a block is left.
        const double left = double(slice.count() - timer.nsecsElapsed());
        // Checked only after a block was tested, so every call on an unfinished run makes progress
        // even with no time left.
        if (tested && left <= 0)
            break;
        double fits = double(FirstBlock);
        if (FNsPerEntry > 0 && left > 0) {
            fits = left * 0.8 / FNsPerEntry;
            if (tested && fits < double(FirstBlock))
                break;
        }
        // If 1024 entries took 2,048,000 ns, an entry costs 2000 ns; with 16 ms left, 16,000,000 *
        // 0.8 / 2000 = 6400 would fit, but four times the largest block so far allows 4096.
        size_t block = size_t(std::clamp(fits, double(FirstBlock), double(std::max(FLargestBlock, FirstBlock)) * 4));
        block = std::min({block, MaxBlock(), FItems.size() - FNext});
        const qint64 before = timer.nsecsElapsed();
        if (!TestBlock(block, found))
            break;
        tested = true;
        // At least 1 ns, because a rate of 0 stands for "not measured yet".
        FNsPerEntry = double(std::max<qint64>(timer.nsecsElapsed() - before, 1)) / double(block);
        FLargestBlock = std::max(FLargestBlock, block);
    }
    return found;
}

bool TKXListFilterRun::TestBlock(size_t count, std::vector<int32_t>& found)
{
    const size_t from = FNext;
    const size_t to = from + count;
    if (!FGroup && count > FirstBlock && TKXTaskGroup::MachineHelpers() > 0)
        FGroup = std::make_unique<TKXTaskGroup>(TKXTaskGroup::MachineHelpers());
    if (!FPass->Test(FItems, from, to, FShownBefore.empty() ? nullptr : &FShownBefore, FShown, FGroup.get())) {
        FFailed = true;
        // Moving to the end makes Finished true, so callers stop scanning. Matches of earlier
        // blocks may still be in found, so Failed must be asked before they are kept.
        FNext = FItems.size();
        std::fill(FShown.begin(), FShown.end(), 0);
        return false;
    }
    for (size_t entry = from; entry < to; ++entry)
        if (FShown[entry])
            found.push_back(int32_t(entry));
    FNext = to;
    return true;
}

void TKXListFilterRun::RememberSelection(const std::vector<int32_t>& selectedEntries, int focusedEntry)
{
    FSelected.clear();
    if (!selectedEntries.empty())
        FSelected.assign(FItems.size(), 0);
    // Entries outside the filling are skipped; with nothing selected FSelected stays empty and
    // WasSelected answers false by its bounds check.
    for (int32_t entry : selectedEntries)
        if (entry >= 0 && size_t(entry) < FSelected.size())
            FSelected[size_t(entry)] = 1;
    FFocused = focusedEntry;
    FKeepSelection = true;
}

void TKXListFilterRun::ForgetSelection()
{
    FKeepSelection = false;
    FSelected = {};
    FFocused = -1;
}
