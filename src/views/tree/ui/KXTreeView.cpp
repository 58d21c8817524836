/*
 * Shows the tree's nodes in a Qt view and carries state between the two. A user's selection goes
 * through selectionChanged to the nodes, then through ChangeTold and DoChange to the linked list;
 * changes made on the nodes come back through the model's signals to SyncNode. FSyncing is above
 * zero while one side is being copied to the other, and the handlers then ignore the echo. The
 * selected records are cached until the selection or the rows change, so code that alters the
 * selection has to drop the cache before it asks for them.
 */
#include "views/tree/ui/KXTreeView.h"

#include "views/tree/ui/KXTreeDelegate.h"
#include "views/tree/ui/KXTreeSelection.h"

#include "views/document/KXCoverCashe.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/models/KXTreeModel.h"

#include "catalogue/KXDBIDLists.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXPlayLists.h"
#include "controls/KXImageList.h"
#include "util/KXError.h"
#include "util/KXQuestions.h"

#include "browse/KXTreePages.h"

#include <QMouseEvent>
#include <QScrollBar>

// The model and the undo list take references into FTree, so FTree must stay declared before them
// in the class.
TKXTreeView::TKXTreeView(TCustomKXDocument* document, TKXTreeNotificationList* notifications, QWidget* parent)
    : TFixVirtualStringTree(parent), FTree(notifications), FModel(new TKXTreeModel(FTree.Nodes(), this)), FUndo(FTree)
{
    // Has to precede CoverRowHeight() below, which reads FCoverCashe. With another kind of
    // document there is no cover cache and the height is just the two margins, 8.
    if (auto* dataSet = dynamic_cast<TKXDataSet*>(document))
        FCoverCashe = &dataSet->AlbumCoverCashe();
    FTree.SetDataSet(document);
    FTree.SetCoverRowHeight(CoverRowHeight());
    // Both callbacks are in place before setModel, so the view's first questions to the model find
    // them.
    FModel->OnFetchChildren = [this](TKXTreeNode* node) { FTree.BuildChildrenOf(node); };
    FModel->OnImageIndex = [this](const TKXTreeNode& node) { return NodeImageIndex(node); };
    setModel(FModel);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cover rows are taller than text rows, so Qt may not take one row's height for all.
    setUniformRowHeights(false);
    setItemDelegate(new TKXTreeDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // SyncNode's own setExpanded also raises this signal; without the test a state just read
        // from a node would be sent back to it.
        if (!FSyncing)
            FTree.ExpandNode(NodeAt(index));
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!FSyncing)
            FTree.Nodes().SetExpanded(NodeAt(index), false);
    });
    // States put onto the nodes (restored, found, undone) reach the view through the model.
    connect(FModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex&) { SyncNode(from); });
    // Qt drops its expansion and selection on a reset. The view's own reset was connected by
    // setModel and runs first, so the nodes' states can be laid over the emptied view here. The
    // busy cursor set by OnWaitCursor also ends here.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        ForgetSelectedItems();
        viewport()->unsetCursor();
        SyncWholeView();
    });
    // The removed rows may have held selected nodes, whose records must not stay in the cache.
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { ForgetSelectedItems(); });
    // New rows start collapsed and unselected in Qt, while their nodes may already carry other
    // states.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        for (int row = first; row <= last; ++row)
            SyncBranch(FModel->index(row, 0, parent));
    });
    // Keeps the scroll position in the tree as well, so that it can be handed back through
    // OnScrollTo.
    auto keepOffset = [this] { FTree.OffsetXY = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, keepOffset);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, keepOffset);
    FTree.OnScrollTo = [this](TBaseKXTree*, QPoint offset) {
        horizontalScrollBar()->setValue(offset.x());
        verticalScrollBar()->setValue(offset.y());
    };
    FTree.OnRepaint = [this](TBaseKXTree*) { viewport()->update(); };
    FTree.OnWaitCursor = [this](TBaseKXTree*) { viewport()->setCursor(Qt::BusyCursor); };
}

TKXTreeView::~TKXTreeView()
{
    // The callbacks capture this view. They go first, so that nothing the following steps do calls
    // into a widget being destroyed.
    FTree.OnScrollTo = nullptr;
    FTree.OnRepaint = nullptr;
    FTree.OnWaitCursor = nullptr;
    FTree.KillBuildTread(true);
    // The model reads the nodes, which go with the tree before the view's children do.
    disconnect(FModel, nullptr, this, nullptr);
    // Deleting a QObject takes it off its parent's list of children, so the view does not delete
    // the model a second time.
    delete FModel;
}

void TKXTreeView::SetItems(const TDBFieldIDList& items, bool inThread)
{
    // The undo steps belong to the tree as it was before this filling.
    FUndo.Clear();
    FTree.FillTree(items, inThread);
}

