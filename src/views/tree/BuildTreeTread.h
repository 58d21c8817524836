#pragma once
// The build worker of a catalogue tree and its buffer tree. RebuildTreeInThread copies, on
// the main thread, what the build needs (the records, the page and what it names, the tree's
// expand state) and starts a TBuildTreeTread, which builds the first levels into its own
// TKXBufferTree under the catalogue's read lock, opens there what was open in the visible
// tree, and then hands over through a call queued to the main thread: it never waits for the
// main thread, so the main thread may wait for it.
//
// Only the tree's current worker delivers: a newer request, a Clear or a deletion of records
// voids the older one (KillBuildTread), which stops at its next check and whose nodes are
// dropped. A build that fails hands nothing over and the visible tree keeps its nodes. Every
// request opens one update block of the visible tree, which exactly one of the hand-over, the
// waiting KillBuildTread or the end of a voided or failed worker closes.
//
// Thread rules: created, started, stopped and destroyed on the main thread; between start
// and hand-over the worker alone touches the buffer tree and the copies.

#include "views/tree/BaseKXTree.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TKXBufferTree : public TBaseKXTree
{
public:
    TKXBufferTree() : TBaseKXTree(tkBuffer) {}
    using TBaseKXTree::UseFixedSource;
};

class TBuildTreeTread
{
public:
    using TFinishedEvent = std::function<void()>;

    // Copies what the build needs from parent (main thread).
    explicit TBuildTreeTread(TBaseKXTree& parent);
    ~TBuildTreeTread(); // waits for the worker
    TBuildTreeTread(const TBuildTreeTread&) = delete;
    TBuildTreeTread& operator=(const TBuildTreeTread&) = delete;

    // Starts the worker; finished runs on the worker as its very last step.
    void Start(TFinishedEvent finished);
    void Terminate();
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    void WaitFor();
    bool Succeeded() const { return FSucceeded.load(std::memory_order_acquire); }

    TKXBufferTree& BufferTree() { return *FTmpTree; }
    TBaseKXTree& ParentTree() const { return FParentTree; }

    // True until the visible tree's update block was closed for this request.
    bool DoEndUpdateParentOnDestroy = true;

private:
    void Execute();

    TBaseKXTree& FParentTree;
    TDBFieldIDList FItems;
    TKXTreeBuildSource FSource;
    TTreeStateStorage FState;
    std::unique_ptr<TKXBufferTree> FTmpTree;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FSucceeded{false};
    TFinishedEvent FFinished;
    std::thread FThread;
};
