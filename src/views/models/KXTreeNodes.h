#pragma once
// The nodes of a catalogue tree, without widgets: what a node stands for (TKXTreeNodeData),
// where it hangs (TKXTreeNode) and the tree of them with its expanded, selected and focused
// nodes (TKXTreeNodes). The tree builders fill it, the tree model shows it, the tree states
// are taken from it and put back onto it.
//
// Each node owns its children; a node knows its parent and its row among its siblings, so a
// model finds both in O(1). Changes of the shape are told through the On... events (a model
// turns them into its signals); between BeginReset and EndReset no per-node event is sent.
//
// Thread rules: a tree belongs to one thread at a time: the main thread for a visible tree, the
// build worker for a buffer tree until it is handed over.

#include "catalogue/KXDataBaseStatistics.h"
#include "items/KXIDLists.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomDBPlayList;

// Node kinds besides field codes (group nodes) and negative template IDs.
enum : int32_t {
    kxtnDriveName = 58, kxtnDriveType = 59, kxtnFolder = 60, kxtnOther = 81, kxtnFilter = 83,
    kxtnPlayList = 84, kxtnPlayListFolder = 85, kxtnAllItems = 89,
};

// Level view flags of a node (its level's ViewFlags).
enum : uint32_t { lvfCoverRow = 1, lvfSeparator = 2, lvfNoImage = 4 };

// A folder of the play-lists page: the play lists below it and all their records.
class TPlTreeAditionalData
{
public:
    const std::vector<TCustomDBPlayList*>& PLList() const { return FPLList; }
    int32_t LevelLen() const { return FLevelLen; }
    void SetLevelLen(int32_t value) { FLevelLen = value; }

    std::vector<TCustomDBPlayList*> FPLList; // not owned
    int32_t FLevelLen = 0;                   // where the next folder level starts in the names
    TDBFieldIDList FItem;
};

struct TKXTreeNodeData
{
    int32_t NodeType = 0;
    QString Title;
    TDBFieldIDList Item;
    bool SubLevelIsBuided = false;
    // What the node kind carries beside its records:
    TCustomDBPlayList* PlayList = nullptr;          // a play-list node's list (not owned)
    std::unique_ptr<TPlTreeAditionalData> PlFolder; // a play-list folder node's lists
    int32_t LevelLen = 0;                           // a folder-page node: where its folder ends
    bool FilterComputed = false;                    // a filter node: Item holds its records
    int32_t ImgIdx = -1;
    uint32_t LevelViewFlags = 0;
    // The statistics of the records as last computed for a cover row; never kept as valid,
    // rows show fresh ratings.
    std::unique_ptr<TKXDataBaseStatisticsSnapshot> ItemStatistics;
    bool ItemStatisticsAvaliable = false;
    int32_t Height = 0; // 0: the tree's own row height
};

class TKXTreeNode
{
public:
    TKXTreeNodeData Data;

    TKXTreeNode* Parent() const { return FParent; }
    int Row() const { return FRow; }
    int ChildCount() const { return int(FChildren.size()); }
    TKXTreeNode* Child(int row) const { return FChildren[size_t(row)].get(); }
    bool HasChildren() const { return !FChildren.empty(); }
    // Depth below the root: 0 for a top-level node (the root itself gives -1).
    int Level() const;

    bool Expanded() const { return FExpanded; }
    bool Selected() const { return FSelected; }

private:
    friend class TKXTreeNodes;
    TKXTreeNode* FParent = nullptr;
    int FRow = 0;
    bool FExpanded = false;
    bool FSelected = false;
    std::vector<std::unique_ptr<TKXTreeNode>> FChildren;
};

class TKXTreeNodes
{
public:
    using TNodeRangeEvent = std::function<void(TKXTreeNode* parent, int first, int last)>;
    using TNodeEvent = std::function<void(TKXTreeNode* node)>;
    using TNotifyEvent = std::function<void()>;

    TKXTreeNodes();
    ~TKXTreeNodes();
    TKXTreeNodes(const TKXTreeNodes&) = delete;
    TKXTreeNodes& operator=(const TKXTreeNodes&) = delete;

    TKXTreeNode* Root() { return &FRoot; }
    const TKXTreeNode* Root() const { return &FRoot; }
    int TopCount() const { return FRoot.ChildCount(); }
    bool IsRoot(const TKXTreeNode* node) const { return node == &FRoot; }

    // A new last child of parent (nil: the root), or the first one.
    TKXTreeNode* AddChild(TKXTreeNode* parent);
    TKXTreeNode* InsertFirstChild(TKXTreeNode* parent);
    void DeleteChildren(TKXTreeNode* node);
    void Clear();
    // Removes every node like Clear, but hands the nodes to the caller, who may free them
    // elsewhere (a large tree takes a while to free).
    std::vector<std::unique_ptr<TKXTreeNode>> DetachAll();
    // Moves every top-level node of donor to the end of this tree's top level; donor is left
    // empty. Ownership of the nodes and of everything they hold passes with them.
    void TakeOverNodes(TKXTreeNodes& donor);

    void SetExpanded(TKXTreeNode* node, bool expanded);
    // Selection keeps the order in which nodes were selected.
    void SetSelected(TKXTreeNode* node, bool selected);
    void ClearSelection();
    const std::vector<TKXTreeNode*>& Selection() const { return FSelection; }
    int SelectedCount() const { return int(FSelection.size()); }
    TKXTreeNode* FocusedNode() const { return FFocused; }
    void SetFocusedNode(TKXTreeNode* node);

    // The text of column 0: the title, or a mark for an empty one.
    static QString NodeText(const TKXTreeNode& node);

    void BeginReset();
    void EndReset();
    bool Resetting() const { return FResetDepth > 0; }

    TNotifyEvent OnBeginReset, OnEndReset;
    TNodeRangeEvent OnBeginInsert, OnEndInsert, OnBeginRemove, OnEndRemove;
    TNodeEvent OnNodeChanged; // expanded, selected or focused changed

private:
    TKXTreeNode* Place(TKXTreeNode* parent, int row);
    void ForgetSubtree(TKXTreeNode* node);
    void Changed(TKXTreeNode* node);

    TKXTreeNode FRoot;
    std::vector<TKXTreeNode*> FSelection;
    TKXTreeNode* FFocused = nullptr;
    int FResetDepth = 0;
};
