#pragma once
// TKXTagReadAhead: reads the tags of a run's items ahead of the run, on a few worker threads.
// The run names its items in the order it finishes them and takes their reads in that order
// (Take); it finishes each read itself (TFileSupportPlugInList::FinishRead), so the catalogue
// is changed by the run's thread alone.
//
// The items go in windows of a few hundred. The workers take a window's values from the
// catalogue only while the run waits in Take at the start of the window before it (the run
// lends a hand), so no fill ever meets a change of the catalogue; then, while the run
// finishes that window, they make the records, let the plug-ins read the files and look up
// the ones no plug-in could read (which touches no catalogue), and free the records of the window before.
// A run that waits for its item reads the next files itself meanwhile.
// Three windows of records at most are held, whatever the number of items. A worker reads
// the files of one folder together, which keeps the plug-in's per-thread caches of the last
// folder useful.
//
// Thread rules: create and Take on the run's thread; between Take calls (and before the first)
// the run may change its catalogue, at other times nobody may. Once the run has taken its last
// read, the workers touch the catalogue no more: the run may change it freely, and destroy the
// read-ahead on any thread. Every index is taken
// once, in order, and its item stays in the catalogue until then. The destructor stops the
// workers (a read in work is ended first) and waits for them.

#include "filework/KXFileSupportPlugInList.h"
#include "filework/KXFolderFileCheck.h"
#include "items/KXIDLists.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TKXTagReadAhead
{
public:
    struct TRead
    {
        bool Exists = false; // the item's file exists
        QString Path;        // the item's absolute path, as the read was prepared with
        // The plug-ins' part of the read, done unless the file is missing.
        std::unique_ptr<TFileSupportPlugInList::TPendingRead> Pending;
        // Lets the plug-ins read the file at Path and, when they could not, checks that it is
        // there. A cut track of a sheet has no file of its own; its read answers "not supported".
        void Take(TKXFolderFileCheck& files, TFileSupportPlugInList& support);
    };
    using TAborted = std::function<bool()>;
    struct TSize
    {
        int Workers;   // none: the run reads every item itself
        size_t Window; // items
    };
    // TKXTaskGroup::MachineHelpers() workers, windows of 256 items.
    static TSize DefaultSize();

    // operationFlags: as PrepareRead's. aborted is asked by the workers before each item and
    // by Take while it waits, so it must be safe on any thread.
    TKXTagReadAhead(TFileSupportPlugInList& support, TKXDataBase& dataBase, TDBFieldIDList items,
                    uint32_t operationFlags, TAborted aborted, TSize size = DefaultSize());
    ~TKXTagReadAhead();
    TKXTagReadAhead(const TKXTagReadAhead&) = delete;
    TKXTagReadAhead& operator=(const TKXTagReadAhead&) = delete;

    // The read of the item at index once the workers have it; the reads below index are given
    // back. nullptr when the item was not read ahead (no workers, the run was aborted first,
    // or the read ahead failed; an index out of order ends the reading ahead): the run then
    // reads it itself.
    TRead* Take(size_t index);


private:
    struct TSlot
    {
        TRead Read;
        bool Filled = false;              // the fill did not fail
        bool Done = false;                // read ahead, not skipped
        std::atomic<size_t> Published{0}; // index + 1 of the last item read into the slot
    };

    enum TTaskKinds { tkAny, tkNoReads };
    void Work();
    // Claims and does one piece of work of the kinds; false when there is none (FLock held).
    // files: the calling thread's own.
    bool DoTask(std::unique_lock<std::mutex>& lock, TTaskKinds kinds, TKXFolderFileCheck& files);

    void FillItems(size_t first, size_t count);
    void ReadItem(size_t index, TKXFolderFileCheck& files);
    // Lets the workers fill up to end and waits until they have (the caller holds FLock).
    void FillUpTo(size_t index, size_t end, std::unique_lock<std::mutex>& lock);
    TSlot& SlotOf(size_t index) { return FSlots[index % FSlots.size()]; }

    TFileSupportPlugInList& FSupport;
    TKXDataBase& FDataBase;
    const TDBFieldIDList FItems;
    const uint32_t FOperationFlags;
    const TAborted FAborted;
    const size_t FWindow;
    std::vector<TSlot> FSlots;
    std::vector<std::thread> FWorkers;
    TKXFolderFileCheck FRunFiles; // the run's, when it reads while it waits

    std::mutex FLock;
    std::condition_variable FWork;  // workers wait for something to do
    std::condition_variable FReady; // the run waits for fills and for its item
    size_t FFillEnd = 0;   // items below may be filled
    size_t FFillNext = 0;  // the next item to fill
    int FFillsInWork = 0;
    size_t FReadEnd = 0;   // items below are filled and may be read
    size_t FReadNext = 0;  // the next item to read
    size_t FReleaseEnd = 0; // the records of the items below may be freed
    size_t FReleaseNext = 0;
    int FReleasesInWork = 0;
    size_t FTaken = 0; // the next index to take
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFillWanted{false}; // the run waits for a window to be filled
    // index + 1 of the item the run sleeps for, 0 while it does not: only that item's read
    // wakes it.
    std::atomic<size_t> FRunWaitingFor{0};
};
