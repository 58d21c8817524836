#include "filework/KXTagReadAhead.h"

#include "catalogue/KXDataBase.h"
#include "filework/KXFolderFileCheck.h"
#include "filework/KXUpdateRun.h"
#include "util/KXTaskGroup.h"
#include "util/LogFile.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr size_t WindowsHeld = 3; // the one read, the one finished, the one freed meanwhile
constexpr size_t Neighbours = 8;    // items a worker fills or frees at a time
constexpr size_t MaxFolderRun = 16; // items of one folder a worker reads at a time
constexpr auto AbortPoll = std::chrono::milliseconds(20);

} // namespace

TKXTagReadAhead::TKXTagReadAhead(TFileSupportPlugInList& support, TKXDataBase& dataBase, TDBFieldIDList items,
                                 uint32_t operationFlags, TAborted aborted, TSize size)
    : FSupport(support)
    , FDataBase(dataBase)
    , FItems(std::move(items))
    , FOperationFlags(operationFlags)
    , FAborted(std::move(aborted))
    , FWindow(std::clamp<size_t>(FItems.size(), 1, std::max<size_t>(size.Window, 1)))
    , FSlots(WindowsHeld * FWindow)
{
    const size_t count = std::min(size_t(std::max(size.Workers, 0)), (FItems.size() + Neighbours - 1) / Neighbours);
    if (count == 0)
        return;
    // Each slot's record is made by its first fill, on whichever thread fills it.
    FWorkers.reserve(count);
    for (size_t i = 0; i < count; ++i)
        FWorkers.emplace_back([this] { Work(); });
}

