#include "views/models/KXTreeModel.h"

TKXTreeModel::TKXTreeModel(TKXTreeNodes& nodes, QObject* parent) : QAbstractItemModel(parent), FNodes(nodes)
{
    // FChanging counts the changes whose signals are on their way: a fetch asked from inside
    // one of them (a view or checker reacting to the signal) runs once it is over.
    FNodes.OnBeginReset = [this] {
        ++FChanging;
        beginResetModel();
    };
    FNodes.OnEndReset = [this] {
        endResetModel();
        --FChanging;
    };
    FNodes.OnBeginInsert = [this](TKXTreeNode* p, int first, int last) {
        ++FChanging;
        beginInsertRows(IndexOf(p), first, last);
    };
    FNodes.OnEndInsert = [this](TKXTreeNode*, int, int) {
        endInsertRows();
        --FChanging;
    };
    FNodes.OnBeginRemove = [this](TKXTreeNode* p, int first, int last) {
        ++FChanging;
        beginRemoveRows(IndexOf(p), first, last);
    };
    FNodes.OnEndRemove = [this](TKXTreeNode*, int, int) {
        endRemoveRows();
        --FChanging;
    };
    FNodes.OnNodeChanged = [this](TKXTreeNode* node) {
        const QModelIndex at = IndexOf(node);
        Q_EMIT dataChanged(at, at);
    };
}

TKXTreeModel::~TKXTreeModel()
{
    FNodes.OnBeginReset = nullptr;
    FNodes.OnEndReset = nullptr;
    FNodes.OnBeginInsert = nullptr;
    FNodes.OnEndInsert = nullptr;
    FNodes.OnBeginRemove = nullptr;
    FNodes.OnEndRemove = nullptr;
    FNodes.OnNodeChanged = nullptr;
}

TKXTreeNode* TKXTreeModel::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return const_cast<TKXTreeNode*>(FNodes.Root());
    return static_cast<TKXTreeNode*>(index.internalPointer());
}

QModelIndex TKXTreeModel::IndexOf(const TKXTreeNode* node) const
{
    if (!node || FNodes.IsRoot(node))
        return {};
    return createIndex(node->Row(), 0, const_cast<TKXTreeNode*>(node));
}

QModelIndex TKXTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TKXTreeNode* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= node->ChildCount())
        return {};
    return createIndex(row, 0, node->Child(row));
}

QModelIndex TKXTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->Parent());
}

int TKXTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return NodeOf(parent)->ChildCount();
}

int TKXTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TKXTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    return NodeOf(parent)->HasChildren();
}

QVariant TKXTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TKXTreeNode& node = *NodeOf(index);
    const TKXTreeNodeData& data = node.Data;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (role == Qt::ToolTipRole && (data.LevelViewFlags & lvfCoverRow))
            return {};
        return TKXTreeNodes::NodeText(node);
    case ImageIndexRole:
        if (OnImageIndex)
            return OnImageIndex(node);
        return (data.LevelViewFlags & (lvfCoverRow | lvfNoImage)) ? -1 : data.ImgIdx;
    case NodeTypeRole:
        return data.NodeType;
    case ItemCountRole:
        return qlonglong(data.Item.size());
    case CoverRowRole:
        return bool(data.LevelViewFlags & lvfCoverRow);
    case LevelViewFlagsRole:
        return data.LevelViewFlags;
    default:
        return {};
    }
}

bool TKXTreeModel::canFetchMore(const QModelIndex& parent) const
{
    if (!OnFetchChildren || !parent.isValid())
        return false;
    const TKXTreeNode* node = NodeOf(parent);
    for (int row = 0; row < node->ChildCount(); ++row)
        if (!node->Child(row)->Data.SubLevelIsBuided)
            return true;
    return false;
}

void TKXTreeModel::fetchMore(const QModelIndex& parent)
{
    if (!OnFetchChildren || !parent.isValid())
        return;
    if (FChanging > 0) {
        const QPersistentModelIndex later(parent);
        QMetaObject::invokeMethod(this, [this, later] {
            if (later.isValid())
                fetchMore(later);
        }, Qt::QueuedConnection);
        return;
    }
    OnFetchChildren(NodeOf(parent));
}
