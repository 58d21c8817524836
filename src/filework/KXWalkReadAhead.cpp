/*
 * Passes items from the run's thread to reader threads and back: Add names an entry, FillSome
 * fills it and hands it over, ReadSome reads it, and Take returns the result once the readers have
 * ended. Progress is kept in counters over one fixed array, with FReadNext <= FHandedOver <=
 * FFilled <= FNamed, so an entry's index tells which side may touch it. FLock guards the hand-over
 * counters and the spare records, while entries are filled and read outside it.
 */
#include "filework/KXWalkReadAhead.h"

#include "catalogue/KXDataBase.h"
#include "util/LogFile.h"

#include <algorithm>

TKXWalkReadAhead::TKXWalkReadAhead(TFileSupportPlugInList& support, TKXDataBase& dataBase, uint32_t operationFlags,
                                   TAborted aborted, int maxReaders, size_t capacity)
    : FSupport(support)
    , FDataBase(dataBase)
    , FOperationFlags(operationFlags)
    , FAborted(std::move(aborted))
    , FMaxReaders(maxReaders)
    , FEntries(capacity)
{
    // A power of two for the mask in SlotOf, and at least twice the entries, so a probe is sure to
    // meet a free slot. Capacity 8192 gives 16384 slots; capacity 5 stays at 16.
    size_t slots = 16;
    while (slots < 2 * capacity)
        slots *= 2;
    FSlots.assign(slots, TSlot{});
}

TKXWalkReadAhead::~TKXWalkReadAhead() = default;

size_t TKXWalkReadAhead::SlotOf(TDBFieldID id) const
{
    // Fibonacci hashing of the address: records lie a fixed stride apart, which the
    // multiplication spreads over the whole table.
    const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(id)) * 0x9E3779B97F4A7C15ull;
    const size_t mask = FSlots.size() - 1;
    size_t slot = size_t(hash >> 32) & mask;
    // Ends at the item's own slot or at the free one where Add will put it. Slots are not freed
    // again, so no gap can cut a probe short.
    while (FSlots[slot].Entry != NoEntry && FSlots[slot].Id != id)
        slot = (slot + 1) & mask;
    return slot;
}

bool TKXWalkReadAhead::Add(TDBFieldID id)
{
    const size_t index = FNamed;
    // With 100 entries filled, the item that would become entry 612 is refused, since 512 already
    // wait.
    if (FSpoiled || id == nullptr || index >= FEntries.size() || index - FFilled >= MaxUnfilled)
        return false;
    const size_t slot = SlotOf(id);
    if (FSlots[slot].Entry != NoEntry)
        return false; // named already
    FEntries[index].Id = id;
    FSlots[slot] = {id, uint32_t(index)};
    ++FNamed;
    return true;
}

bool TKXWalkReadAhead::FillSome()
{
    const size_t added = FNamed;
    if (FSpoiled || FFilled >= added)
        return false;
    {
        std::lock_guard lock(FLock);
        // Tested before the batch, so with 127 unread another 8 may still follow, making 135.
        if (FHandedOver - FReadNext >= MaxUnread)
            return false; // the helpers have enough to read
    }
    const size_t first = FFilled;
    const size_t end = std::min(added, first + Batch);
    for (size_t index = first; index < end; ++index) {
        TEntry& entry = FEntries[index];
        try {
            entry.Read.Path = FDataBase.AbsPath(entry.Id);
            entry.Read.Pending = NewRecord();
            FSupport.PrepareRead(*entry.Read.Pending, entry.Id, entry.Read.Path, FOperationFlags);
            entry.Filled = true;
        } catch (...) {
            LogTrace(QStringLiteral("TKXWalkReadAhead.FillSome: исключение при подготовке элемента к чтению пропущено"));
        }
    }
    // An entry whose filling threw is counted here too, but its Filled stays false, so the helpers
    // pass over it and Take later gives nullptr.
    FFilled = end;
    // Helpers stay below FHandedOver, so the filling above needs no lock; raising the count under
    // FLock makes the filled entries visible to them.
    std::lock_guard lock(FLock);
    FHandedOver = end;
    return true;
}

std::unique_ptr<TFileSupportPlugInList::TPendingRead> TKXWalkReadAhead::NewRecord()
{
    {
        std::lock_guard lock(FLock);
        if (!FSpareRecords.empty()) {
            auto record = std::move(FSpareRecords.back());
            FSpareRecords.pop_back();
            return record;
        }
    }
    return std::make_unique<TFileSupportPlugInList::TPendingRead>(FSupport, FDataBase);
}