TKXTreeNode* TKXTreeView::NodeAt(const QModelIndex& index) const
{
    return FModel->NodeOf(index);
}

QModelIndex TKXTreeView::IndexOfNode(const TKXTreeNode* node) const
{
    return FModel->IndexOf(node);
}

// --- keeping the nodes and the view in step ---

void TKXTreeView::SyncNode(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const TKXTreeNode* node = NodeAt(index);
    // A counter and not a flag, because this also runs inside selectionChanged and find, which
    // have raised it already; a flag would be cleared too early for them.
    ++FSyncing;
    // The view is touched just where it differs from the node, so a repeated sync changes nothing.
    if (isExpanded(index) != node->Expanded())
        setExpanded(index, node->Expanded());
    QItemSelectionModel* selection = selectionModel();
    if (selection->isSelected(index) != node->Selected())
        selection->select(index, (node->Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                     | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without disturbing the selection set above.
    if (FTree.Nodes().FocusedNode() == node && currentIndex() != index)
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    --FSyncing;
}

void TKXTreeView::SyncBranch(const QModelIndex& parent)
{
    SyncNode(parent);
    const TKXTreeNode* node = NodeAt(parent);
    // Goes below expanded or selected nodes; the children of a collapsed, unselected node are left
    // as they are.
    if (!node->Expanded() && !node->Selected())
        return;
    for (int row = 0; row < FModel->rowCount(parent); ++row)
        SyncBranch(FModel->index(row, 0, parent));
}

void TKXTreeView::SyncWholeView()
{
    for (int row = 0; row < FModel->rowCount(); ++row)
        SyncBranch(FModel->index(row, 0));
}

void TKXTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TFixVirtualStringTree::currentChanged(current, previous);
    if (FSyncing)
        return;
    FocusChanging(previous.isValid() ? NodeAt(previous) : nullptr, current.isValid() ? NodeAt(current) : nullptr);
}

void TKXTreeView::FocusChanging(TKXTreeNode* oldNode, TKXTreeNode* newNode)
{
    // The same node on both sides means a click on the row that already has the focus. The
    // selection does not change then, so the list is refilled from here when
    // HandleNextFocusChanging asks for it.
    if (oldNode && oldNode == newNode && HandleNextFocusChanging)
        ChangeTold(newNode);
    // No old node leaves an empty path.
    FPreversusSelectedPath = TreeNodePath(oldNode);
    ++FSyncing;
    FTree.Nodes().SetFocusedNode(newNode);
    --FSyncing;
}

void TKXTreeView::RememberFocusedPath()
{
    FPreversusSelectedPath = TreeNodePath(FTree.Nodes().FocusedNode());
}

void TKXTreeView::mousePressEvent(QMouseEvent* event)
{
    // Looked up before the base handler, which moves the current row. Qt reports no change for a
    // click on the current row, so FocusChanging is called by hand for it.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at == currentIndex())
        FocusChanging(NodeAt(at), NodeAt(at));
    TFixVirtualStringTree::mousePressEvent(event);
    FPressedAt = event->position().toPoint();
    // Asked after the base handler, so a row this very press has selected counts too.
    FPressedOnSelected = at.isValid() && event->button() == Qt::LeftButton && selectionModel()->isSelected(at);
}

void TKXTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    TFixVirtualStringTree::selectionChanged(selected, deselected);
    if (FSyncing)
        return;
    ++FSyncing;
    TKXTreeNodes& nodes = FTree.Nodes();
    for (const QModelIndex& index : deselected.indexes())
        nodes.SetSelected(NodeAt(index), false);
    for (const QModelIndex& index : selected.indexes())
        nodes.SetSelected(NodeAt(index), true);
    // Lowered before ChangeTold, so that whatever filling the list sets off is handled as an
    // ordinary change.
    --FSyncing;
    // The change is named after the first newly selected row, or the first deselected one when
    // nothing was added: moving from A to B names B, and taking A out of the selection names A.
    const QModelIndexList named = selected.isEmpty() ? deselected.indexes() : selected.indexes();
    ChangeTold(named.isEmpty() ? nullptr : NodeAt(named.front()));
}

// Catches EKXError alone. Find calls DoChange directly, so its callers receive the exception
// themselves.
void TKXTreeView::ChangeTold(const TKXTreeNode* changed)
{
    // The view's own handlers run inside Qt's event code, which no exception may cross: a
    // refused filling is told to the user instead.
    try {
        DoChange(changed);
    } catch (const EKXError& error) {
        ShowMessage(error.Message(), mtWarning);
    }
}

// --- the selection fills the list ---

