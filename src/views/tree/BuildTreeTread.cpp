/*
 * Builds nodes on a second thread and swaps them into the visible tree on the main thread.
 * RebuildTreeInThread voids the previous worker, copies the inputs and starts Execute, whose last
 * step posts the worker to the hand-over queue. BuildFinished then either calls HandOver or only
 * closes the request's update block. FBuildThread names the one worker that may deliver, while
 * FWorkers keeps voided ones alive until they have ended.
 */
#include "views/tree/BuildTreeTread.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "views/document/KXDataSet.h"

#include "views/tree/TreeHandOverQueue.h"

TBuildTreeTread::TBuildTreeTread(TBaseKXTree& parent) : FParentTree(parent), FTmpTree(std::make_unique<TKXBufferTree>())
{
    if (parent.ItemsPtr())
        FItems = *parent.ItemsPtr();
    if (parent.DataSet())
        FSource = TKXTreeBuildSource::Make(*parent.DataSet(), parent.KXPageIndex(),
                                           TKXTreeBuildSource::bsTopLevel | TKXTreeBuildSource::bsPlayLists);
    // The state to open in the buffer: the visible tree's own when it shows nodes, else the
    // one it remembered when it was cleared.
    if (parent.Nodes().TopCount() > 0)
        FState.Snapshot(parent);
    else
        FState.Assign(parent.SelectionState());
    // The buffer keeps pointers to FItems and FSource, which are declared before FTmpTree and so
    // outlive it. KXReindex only stores the page, where SetKXPageIndex would rebuild at once.
    FTmpTree->SetDataSet(parent.DataSet());
    FTmpTree->SetItemsPtr(&FItems);
    FTmpTree->KXReindex(parent.KXPageIndex());
    FTmpTree->SetCoverRowHeight(parent.CoverRowHeight());
    FTmpTree->UseFixedSource(&FSource);
}

TBuildTreeTread::~TBuildTreeTread()
{
    WaitFor();
}

void TBuildTreeTread::Start(TFinishedEvent finished)
{
    FFinished = std::move(finished);
    FThread = std::thread([this] { Execute(); });
}

void TBuildTreeTread::Terminate()
{
    FTerminated.store(true, std::memory_order_release);
    FTmpTree->DoExitThread.store(true, std::memory_order_relaxed);
}

void TBuildTreeTread::WaitFor()
{
    if (FThread.joinable())
        FThread.join();
}

void TBuildTreeTread::Execute()
{
    try {
        // Without a document nothing is built, yet the run still counts as succeeded, so an empty
        // buffer replaces the old nodes.
        if (TCustomKXDocument* document = FTmpTree->DataSet()) {
            auto readLock = document->DataBase().ReadLock();
            FTmpTree->BeginUpdate();
            FTmpTree->RebuildTree();
            if (!Terminated())
                FState.UpdateTree(*FTmpTree, true);
            FTmpTree->EndUpdate();
        }
        FSucceeded.store(!Terminated(), std::memory_order_release);
    } catch (...) {
        // A failed build delivers nothing; the visible tree keeps its nodes.
    }
    // The read lock is already released here. A failed or voided build reports too, because
    // BuildFinished must still close its update block.
    if (FFinished)
        FFinished();
}

// --- the visible tree's side ---

void TBaseKXTree::RebuildTreeInThread()
{
    if (IsBufferTree())
        return;
    KillBuildTread(false);
    BeginUpdate();
    auto thread = std::make_shared<TBuildTreeTread>(*this);
    FBuildThread = thread;
    // FWorkers must hold the worker, as the callback has only a weak pointer: a shared one stored
    // in FFinished would make the worker own itself and never be freed.
    FWorkers.push_back(thread);
    TTreeHandOverQueue* handOvers = FHandOvers.get();
    std::weak_ptr<TBuildTreeTread> weak = thread;
    thread->Start([handOvers, weak] { handOvers->Post(weak); });
}

void TBaseKXTree::EndUpdateInternally()
{
    const bool wasInternal = IsInternalChange;
    IsInternalChange = true;
    EndUpdate();
    IsInternalChange = wasInternal;
}

void TBaseKXTree::KillBuildTread(bool needWaitFor)
{
    if (!FBuildThread)
        return;
    std::shared_ptr<TBuildTreeTread> thread = std::move(FBuildThread);
    FBuildThread = nullptr;
    thread->Terminate();
    // Without waiting, the update block stays open until BuildFinished: two quick requests raise
    // the count from 0 to 2, the voided worker's end brings it to 1 and the second hand-over to 0.
    // With waiting it is closed below, and the cleared flag keeps BuildFinished from closing it
    // again.
    if (!needWaitFor)
        return;
    if (thread->DoEndUpdateParentOnDestroy) {
        thread->DoEndUpdateParentOnDestroy = false;
        EndUpdateInternally();
    }
    thread->WaitFor();
}

void TBaseKXTree::WaitForAllBuilds()
{
    FBuildThread = nullptr;
    // All are told to stop before the first wait, so their shutdowns overlap.
    for (const auto& worker : FWorkers)
        worker->Terminate();
    for (const auto& worker : FWorkers)
        worker->WaitFor();
    FWorkers.clear();
}

void TBaseKXTree::BuildFinished(const std::shared_ptr<TBuildTreeTread>& thread)
{
    thread->WaitFor(); // the worker has nothing left to do but return
    std::erase(FWorkers, thread);
    if (thread == FBuildThread && !thread->Terminated() && thread->Succeeded()) {
        HandOver(*thread);
        return;
    }
    if (thread == FBuildThread)
        FBuildThread = nullptr; // a failed build
    if (thread->DoEndUpdateParentOnDestroy) {
        thread->DoEndUpdateParentOnDestroy = false;
        EndUpdateInternally();
    }
}

void TBaseKXTree::HandOver(TBuildTreeTread& thread)
{
    const bool wasInternal = IsInternalChange;
    IsInternalChange = true;
    FBuildThread = nullptr;
    try {
        Clear(); // remembers what the user opened meanwhile
        FNodes.TakeOverNodes(thread.BufferTree().Nodes());
        // The flag is cleared before EndUpdate, so a throw from there on does not make the handler
        // close the block twice.
        thread.DoEndUpdateParentOnDestroy = false;
        EndUpdate();
        ScrollTo(QPoint(0, 0));
        FSelectionState.UpdateTree(*this, false);
    } catch (...) {
        if (thread.DoEndUpdateParentOnDestroy) {
            thread.DoEndUpdateParentOnDestroy = false;
            EndUpdate();
        }
    }
    IsInternalChange = wasInternal;
    Broadcast(kxnTreeRebuilt, this);
}
