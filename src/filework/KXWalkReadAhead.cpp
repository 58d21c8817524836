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
    FIndex.reserve(capacity);
}

TKXWalkReadAhead::~TKXWalkReadAhead() = default;

bool TKXWalkReadAhead::Add(TDBFieldID id)
{
    const size_t index = FIndex.size();
    if (FSpoiled || id == nullptr || index >= FEntries.size() || index - FFilled >= MaxUnfilled
        || FIndex.count(id) != 0)
        return false;
    FEntries[index].Id = id;
    FIndex.emplace(id, index);
    return true;
}

bool TKXWalkReadAhead::FillSome()
{
    const size_t added = FIndex.size();
    if (FSpoiled || FFilled >= added)
        return false;
    {
        std::lock_guard lock(FLock);
        if (FHandedOver - FReadNext >= MaxUnread)
            return false; // the helpers have enough to read
    }
    const size_t first = FFilled;
    const size_t end = std::min(added, first + Batch);
    for (size_t index = first; index < end; ++index) {
        TEntry& entry = FEntries[index];
        try {
            entry.Path = FDataBase.AbsPath(entry.Id);
            entry.Read.Pending = std::make_unique<TFileSupportPlugInList::TPendingRead>(FSupport, FDataBase);
            FSupport.PrepareRead(*entry.Read.Pending, entry.Id, entry.Path, FOperationFlags);
            entry.Filled = true;
        } catch (...) {
            LogTrace(QStringLiteral("TKXWalkReadAhead.FillSome: исключение при подготовке элемента к чтению пропущено"));
        }
    }
    FFilled = end;
    std::lock_guard lock(FLock);
    FHandedOver = end;
    return true;
}

bool TKXWalkReadAhead::ReadSome()
{
    size_t first = 0, count = 0;
    {
        std::lock_guard lock(FLock);
        if (FStopped || FReadNext >= FHandedOver || FReaders >= FMaxReaders)
            return false;
        first = FReadNext;
        count = std::min(Batch, FHandedOver - first);
        FReadNext += count;
        ++FReaders;
    }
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
    if (!entry.Filled || FAborted())
        return;
    try {
        entry.Read.Take(entry.Path, files, FSupport);
        entry.Done = true;
    } catch (...) {
        LogTrace(QStringLiteral("TKXWalkReadAhead.ReadEntry: исключение при чтении тега заранее пропущено"));
    }
}

void TKXWalkReadAhead::Spoil()
{
    FSpoiled = true;
    std::lock_guard lock(FLock);
    FStopped = true;
}

TKXWalkReadAhead::TEntry* TKXWalkReadAhead::EntryOf(TDBFieldID id)
{
    const auto found = FIndex.find(id);
    return found == FIndex.end() ? nullptr : &FEntries[found->second];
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
    const auto found = FIndex.find(id);
    return found != FIndex.end() && found->second < FReadNext;
}

TKXWalkReadAhead::TRead* TKXWalkReadAhead::Take(TDBFieldID id)
{
    TEntry* entry = Holds(id) ? EntryOf(id) : nullptr;
    return entry && entry->Done && entry->Read.Pending ? &entry->Read : nullptr;
}

void TKXWalkReadAhead::Release(TDBFieldID id)
{
    if (TEntry* entry = EntryOf(id))
        entry->Read.Pending.reset();
}