void TKXTreeView::DoChange(const TKXTreeNode* changed)
{
    // Comes first, since the filling below would otherwise use the records of the previous
    // selection.
    ForgetSelectedItems();
    if (FKXList && !FTree.IsInternalChange) {
        // A list showing another document is refused before OnBeforeFillList runs or the list is
        // touched.
        if (FKXList->DataSet() != FTree.DataSet())
            throw EKXError(QStringLiteral("TBaseKXTree.DoChange: Несовпадение DataSet привязанного списка и дерева"));
        if (OnBeforeFillList)
            OnBeforeFillList(this);
        if (ListSelectorMode)
            FKXList->SelectItems(SelectedItems(), true, true);
        else
            FillList(changed, nullptr);
    }
    // Runs for internal changes as well. The focused row is repainted when it is the changed one
    // or when nothing is selected.
    const TKXTreeNode* focused = FTree.Nodes().FocusedNode();
    if ((FTree.Nodes().SelectedCount() == 0 || changed == focused) && focused)
        update(IndexOfNode(focused));
}

void TKXTreeView::FillList(const TKXTreeNode* titleNode, TDBFieldID itemToSelect)
{
    const uint8_t kind = SelectionKindCode(FTree.Nodes());
    if (FTree.Nodes().SelectedCount() == 1) {
        int image = -1;
        // A play list brings its own image, which takes precedence over the node's. Without a
        // title node the image stays -1 and the title empty.
        if (titleNode)
            image = titleNode->Data.NodeType == kxtnPlayList && titleNode->Data.PlayList
                ? titleNode->Data.PlayList->ImageIndex() : titleNode->Data.ImgIdx;
        FKXList->SetItems(SelectedItems(), kind, SelectedData(), titleNode ? titleNode->Data.Title : QString(), false,
                          image, itemToSelect, this);
    } else {
        // An empty selection comes here too, with no records; kind tells it from several nodes.
        FKXList->SetItems(SelectedItems(), kind, nullptr, MultiSelectionTitle, false, MultiSelectionImage,
                          itemToSelect, this);
    }
}

// The reference points into the cache and its contents go with the next selection change, so a
// caller that needs them longer must copy them. If collecting throws, the cache stays invalid and
// the next call tries again.
const TDBFieldIDList& TKXTreeView::SelectedItems()
{
    if (!FSelectedItemsValid) {
        FSelectedItemsCache = TreeSelectedItems(FTree);
        FSelectedItemsValid = true;
    }
    return FSelectedItemsCache;
}

TCustomDBPlayList* TKXTreeView::SelectedData() const
{
    if (FTree.Nodes().SelectedCount() != 1)
        return nullptr;
    return FTree.Nodes().Selection().front()->Data.PlayList;
}

std::vector<TCustomDBPlayList*> TKXTreeView::SelectedPlayLists() const
{
    std::vector<TCustomDBPlayList*> lists;
    for (const TKXTreeNode* node : FTree.Nodes().Selection())
        if (node->Data.NodeType == kxtnPlayList && node->Data.PlayList)
            lists.push_back(node->Data.PlayList);
    return lists;
}

// --- find ---

bool TKXTreeView::FindAndSelectKXTPathInTree(const QString& path, bool center, bool doChange)
{
    // The former value is restored on both ways out, so a find started inside an internal change
    // does not end that change.
    const bool wasInternal = FTree.IsInternalChange;
    FTree.IsInternalChange = !doChange;
    TKXTreeNode* found = nullptr;
    try {
        // A partial match counts as found: for "Rock\Missing" the node Rock is selected and the
        // result is true.
        found = FindTreePath(FTree, path);
        if (found) {
            TKXTreeNodes& nodes = FTree.Nodes();
            // The nodes are changed as one step with the view's handlers silent, and SyncWholeView
            // then lays the result over the view.
            ++FSyncing;
            nodes.ClearSelection();
            nodes.SetSelected(found, true);
            nodes.SetFocusedNode(found);
            --FSyncing;
            SyncWholeView();
            if (center)
                scrollTo(IndexOfNode(found), QAbstractItemView::PositionAtCenter);
            // selectionChanged ignored the change made above, so the list is filled from here;
            // without doChange this comes down to dropping the cache and repainting.
            DoChange(found);
        }
    } catch (...) {
        FTree.IsInternalChange = wasInternal;
        throw;
    }
    FTree.IsInternalChange = wasInternal;
    return found != nullptr;
}

bool TKXTreeView::FindItem(TDBFieldID item)
{
    if (!ItemBelongsToTree(FTree, item))
        return false;
    const QString path = ItemTreePath(FTree, item);
    // The old selection goes before the search, so an item whose path matches nothing leaves no
    // node selected.
    ++FSyncing;
    FTree.Nodes().ClearSelection();
    --FSyncing;
    // The find must not fill the list itself, because its filling passes no record to select;
    // FillList below is given item for that.
    const bool found = FindAndSelectKXTPathInTree(path, true, false);
    if (found && FKXList) {
        ForgetSelectedItems();
        FTree.BeginUpdate();
        if (ListSelectorMode)
            FKXList->SelectItems(SelectedItems(), true, true);
        else
            FillList(FTree.Nodes().FocusedNode(), item);
        FTree.EndUpdate();
    }
    return found;
}

