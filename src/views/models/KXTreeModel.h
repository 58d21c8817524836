#pragma once
// The item model of a catalogue tree: one column over the nodes of a TKXTreeNodes, whose
// internal pointers are the nodes. It holds no item data: the text, the image index, the kind
// and the record count come from the node, O(1) per cell. A node whose children have children
// still to be built can fetch more: fetchMore (which a view calls when it expands the node)
// asks OnFetchChildren to build them, and the rows arrive through the nodes' events.
//
// A filter of the top level (a letter filter) hides top-level nodes in the model itself: the
// hidden ones and everything below them are not rows at all, so narrowing a top level of
// 100,000 nodes costs one reset, not a change per row. The filter goes with the next change
// of the top level (a rebuild), whose owner applies it again.
//
// Thread rules: main thread only; the nodes must outlive the model.

#include "views/models/KXTreeNodes.h"

#include <QAbstractItemModel>

#include <functional>
#include <vector>

class TKXTreeModel : public QAbstractItemModel
{
public:
    enum TRole : int {
        ImageIndexRole = Qt::UserRole + 1, // the node's image; -1 none
        NodeTypeRole,                      // TKXTreeNodeData::NodeType
        ItemCountRole,                     // records under the node
        CoverRowRole,                      // the node is drawn as a cover row
        LevelViewFlagsRole,
    };
    using TFetchChildrenEvent = std::function<void(TKXTreeNode* node)>;
    using TImageIndexEvent = std::function<int(const TKXTreeNode& node)>;

    explicit TKXTreeModel(TKXTreeNodes& nodes, QObject* parent = nullptr);
    ~TKXTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    TKXTreeNode* NodeOf(const QModelIndex& index) const;
    // Invalid for the root and for a node the top-level filter hides.
    QModelIndex IndexOf(const TKXTreeNode* node) const;

    using TTopLevelFilter = std::function<bool(const TKXTreeNode& node)>;
    // Shows only the top-level nodes pass accepts; nil shows them all. One model reset.
    void SetTopLevelFilter(const TTopLevelFilter& pass);
    bool TopLevelFiltered() const { return FFiltered; }
    // Whether the top-level node of row nodeRow (its row among the nodes) is hidden.
    bool TopLevelHidden(int nodeRow) const;

    TFetchChildrenEvent OnFetchChildren;
    // The image a node shows; without a handler its ImgIdx unless it is a cover row or has the
    // no-image flag.
    TImageIndexEvent OnImageIndex;

private:
    // The row of a node among the model's rows of its parent; -1 when it is hidden.
    int ShownRow(const TKXTreeNode* node) const;
    bool BeginChange(TKXTreeNode* parent);
    void EndChange();

    TKXTreeNodes& FNodes;
    int FChanging = 0;
    bool FFiltered = false;
    std::vector<int> FShownTop;      // model row -> node row of the shown top-level nodes
    std::vector<int> FModelRowOfTop; // node row -> model row, -1 when hidden
    // What each change under way told the view: 0 nothing (hidden), 1 its rows, 2 a reset.
    std::vector<char> FChangeKinds;
};
