#pragma once
// TBaseKXTree: a catalogue tree without its widget. It shows a set of records (item IDs that
// belong to its owner, SetItemsPtr) as nodes grouped by one tree page of the document: each
// level of a user page groups its parent's records by a field or a template; the built-in
// pages 0, 1 and 2 show the folders of the files, the play lists (names are "\"-separated
// paths) and the filters. Only two levels below the node being built are made at once; the
// children of deeper nodes are built when their parent expands (ExpandNode, or the model's
// fetchMore), so a large catalogue opens fast.
//
// A rebuild runs on the main thread (RebuildTree) or in a worker (RebuildTreeInThread,
// BuildTreeTread.h) that builds into a buffer tree of its own and hands the nodes over
// through a queued call. A tree remembers its expand/selection state when it is cleared and
// puts it back after every rebuild (TTreeStateStorage).
//
// Notifications sent through the catalogue: 29 the tree was cleared (Data1 the document,
// Data2 the page index), 31 the tree was rebuilt (Data1 the document, Data2 the tree). A
// buffer tree sends nothing and restores no state.
//
// Thread rules: main thread only, except that a buffer tree belongs to its build worker,
// which reads the catalogue under its read lock and everything else from its own copies.

#include "views/models/KXTreeNodes.h"
#include "views/tree/TreeBuildSource.h"
#include "views/tree/TreeStateStorage.h"

#include "items/KXFields.h"

#include <QPoint>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TBuildTreeTread;
class TTreeHandOverQueue;
class TCustomKXDocument;
class TKXDBItemsCollecror;

class TBaseKXTree
{
public:
    enum TKind { tkVisible, tkBuffer };
    using TNotifyEvent = std::function<void(TBaseKXTree* sender)>;
    using TScrollEvent = std::function<void(TBaseKXTree* sender, QPoint offset)>;

    explicit TBaseKXTree(TKind kind = tkVisible);
    virtual ~TBaseKXTree();
    TBaseKXTree(const TBaseKXTree&) = delete;
    TBaseKXTree& operator=(const TBaseKXTree&) = delete;

    // --- what the tree shows ---
    TCustomKXDocument* DataSet() const { return FDataSet; }
    // Another document (nil when it goes) first stops a running build and waits for it.
    void SetDataSet(TCustomKXDocument* document);
    int KXPageIndex() const { return FKXPageIndex; }
    // A different index is stored and the tree rebuilt.
    void SetKXPageIndex(int value);
    // Stores the index without rebuilding (pages before it were removed).
    void KXReindex(int value) { FKXPageIndex = value; }
    // The tree reads the records from the caller's list, which must outlive it.
    void SetItemsPtr(const TDBFieldIDList* items) { FItems = items; }
    const TDBFieldIDList* ItemsPtr() const { return FItems; }

    TKXTreeNodes& Nodes() { return FNodes; }
    const TKXTreeNodes& Nodes() const { return FNodes; }
    bool IsBufferTree() const { return FKind == tkBuffer; }

    // --- building ---
    void RebuildTree();
    void RebuildNode(TKXTreeNode* root, int buildedLevels);
    // Builds the sub-levels a node needs to be shown open, then marks it expanded.
    void ExpandNode(TKXTreeNode* node);
    // Builds the children of node's children that are not built yet.
    void BuildChildrenOf(TKXTreeNode* node);
    // Remembers the state, stops a running build without waiting and removes every node.
    void Clear();
    // Whether a change of these fields needs a rebuild of the page; a rating change on a
    // page with cover rows calls OnRepaint.
    bool FieldSetInTreeLevels(const TFieldSet& fieldSet);

    // --- building in a worker (BuildTreeTread.h) ---
    void RebuildTreeInThread();
    // Voids the current worker; with needWaitFor also waits until it has ended.
    void KillBuildTread(bool needWaitFor);
    bool BuildRunning() const { return bool(FBuildThread); }

    // --- update blocks (the widget defers painting while one is open) ---
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // --- state ---
    TTreeStateStorage& SelectionState() { return FSelectionState; }
    // The view's scroll offset, kept up to date by the widget.
    QPoint OffsetXY;
    void ScrollTo(QPoint offset);
    bool IsInternalChange = false;
    // The height of a cover row; the widget sets it from its cover cache and font.
    virtual int CoverRowHeight() const { return FCoverRowHeight; }
    void SetCoverRowHeight(int height) { FCoverRowHeight = height; }

    // Set on a buffer tree to stop its build at the next check.
    std::atomic<bool> DoExitThread{false};

    TScrollEvent OnScrollTo;
    TNotifyEvent OnWaitCursor; // a build has run for more than 150 ms
    TNotifyEvent OnRepaint;

    // Turns folder nodes without subfolders into cover rows; a program-wide setting.
    static bool ShowAlbumArtAtLastDirLevel;
    // The title of the folders page's node for the files lying directly in a folder.
    static QString OtherFolderTitleFormat;

protected:
    // The buffer tree of a worker builds from the copies the worker made.
    void UseFixedSource(const TKXTreeBuildSource* source) { FFixedSource = source; }

private:
    friend class TBuildTreeTread;

    struct TPass; // one building pass: the source and the progress clock
    void BuildLevel(TPass& pass, TKXTreeNode* node, int depth);
    // Empties node and marks it built; the records its children group, and its level.
    const TDBFieldIDList* StartLevel(TKXTreeNode* node, int& level);
    void BuildGroupLevel(TPass& pass, TKXTreeNode* node, int depth);
    void BuildFolderLevel(TPass& pass, TKXTreeNode* node, int depth);
    void BuildPlayListLevel(TPass& pass, TKXTreeNode* node, int depth);
    void BuildFilterLevel(TPass& pass, TKXTreeNode* node, int depth);
    void BuildProgress(TPass& pass, TKXDBItemsCollecror& collector);
    TKXTreeNode* AddGroupNode(TKXTreeNode* parent, int32_t nodeType, const QString& title, TDBFieldIDList&& items);
    TKXTreeBuildSource CurrentSource(unsigned parts) const;
    bool Stopped() const { return DoExitThread.load(std::memory_order_relaxed); }
    void Broadcast(uint32_t reason, void* data2);

    // The worker side (BuildTreeTread.cpp).
    void BuildFinished(const std::shared_ptr<TBuildTreeTread>& thread);
    void HandOver(TBuildTreeTread& thread);
    void EndUpdateInternally();
    void WaitForAllBuilds();
    // Frees removed nodes on a thread of their own, so that the main thread does not wait
    // for a large tree to go.
    void DisposeNodes(std::vector<std::unique_ptr<TKXTreeNode>> nodes);

    TKind FKind;
    TCustomKXDocument* FDataSet = nullptr;
    const TDBFieldIDList* FItems = nullptr;
    int FKXPageIndex = -1;
    TKXTreeNodes FNodes;
    TTreeStateStorage FSelectionState;
    int FUpdateCount = 0;
    int FCoverRowHeight = 0;
    const TKXTreeBuildSource* FFixedSource = nullptr;
    std::shared_ptr<TBuildTreeTread> FBuildThread;          // the current worker, or nil
    std::vector<std::shared_ptr<TBuildTreeTread>> FWorkers; // every worker not yet ended
    std::unique_ptr<TTreeHandOverQueue> FHandOvers;          // brings finished workers back
    std::thread FDisposer;                                  // frees the last removed nodes
};