TKXTagReadAhead::~TKXTagReadAhead()
{
    {
        std::lock_guard lock(FLock);
        FStop.store(true);
    }
    FWork.notify_all();
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TKXTagReadAhead::TRead::Take(TKXFolderFileCheck& files, TFileSupportPlugInList& support)
{
    // A file a plug-in has read is there. Only a read that failed is followed by the look-up,
    // which tells a file that vanished since the walk from one that cannot be read: it costs as
    // much as the plug-in's own open, for every file.
    support.ReadPrepared(*Pending);
    Exists = Pending->ReadDone() || (!IsCuePartPath(Path) && files.Exists(Path));
}

TKXTagReadAhead::TSize TKXTagReadAhead::DefaultSize()
{
    return {TKXTaskGroup::MachineHelpers(), 256};
}

void TKXTagReadAhead::Work()
{
    TKXFolderFileCheck files;
    std::unique_lock lock(FLock);
    while (!FStop.load()) {
        if (DoTask(lock, tkAny, files))
            continue;
        if (FReadNext >= FItems.size())
            return;
        // Looked at again now and then: a lost wake-up (every worker asleep while reads wait
        // to be claimed) must not stall the run.
        FWork.wait_for(lock, AbortPoll);
    }
}

// Frees before fills, since a window is filled only into freed slots; the run, which helps
// while it waits for a window to be filled, takes no reads then.
bool TKXTagReadAhead::DoTask(std::unique_lock<std::mutex>& lock, TTaskKinds kinds, TKXFolderFileCheck& files)
{
    if (FReleaseNext < FReleaseEnd) {
        const size_t first = FReleaseNext;
        const size_t count = std::min(Neighbours, FReleaseEnd - first);
        FReleaseNext += count;
        ++FReleasesInWork;
        lock.unlock();
        for (size_t index = first; index < first + count; ++index)
            if (const auto& pending = SlotOf(index).Read.Pending)
                pending->Release();
        lock.lock();
        if (--FReleasesInWork == 0 && FReleaseNext == FReleaseEnd) {
            FReady.notify_all();
            // The fills waited for the slots: the workers asleep meanwhile may take them now.
            if (FFillNext < FFillEnd)
                FWork.notify_all();
        }
        return true;
    }
    if (FFillNext < FFillEnd && FReleaseNext == FReleaseEnd && FReleasesInWork == 0) {
        const size_t first = FFillNext;
        const size_t count = std::min(Neighbours, FFillEnd - first);
        FFillNext += count;
        ++FFillsInWork;
        lock.unlock();
        FillItems(first, count);
        lock.lock();
        if (--FFillsInWork == 0 && FFillNext == FFillEnd)
            FReady.notify_all();
        return true;
    }
    if (kinds == tkAny && FReadNext < FReadEnd) {
        // The files of one folder, as many as there are up to a limit: the plug-in keeps what
        // it learnt of the last folder for each thread.
        const size_t first = FReadNext;
        const QStringView folder = TKXFolderFileCheck::FolderOf(SlotOf(first).Read.Path);
        size_t count = 1;
        while (count < MaxFolderRun && first + count < FReadEnd && TKXFolderFileCheck::FolderOf(SlotOf(first + count).Read.Path) == folder)
            ++count;
        FReadNext += count;
        lock.unlock();
        for (size_t index = first; index < first + count; ++index) {
            ReadItem(index, files);
            // The run waits while a window is filled: that comes before the reads.
            if (FFillWanted.load(std::memory_order_relaxed)) {
                lock.lock();
                while (DoTask(lock, tkNoReads, files)) {
                }
                lock.unlock();
            }
        }
        lock.lock();
        return true;
    }
    return false;
}

// Runs while the run waits in Take: the catalogue does not change.
void TKXTagReadAhead::FillItems(size_t first, size_t count)
{
    auto lock = FDataBase.ReadLock();
    for (size_t index = first; index < first + count; ++index) {
        TSlot& slot = SlotOf(index);
        slot.Filled = false;
        if (FStop.load() || FAborted())
            continue;
        try {
            const TDBFieldID id = FItems[index];
            if (!slot.Read.Pending)
                slot.Read.Pending = std::make_unique<TFileSupportPlugInList::TPendingRead>(FSupport, FDataBase);
            // Into the slot's path of the read before, whose room it mostly fits.
            FDataBase.AbsPathInto(id, slot.Read.Path);
            FSupport.PrepareRead(*slot.Read.Pending, id, slot.Read.Path, FOperationFlags);
            slot.Filled = true;
        } catch (...) {
            LogTrace(QStringLiteral("TKXTagReadAhead.FillItems: исключение при подготовке элемента к чтению пропущено"));
        }
    }
}

void TKXTagReadAhead::ReadItem(size_t index, TKXFolderFileCheck& files)
{
    TSlot& slot = SlotOf(index);
    slot.Done = false;
    if (slot.Filled && !FStop.load() && !FAborted()) {
        try {
            slot.Read.Take(files, FSupport);
            slot.Done = true;
        } catch (...) {
            LogTrace(QStringLiteral("TKXTagReadAhead.ReadItem: исключение при чтении тега заранее пропущено"));
        }
    }
    slot.Published.store(index + 1, std::memory_order_seq_cst);
    if (FRunWaitingFor.load(std::memory_order_seq_cst) == index + 1) {
        std::lock_guard lock(FLock);
        FReady.notify_all();
    }
}

// At the start of a window: the run has finished every item below index and waits. The
// records of the window before are freed first, since the new window goes into their slots.
void TKXTagReadAhead::FillUpTo(size_t index, size_t end, std::unique_lock<std::mutex>& lock)
{
    FFillEnd = end;
    FFillWanted.store(true);
    FWork.notify_all();
    const auto freed = [this] { return FReleaseNext == FReleaseEnd && FReleasesInWork == 0; };
    const auto filled = [&] { return freed() && FFillNext == FFillEnd && FFillsInWork == 0; };
    const auto claimable = [&] { return FReleaseNext < FReleaseEnd || (freed() && FFillNext < FFillEnd); };
    while (!filled())
        if (!DoTask(lock, tkNoReads, FRunFiles))
            FReady.wait(lock, [&] { return filled() || claimable(); });
    FFillWanted.store(false);
    FReadEnd = FFillEnd;
    FReleaseEnd = index;
    FWork.notify_all();
}

TKXTagReadAhead::TRead* TKXTagReadAhead::Take(size_t index)
{
    if (FWorkers.empty() || index >= FItems.size() || FStop.load())
        return nullptr;
    const size_t wanted = std::min(FItems.size(), (index / FWindow + 2) * FWindow);
    // Mostly the workers have read the item already: it is taken without the lock, which the
    // workers claim their reads under. The count taken and the fill end are the run's own.
    if (index == FTaken && FFillEnd >= wanted && !FAborted()) {
        TSlot& slot = SlotOf(index);
        if (slot.Published.load(std::memory_order_acquire) == index + 1) {
            ++FTaken;
            return slot.Done ? &slot.Read : nullptr;
        }
    }
    std::unique_lock lock(FLock);
    if (index != FTaken) {
        // Taken out of order: the slots cannot be trusted, nothing more is read ahead.
        FStop.store(true);
        FWork.notify_all();
        return nullptr;
    }
    ++FTaken;
    if (FFillEnd < wanted)
        FillUpTo(index, wanted, lock);
    TSlot& slot = SlotOf(index);
    for (;;) {
        if (FAborted()) {
            // Nothing more is read ahead: the slots still in work are never filled again.
            FStop.store(true);
            FWork.notify_all();
            return nullptr;
        }
        if (slot.Published.load(std::memory_order_seq_cst) == index + 1)
            return slot.Done ? &slot.Read : nullptr;
        // The reads are what the run waits for: rather than sleep, it reads the next files
        // itself (its own item among them when no worker has claimed it yet).
        if (DoTask(lock, tkAny, FRunFiles))
            continue;
        FRunWaitingFor.store(index + 1, std::memory_order_seq_cst);
        if (slot.Published.load(std::memory_order_seq_cst) != index + 1)
            FReady.wait_for(lock, AbortPoll);
        FRunWaitingFor.store(0);
    }
}