QString TKXTreeView::GetNodeFilePath(const TKXTreeNode* node) const
{
    return TreeNodeFilePath(FTree.Nodes(), node);
}

// --- the command target ---

TDBFieldID TKXTreeView::GetFocusedID() const
{
    const TKXTreeNode* focused = FTree.Nodes().FocusedNode();
    // The focused node stands for its first record; no focus, the root or a node without records
    // gives nil.
    if (!focused || FTree.Nodes().IsRoot(focused) || focused->Data.Item.empty())
        return nullptr;
    return focused->Data.Item.front();
}

int TKXTreeView::GetSelCount() const
{
    return FTree.Nodes().SelectedCount();
}

int TKXTreeView::GetItemsCount() const
{
    // Counts top-level nodes, while AllStoredItems gives the records.
    return FTree.Nodes().TopCount();
}

bool TKXTreeView::cbCanPaste() const
{
    if (!DataSet())
        return false;
    const TDBIDList* clipboard = DataSet()->DataBase().ClipBrd();
    // Other selected nodes do not stand in the way: one play list and two folders still allow a
    // paste, two play lists do not.
    return clipboard && clipboard->Count() > 0 && SelectedPlayLists().size() == 1;
}

void TKXTreeView::cbPaste()
{
    const std::vector<TCustomDBPlayList*> lists = SelectedPlayLists();
    // Tests the conditions again, so a call without cbCanPaste before it does nothing when there
    // is no single target.
    if (lists.size() != 1 || !DataSet() || !DataSet()->DataBase().ClipBrd())
        return;
    lists.front()->AddList(DataSet()->DataBase().ClipBrd()->List, window());
}

void TKXTreeView::cbCopy()
{
    if (!DataSet())
        return;
    TKXDataBase& db = DataSet()->DataBase();
    // A copy, since the cache behind SelectedItems() may be dropped while the loop is still
    // running.
    const TDBFieldIDList items = SelectedItems();
    if (db.ClipBrd())
        db.ClipBrd()->SetItems(items);
    TDropFileSource& files = SharedDropFileSource();
    // The source is shared, so names left from an earlier use would be copied along.
    files.Files.clear();
    TKXMultiQueryParam query;
    query.SkipAll = true;
    for (const TDBFieldID id : items) {
        QString name;
        db.GetRealFileName(id, query, name, window());
        // A record without a usable file name still goes to the program's own clipboard, and is
        // missing just from the files.
        if (!name.isEmpty())
            files.Files << name;
    }
    files.CopyToClipboard();
}

// --- painting ---

void TKXTreeView::SetImages(TKXImageList* images)
{
    FImages = images;
    viewport()->update();
}

int TKXTreeView::CoverRowHeight() const
{
    const int cover = FCoverCashe ? FCoverCashe->HeightWShadow() : 0;
    // One margin above and one below: a cover 100 high gives 100 + 2 * 4 = 108.
    return cover + 2 * TextMargin;
}

int TKXTreeView::NodeImageIndex(const TKXTreeNode& node) const
{
    // The node's level or the whole page can switch images off. The page flags are bits: 12
    // contains 8, so it hides them, while 4 does not.
    if (!DataSet() || (node.Data.LevelViewFlags & (lvfCoverRow | lvfNoImage)) || (PageViewFlags() & pvfNoImages))
        return -1;
    if (node.Data.NodeType == kxtnPlayList && node.Data.PlayList)
        return node.Data.PlayList->ImageIndex();
    return node.Data.ImgIdx;
}

uint32_t TKXTreeView::PageViewFlags() const
{
    auto* dataSet = dynamic_cast<TKXDataSet*>(DataSet());
    // The page index is checked before GetItem; an index outside the list, or a document that is
    // no TKXDataSet, counts as no flags.
    if (!dataSet || FTree.KXPageIndex() < 0 || FTree.KXPageIndex() >= dataSet->TreePagesList().Count())
        return 0;
    return dataSet->TreePagesList().GetItem(FTree.KXPageIndex())->PageViewFlag;
}

void TKXTreeView::UpdateColors()
{
    TFixVirtualStringTree::UpdateColors();
    viewport()->update();
}

void TKXTreeView::Clear()
{
    TFixVirtualStringTree::Clear();
    // The cached records go together with the nodes they were collected from.
    ForgetSelectedItems();
    FTree.Clear();
}
