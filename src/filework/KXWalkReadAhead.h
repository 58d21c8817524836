#pragma once
// TKXWalkReadAhead: reads the tags of the files an add run's walk finds while the walk goes on,
// on the helper threads that list the walk's folders, whenever they have no folder to list.
// Without it the helpers sit idle while the walk adds its items, and every tag waits for the
// walk's end.
//
// The run names each new item once it is complete (Add), and takes the items' values into
// their records while it has nothing else to do: while it waits for a folder's listing
// (FillSome). So only the run's thread reads the catalogue while it changes it, and the walk
// takes no longer for it. The helpers then make the records and let the plug-ins read the
// files (ReadSome). After the walk the run takes each read when it finishes the item (Take),
// in any order, and may free it then (Release), or leave every read to the destructor; the
// items no helper took by then are read after the walk as any other (Holds is false for them).
//
// A read taken now stands for one taken at the end of the walk only while the run adds new
// items and nothing else: anything that changes items already added (a cue sheet's tag read
// and its tracks, naming a disc) spoils every read held (Spoil), and the run reads those items
// as if there had been none. No more than Capacity items are held, and only so many wait to be
// filled (a few hundred, named by their IDs alone, so that every pause of the run finds some)
// or read (a hundred or so), so a walk that outruns its helpers leaves the rest to the reading
// after it.
//
// Thread rules: create, Add, FillSome, Spoil, Holds, Take and Release on the run's thread;
// destroy there or, once the run takes nothing more, on any thread; ReadSome on any thread,
// several at once. Holds, Take, Release and the destructor only once no ReadSome is in work
// any more (the helpers have ended).

#include "filework/KXFileSupportPlugInList.h"
#include "filework/KXFolderFileCheck.h"
#include "filework/KXTagReadAhead.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TKXWalkReadAhead
{
public:
    using TRead = TKXTagReadAhead::TRead;
    using TAborted = std::function<bool()>;
    static constexpr size_t DefaultCapacity = 8192;

    // operationFlags: as PrepareRead's. aborted is asked by the helpers before each file.
    // maxReaders: helpers that may read at once; the others stay free for the folders, whose
    // listings the walk waits for (a helper that reads a file from the disc is long away).
    TKXWalkReadAhead(TFileSupportPlugInList& support, TKXDataBase& dataBase, uint32_t operationFlags,
                     TAborted aborted, int maxReaders, size_t capacity = DefaultCapacity);
    ~TKXWalkReadAhead();
    TKXWalkReadAhead(const TKXWalkReadAhead&) = delete;
    TKXWalkReadAhead& operator=(const TKXWalkReadAhead&) = delete;

    // The item, just added and complete, to be read ahead; false when it is not taken.
    bool Add(TDBFieldID id);
    // Fills the records of the next few items named; false when there was nothing to do.
    bool FillSome();
    // Reads the next few files handed over, or else makes a few empty records for the fills
    // to come; false when there was neither to do.
    bool ReadSome();
    void Spoil();
    bool Spoiled() const { return FSpoiled; }
    // A helper read the item (and nothing spoiled it): Take gives its read.
    bool Holds(TDBFieldID id);
    // The read of a held item; nullptr when it failed (the run then reads the item itself)
    // or is not held.
    TRead* Take(TDBFieldID id);
    // Frees the records of a read taken.
    void Release(TDBFieldID id);

private:
    struct TEntry
    {
        TDBFieldID Id = nullptr;
        TRead Read;
        bool Filled = false; // the item's values were taken
        bool Done = false;   // read, not skipped
    };
    static constexpr size_t MaxUnfilled = 512;
    static constexpr size_t MaxUnread = 128;
    static constexpr size_t Batch = 8;         // files filled at a time
    static constexpr size_t MaxFolderRun = 16; // files of one folder read at a time

    void ReadEntry(TEntry& entry, TKXFolderFileCheck& files);
    // Empty records, made by the helpers: a new record's memory is fresh, and making it cost
    // the run's thread as much as filling it.
    static constexpr size_t SpareRecords = 64;
    bool MakeSpareRecords();
    std::unique_ptr<TFileSupportPlugInList::TPendingRead> NewRecord();
    // The entry of an item named, found by open addressing on the item's address: the run asks
    // it of every item after the walk, and a node per item would cost a cache miss each time.
    // The last one found is kept, as Holds, Take and Release ask for the same item in a row.
    TEntry* EntryOf(TDBFieldID id);
    size_t SlotOf(TDBFieldID id) const;

    TFileSupportPlugInList& FSupport;
    TKXDataBase& FDataBase;
    const uint32_t FOperationFlags;
    const TAborted FAborted;
    const int FMaxReaders;
    std::vector<TEntry> FEntries; // Capacity of them, made at once: helpers hold no iterator
    static constexpr uint32_t NoEntry = UINT32_MAX;
    // The item beside its entry's index, so that a look-up reads no entry: most items asked
    // for after the walk were never named.
    struct TSlot
    {
        TDBFieldID Id = nullptr;
        uint32_t Entry = NoEntry;
    };
    std::vector<TSlot> FSlots; // at least twice Capacity of them
    size_t FNamed = 0;            // entries in use
    TEntry* FLastFound = nullptr;
    bool FSpoiled = false;
    bool FWalkOver = false; // Holds was called: the helpers are stopped (the run's own flag)
    size_t FFilled = 0; // entries below are filled (the run's own count)

    std::mutex FLock;
    size_t FHandedOver = 0; // entries below are complete and may be read
    size_t FReadNext = 0;   // the next entry to read
    bool FStopped = false;  // spoiled: the helpers read nothing more
    int FReaders = 0;       // helpers in ReadSome
    std::vector<std::unique_ptr<TFileSupportPlugInList::TPendingRead>> FSpareRecords;
    size_t FSpareMade = 0;  // records made by the helpers, at most one per entry
};
