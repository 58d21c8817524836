/*
 * Builds a temporary tree over the given items and walks it depth first, turning each childless
 * node into a leaf with its path of titles. It also lists the pages that can be used for such a
 * grouping.
 */
#include "filework/ui/KXTreePageLeaves.h"

#include "browse/KXTreePages.h"
#include "views/document/KXDataSet.h"
#include "views/tree/BaseKXTree.h"

namespace {

constexpr int32_t PlayListsPageTag = 1;

void CollectLeaves(TBaseKXTree& tree, TKXTreeNode& node, QStringList& titles, std::vector<TMoveCopyLeaf>& leaves)
{
    // The node is opened before its children are asked for, so the leaf test sees them.
    tree.ExpandNode(&node);
    titles << node.Data.Title;
    if (!node.HasChildren())
        leaves.push_back({titles, node.Data.Item});
    for (int row = 0; row < node.ChildCount(); ++row)
        CollectLeaves(tree, *node.Child(row), titles, leaves);
    // One title list serves the whole walk, so each call removes what it added. A node "1975"
    // under "Rock" gives the path "Rock", "1975".
    titles.removeLast();
}

} // namespace

std::vector<TMoveCopyLeaf> TreePageLeaves(TCustomKXDocument& document, int pageIndex, const TDBFieldIDList& items)
{
    std::vector<TMoveCopyLeaf> leaves;
    if (pageIndex < 0 || pageIndex >= document.TreePagesList().Count())
        return leaves;
    TBaseKXTree tree;
    tree.SetDataSet(&document);
    tree.SetItemsPtr(&items);
    tree.KXReindex(pageIndex);
    tree.RebuildTree();
    QStringList titles;
    TKXTreeNode* root = tree.Nodes().Root();
    for (int row = 0; row < root->ChildCount(); ++row)
        CollectLeaves(tree, *root->Child(row), titles, leaves);
    // Detaches the local tree from the document before it is destroyed.
    tree.SetDataSet(nullptr);
    return leaves;
}

std::vector<TTreePageChoice> GroupingTreePages(const TCustomKXDocument& document)
{
    std::vector<TTreePageChoice> pages;
    const TKXTreePagesList& list = document.TreePagesList();
    for (int i = 0; i < list.Count(); ++i) {
        const TKXTreePagePropertys* page = list.GetItem(i);
        if (page->Tag != PlayListsPageTag)
            pages.push_back({i, page->Name, page->ImageIndex});
    }
    return pages;
}
