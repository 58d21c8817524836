/*
 * Keeps nodes under one root and changes their shape, selection and focus while holding parent
 * pointers, rows and the selection list in step. A change of shape is announced before the child
 * vectors are touched and again afterwards; an open reset replaces these calls with one pair for
 * the whole batch. Selection and focus are raw pointers into the tree, so they are dropped before
 * the nodes they point to are freed.
 */
#include "views/models/KXTreeNodes.h"

#include <algorithm>

int TKXTreeNode::Level() const
{
    // The root has no parent, so the loop does not run and -1 stays; a top-level node takes one
    // step and gives 0.
    int level = -1;
    for (const TKXTreeNode* node = FParent; node; node = node->FParent)
        ++level;
    return level;
}

TKXTreeNodes::TKXTreeNodes() = default;
TKXTreeNodes::~TKXTreeNodes() = default;

TKXTreeNode* TKXTreeNodes::Place(TKXTreeNode* parent, int row)
{
    if (!parent)
        parent = &FRoot;
    const bool tell = !Resetting();
    if (tell && OnBeginInsert)
        OnBeginInsert(parent, row, row);
    auto node = std::make_unique<TKXTreeNode>();
    node->FParent = parent;
    TKXTreeNode* added = node.get();
    parent->FChildren.insert(parent->FChildren.begin() + row, std::move(node));
    // Only rows from the insertion point on shift: an append numbers just the new node, an insert
    // at 0 renumbers all siblings.
    for (size_t i = size_t(row); i < parent->FChildren.size(); ++i)
        parent->FChildren[i]->FRow = int(i);
    if (tell && OnEndInsert)
        OnEndInsert(parent, row, row);
    return added;
}

TKXTreeNode* TKXTreeNodes::AddChild(TKXTreeNode* parent)
{
    return Place(parent, (parent ? parent : &FRoot)->ChildCount());
}

TKXTreeNode* TKXTreeNodes::InsertFirstChild(TKXTreeNode* parent)
{
    return Place(parent, 0);
}

void TKXTreeNodes::ForgetSubtree(TKXTreeNode* node)
{
    // Marks the selected nodes below node unselected and drops the focus when it lies there.
    std::vector<TKXTreeNode*> pending{node};
    bool anySelected = false;
    while (!pending.empty()) {
        TKXTreeNode* current = pending.back();
        pending.pop_back();
        for (const auto& child : current->FChildren) {
            if (child->FSelected) {
                child->FSelected = false;
                anySelected = true;
            }
            if (child.get() == FFocused)
                FFocused = nullptr;
            pending.push_back(child.get());
        }
    }
    // One pass over the list, using the flags cleared above. It reads the nodes, so they must
    // still be alive here.
    if (anySelected)
        std::erase_if(FSelection, [](const TKXTreeNode* selected) { return !selected->FSelected; });
}

void TKXTreeNodes::DeleteChildren(TKXTreeNode* node)
{
    if (!node)
        node = &FRoot;
    // An empty node sends no events, as its range would be 0 to -1.
    if (node->FChildren.empty())
        return;
    const bool tell = !Resetting();
    const int last = node->ChildCount() - 1;
    if (tell && OnBeginRemove)
        OnBeginRemove(node, 0, last);
    ForgetSubtree(node);
    node->FChildren.clear();
    if (tell && OnEndRemove)
        OnEndRemove(node, 0, last);
}

void TKXTreeNodes::Clear()
{
    // The returned vector is dropped here, so the nodes are freed at once, after the reset has
    // ended.
    DetachAll();
}

std::vector<std::unique_ptr<TKXTreeNode>> TKXTreeNodes::DetachAll()
{
    BeginReset();
    FSelection.clear();
    FFocused = nullptr;
    std::vector<std::unique_ptr<TKXTreeNode>> detached;
    detached.swap(FRoot.FChildren);
    EndReset();
    return detached;
}

void TKXTreeNodes::TakeOverNodes(TKXTreeNodes& donor)
{
    BeginReset();
    for (auto& node : donor.FRoot.FChildren) {
        // Only top-level nodes need a new parent and row. Deeper nodes point to parents whose
        // addresses do not change when the owning pointers move.
        node->FParent = &FRoot;
        node->FRow = FRoot.ChildCount();
        FRoot.FChildren.push_back(std::move(node));
    }
    donor.FRoot.FChildren.clear();
    // The donor's selection and focus move with its nodes.
    for (TKXTreeNode* selected : donor.FSelection)
        FSelection.push_back(selected);
    // A focus this tree already has wins over the donor's.
    if (!FFocused)
        FFocused = donor.FFocused;
    donor.FSelection.clear();
    donor.FFocused = nullptr;
    EndReset();
}

void TKXTreeNodes::Changed(TKXTreeNode* node)
{
    if (!Resetting() && OnNodeChanged)
        OnNodeChanged(node);
}

void TKXTreeNodes::SetExpanded(TKXTreeNode* node, bool expanded)
{
    if (!node || node == &FRoot || node->FExpanded == expanded)
        return;
    node->FExpanded = expanded;
    Changed(node);
}

void TKXTreeNodes::SetSelected(TKXTreeNode* node, bool selected)
{
    if (!node || node == &FRoot || node->FSelected == selected)
        return;
    node->FSelected = selected;
    if (selected)
        FSelection.push_back(node);
    else
        std::erase(FSelection, node);
    Changed(node);
}

void TKXTreeNodes::ClearSelection()
{
    std::vector<TKXTreeNode*> selection;
    // The list is emptied first, so a handler that reads or extends the selection does not disturb
    // this loop.
    selection.swap(FSelection);
    for (TKXTreeNode* node : selection) {
        node->FSelected = false;
        Changed(node);
    }
}

void TKXTreeNodes::SetFocusedNode(TKXTreeNode* node)
{
    if (node == &FRoot)
        node = nullptr;
    if (node == FFocused)
        return;
    TKXTreeNode* old = FFocused;
    FFocused = node;
    // Both nodes are reported after FFocused has moved, so a handler sees the new state for each.
    if (old)
        Changed(old);
    if (node)
        Changed(node);
}

QString TKXTreeNodes::NodeText(const TKXTreeNode& node)
{
    if (node.Data.Title.isEmpty())
        return QStringLiteral("\"___?___\"");
    return node.Data.Title;
}

void TKXTreeNodes::BeginReset()
{
    // Resets nest: a Clear inside an open reset takes the depth from 1 to 2 and back and sends
    // nothing.
    if (FResetDepth++ == 0 && OnBeginReset)
        OnBeginReset();
}

void TKXTreeNodes::EndReset()
{
    if (--FResetDepth == 0 && OnEndReset)
        OnEndReset();
}
