#pragma once
// The item model of a catalogue tree: one column over the nodes of a TKXTreeNodes, whose
// internal pointers are the nodes. It holds no item data: the text, the image index, the kind
// and the record count come from the node, O(1) per cell. A node whose children have children
// still to be built can fetch more: fetchMore (which a view calls when it expands the node)
// asks OnFetchChildren to build them, and the rows arrive through the nodes' events.
//
// Thread rules: main thread only; the nodes must outlive the model.

#include "views/models/KXTreeNodes.h"

#include <QAbstractItemModel>

#include <functional>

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
    QModelIndex IndexOf(const TKXTreeNode* node) const;

    TFetchChildrenEvent OnFetchChildren;
    // The image a node shows; without a handler its ImgIdx unless it is a cover row or has the
    // no-image flag.
    TImageIndexEvent OnImageIndex;

private:
    TKXTreeNodes& FNodes;
    int FChanging = 0;
};
