/*
 * Presents an external node tree to Qt views as a one-column model, forwarding the tree's change
 * callbacks as model signals and optionally hiding top-level nodes. An index carries its node's
 * pointer; NodeOf and IndexOf translate between the two, with the root standing for the invalid
 * index. FShownTop maps shown rows to node rows and FModelRowOfTop maps back, so both are rebuilt
 * or emptied together. Insert and remove callbacks must come in matching begin and end pairs,
 * since FChangeKinds is a stack of open changes.
 */
#include "views/models/KXTreeModel.h"

TKXTreeModel::TKXTreeModel(TKXTreeNodes& nodes, QObject* parent) : QAbstractItemModel(parent), FNodes(nodes)
{
    // FChanging counts the changes whose signals are on their way: a fetch asked from inside
    // one of them (a view or checker reacting to the signal) runs once it is over.
    FNodes.OnBeginReset = [this] {
        ++FChanging;
        beginResetModel();
        // The filter maps hold row numbers of the old nodes, so a reset also ends the filter.
        FFiltered = false;
        FShownTop.clear();
        FModelRowOfTop.clear();
    };
    FNodes.OnEndReset = [this] {
        endResetModel();
        --FChanging;
    };
    FNodes.OnBeginInsert = [this](TKXTreeNode* p, int first, int last) {
        if (BeginChange(p))
            beginInsertRows(IndexOf(p), first, last);
    };
    FNodes.OnEndInsert = [this](TKXTreeNode*, int, int) {
        // Kind 1 alone opened rows; ending rows that were not begun would break Qt's pairing.
        if (FChangeKinds.back() == 1)
            endInsertRows();
        EndChange();
    };
    FNodes.OnBeginRemove = [this](TKXTreeNode* p, int first, int last) {
        if (BeginChange(p))
            beginRemoveRows(IndexOf(p), first, last);
    };
    FNodes.OnEndRemove = [this](TKXTreeNode*, int, int) {
        if (FChangeKinds.back() == 1)
            endRemoveRows();
        EndChange();
    };
    FNodes.OnNodeChanged = [this](TKXTreeNode* node) {
        // A filtered-out node, or one below it, has no index and emits nothing.
        const QModelIndex at = IndexOf(node);
        if (at.isValid())
            Q_EMIT dataChanged(at, at);
    };
}

TKXTreeModel::~TKXTreeModel()
{
    // The callbacks capture this model and must not outlast it. The nodes are held by reference
    // and must still exist here.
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

// A change of the top level ends the filter with a reset; a change below a hidden node is
// no change of the model's rows. False when the rows themselves are not to be told.
bool TKXTreeModel::BeginChange(TKXTreeNode* parent)
{
    ++FChanging;
    if (FFiltered && FNodes.IsRoot(parent)) {
        beginResetModel();
        FFiltered = false;
        FShownTop.clear();
        FModelRowOfTop.clear();
        FChangeKinds.push_back(2);
        return false;
    }
    const bool shown = FNodes.IsRoot(parent) || IndexOf(parent).isValid();
    // Kind 1 announces rows, 0 stays silent below a hidden node, and 2 above wraps the change in a
    // reset; the end callback reads the kind to know what to close.
    FChangeKinds.push_back(shown ? 1 : 0);
    return shown;
}

void TKXTreeModel::EndChange()
{
    // The reset is closed before FChanging goes down, so a fetch asked by its receivers is still
    // put off.
    if (FChangeKinds.back() == 2)
        endResetModel();
    FChangeKinds.pop_back();
    --FChanging;
}

int TKXTreeModel::ShownRow(const TKXTreeNode* node) const
{
    if (!FFiltered)
        return node->Row();
    // A filter renumbers the top level alone; deeper nodes keep their own row but need a shown
    // top-level ancestor.
    const TKXTreeNode* top = node;
    while (top->Parent() && !FNodes.IsRoot(top->Parent()))
        top = top->Parent();
    const int topRow = top->Row();
    if (topRow < 0 || topRow >= int(FModelRowOfTop.size()) || FModelRowOfTop[size_t(topRow)] < 0)
        return -1;
    return top == node ? FModelRowOfTop[size_t(topRow)] : node->Row();
}

QModelIndex TKXTreeModel::IndexOf(const TKXTreeNode* node) const
{
    if (!node || FNodes.IsRoot(node))
        return {};
    const int row = ShownRow(node);
    if (row < 0)
        return {};
    return createIndex(row, 0, const_cast<TKXTreeNode*>(node));
}

void TKXTreeModel::SetTopLevelFilter(const TTopLevelFilter& pass)
{
    if (!pass && !FFiltered)
        return;
    beginResetModel();
    FShownTop.clear();
    FModelRowOfTop.clear();
    FFiltered = bool(pass);
    if (FFiltered) {
        const TKXTreeNode* root = FNodes.Root();
        FModelRowOfTop.assign(size_t(root->ChildCount()), -1);
        // When nodes 1 and 3 of four pass, FModelRowOfTop becomes {-1, 0, -1, 1} and FShownTop {1,
        // 3}. The function is applied here once and not kept.
        for (int row = 0; row < root->ChildCount(); ++row)
            if (pass(*root->Child(row))) {
                FModelRowOfTop[size_t(row)] = int(FShownTop.size());
                FShownTop.push_back(row);
            }
    }
    endResetModel();
}

bool TKXTreeModel::TopLevelHidden(int nodeRow) const
{
    return FFiltered && (nodeRow < 0 || nodeRow >= int(FModelRowOfTop.size()) || FModelRowOfTop[size_t(nodeRow)] < 0);
}

QModelIndex TKXTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const TKXTreeNode* node = NodeOf(parent);
    if (FFiltered && !parent.isValid()) {
        if (column != 0 || row < 0 || row >= int(FShownTop.size()))
            return {};
        // The index keeps the model's row but points at the node found through FShownTop: with {1,
        // 3}, row 1 leads to child 3.
        return createIndex(row, 0, node->Child(FShownTop[size_t(row)]));
    }
    if (column != 0 || row < 0 || row >= node->ChildCount())
        return {};
    return createIndex(row, 0, node->Child(row));
}

QModelIndex TKXTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    // The parent of a top-level node is the root, which IndexOf turns into an invalid index.
    return IndexOf(NodeOf(child)->Parent());
}

int TKXTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (FFiltered && !parent.isValid())
        return int(FShownTop.size());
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
    if (FFiltered && !parent.isValid())
        return !FShownTop.empty();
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
        // A handler that is set decides alone, also for cover rows.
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
    // Looks one level ahead: a fetch is due while one of the existing children has its own
    // sublevel unbuilt. A node without children gives false.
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
        // Rows can move or vanish before the queued call runs, so the parent is kept persistent
        // and checked again. If a change is open then, fetchMore queues itself anew.
        const QPersistentModelIndex later(parent);
        QMetaObject::invokeMethod(this, [this, later] {
            if (later.isValid())
                fetchMore(later);
        }, Qt::QueuedConnection);
        return;
    }
    OnFetchChildren(NodeOf(parent));
}