bool TKXWalkReadAhead::MakeSpareRecords()
{
    size_t count = 0;
    {
        std::lock_guard lock(FLock);
        // No more than the entries can take, and only a few ahead of the fills.
        const size_t room = FEntries.size() - std::min(FEntries.size(), FSpareMade);
        if (FStopped || FSpareRecords.size() >= SpareRecords / 2 || room == 0)
            return false;
        // With 30 spares and room for 5, count is 5. It is added to FSpareMade before the records
        // exist, so that several helpers at once cannot exceed one record per entry.
        count = std::min({Batch, room, SpareRecords - FSpareRecords.size()});
        FSpareMade += count;
    }
    std::vector<std::unique_ptr<TFileSupportPlugInList::TPendingRead>> made;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i)
        made.push_back(std::make_unique<TFileSupportPlugInList::TPendingRead>(FSupport, FDataBase));
    std::lock_guard lock(FLock);
    for (auto& record : made)
        FSpareRecords.push_back(std::move(record));
    return true;
}

bool TKXWalkReadAhead::ReadSome()
{
    size_t first = 0, count = 0;
    {
        std::lock_guard lock(FLock);
        if (FStopped || FReaders >= FMaxReaders)
            return false;
        if (FReadNext < FHandedOver) {
            // The files of one folder together, as far as there are: the plug-in keeps what it
            // learnt of the last folder for each thread.
            first = FReadNext;
            const QStringView folder = TKXFolderFileCheck::FolderOf(FEntries[first].Read.Path);
            count = 1;
            // With entries 20 to 40 waiting in one folder, this takes 20 to 35 and leaves the rest
            // to the next call.
            while (count < MaxFolderRun && first + count < FHandedOver &&
                   TKXFolderFileCheck::FolderOf(FEntries[first + count].Read.Path) == folder)
                ++count;
            FReadNext += count;
            ++FReaders;
        }
    }
    if (count == 0)
        return MakeSpareRecords();
    TKXFolderFileCheck files;
    for (size_t index = first; index < first + count; ++index)
        ReadEntry(FEntries[index], files);
    std::lock_guard lock(FLock);
    --FReaders;
    return true;
}

void TKXWalkReadAhead::ReadEntry(TEntry& entry, TKXFolderFileCheck& files)
{
    entry.Done = false;
    // Done stays false for a skipped entry, so Take gives nullptr and the run reads the item
    // itself.
    if (!entry.Filled || FAborted())
        return;
    try {
        entry.Read.Take(files, FSupport);
        entry.Done = true;
    } catch (...) {
        LogTrace(QStringLiteral("TKXWalkReadAhead.ReadEntry: исключение при чтении тега заранее пропущено"));
    }
}

void TKXWalkReadAhead::Spoil()
{
    FSpoiled = true;
    // Helpers look at FStopped, not FSpoiled; one already reading still finishes the entries it
    // took.
    std::lock_guard lock(FLock);
    FStopped = true;
}

TKXWalkReadAhead::TEntry* TKXWalkReadAhead::EntryOf(TDBFieldID id)
{
    if (FLastFound != nullptr && FLastFound->Id == id)
        return FLastFound;
    const uint32_t index = FSlots[SlotOf(id)].Entry;
    if (index == NoEntry)
        return nullptr;
    FLastFound = &FEntries[index];
    return FLastFound;
}

bool TKXWalkReadAhead::Holds(TDBFieldID id)
{
    if (FSpoiled)
        return false;
    if (!FWalkOver) {
        // The walk is over: what no helper took is read after it, as any item. No helper reads
        // any more, so what they took stays as it is now.
        std::lock_guard lock(FLock);
        FStopped = true;
        FWalkOver = true;
    }
    const TEntry* entry = EntryOf(id);
    // With FReadNext at 40, entries 0 to 39 count as held, even those whose read failed; Take
    // tells them apart by Done.
    return entry != nullptr && size_t(entry - FEntries.data()) < FReadNext;
}

TKXWalkReadAhead::TRead* TKXWalkReadAhead::Take(TDBFieldID id)
{
    TEntry* entry = Holds(id) ? EntryOf(id) : nullptr;
    return entry && entry->Done && entry->Read.Pending ? &entry->Read : nullptr;
}

void TKXWalkReadAhead::Release(TDBFieldID id)
{
    // Done stays set, so it is the missing Pending that makes a later Take give nullptr. Holds is
    // not asked, so records can be freed after Spoil too.
    if (TEntry* entry = EntryOf(id))
        entry->Read.Pending.reset();
}
