#pragma once
// TKXTreeView: the widget of a catalogue tree. It shows a TKXTree (its nodes, built by tree
// page) through a TKXTreeModel and keeps the tree's nodes and the view in step both ways:
// expanding a row builds its children, the user's selection and focus become the nodes', and
// states put back onto the nodes (after a rebuild, by find or by undo) show in the view.
//
// Selecting nodes fills the linked catalogue list with their records (or, in list-selector
// mode, selects them there). Nodes paint their image (greyed for a disc not in its drive), an
// optional fading line under them, and cover rows: the album cover of the records, the title
// in bold, the rating strip of their average rating and a short statistics text.
//
// Drag and drop: a drag carries the records of the selected nodes (in the program's row form,
// which the lists take) and their files for the file managers. A drop onto a node does what
// the node means (TreeDropRules.h): a group node writes its values into the dropped records
// (one undo step), a play-list node takes them through its duplicate rule, a play-list
// folder or the place beside a play list asks OnGetNewPlayList for a new list, a folder of
// the folders page hands them to OnFolderDrop, and play lists dragged onto a folder move into
// it. Files from other programs only go to OnDropFiles.
//
// Embedding: `new TKXTreeView(&document, notifications, parent)`, SetItems with the records,
// Tree().SetKXPageIndex(page), SetKXList(list). Images: SetImages with the tree image list.
//
// Thread rules: main thread only.
#include "views/list/KXControlWithDBItems.h"
#include "views/list/KXList.h"
#include "views/tree/ui/TreeDropRules.h"
#include "views/tree/KXTree.h"
#include "views/tree/ui/TreeUndoList.h"

#include <QPointer>

#include <functional>
#include <memory>

class TCustomDBIDList;
class TCustomDBPlayList;
class QDropEvent;
class QMimeData;
class TCustomKXDocument;
class TKXCoverCashe;
class TKXDBUndoList;
class TKXImageList;
class TKXTreeModel;
class TKXTreeNotificationList;

class TKXTreeView : public TFixVirtualStringTree, public IKXControlWithDBItems
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TKXTreeView* sender)>;
    // path: the play-list folder of the new list; name is empty. The handler makes the list
    // (asking the user) and returns it, or leaves nil.
    using TGetNewPlayListEvent = std::function<void(TKXTreeView* sender, const QString& path, const QString& name,
                                                    const TDBFieldIDList& items, TCustomDBIDList*& playList)>;
    // destPath ends with "\".
    using TFolderDropEvent =
        std::function<void(TKXTreeView* sender, const QString& destPath, const TDBFieldIDList& items, bool move)>;
    using TDropFilesEvent = std::function<void(TKXTreeView* sender, const QStringList& files)>;
    using TDragOverEvent = std::function<void(TKXTreeView* sender, QDropEvent* event, bool& accept, bool& move)>;
    using TDragDropEvent = std::function<void(TKXTreeView* sender, QDropEvent* event)>;

    TKXTreeView(TCustomKXDocument* document, TKXTreeNotificationList* notifications, QWidget* parent = nullptr);
    ~TKXTreeView() override;

    TKXTree& Tree() { return FTree; }
    TKXTreeModel& Model() const { return *FModel; }
    TCustomKXDocument* DataSet() const { return FTree.DataSet(); }
    void SetItems(const TDBFieldIDList& items, bool inThread = false);

    // --- the linked list ---
    TKXList* KXList() const { return FKXList; }
    void SetKXList(TKXList* list) { FKXList = list; }
    void SetListWOLinkChange(TKXList* list) { FKXList = list; }
    bool ListSelectorMode = false;
    TNotifyEvent OnBeforeFillList;
    bool HandleNextFocusChanging = false;
    const QString& PreversusSelectedPath() const { return FPreversusSelectedPath; }
    // The focused node's path becomes PreversusSelectedPath, as when the focus leaves it.
    void RememberFocusedPath();

    // The selection changed (changed: the node the change names, nil for none): fills the
    // linked list. Raises EKXError when the list shows another document.
    void DoChange(const TKXTreeNode* changed);

    // --- selection and find ---
    const TDBFieldIDList& SelectedItems();
    // The selected node's play list when exactly one play-list node is selected.
    TCustomDBPlayList* SelectedData() const;
    std::vector<TCustomDBPlayList*> SelectedPlayLists() const override;
    bool FindItem(TDBFieldID item);
    bool FindAndSelectKXTPathInTree(const QString& path, bool center, bool doChange);
    QString GetNodeFilePath(const TKXTreeNode* node) const;
    TKXTreeNode* NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const TKXTreeNode* node) const;

    // --- the command target ---
    TDBFieldIDList GetSelectedItems() const override { return const_cast<TKXTreeView*>(this)->SelectedItems(); }
    TDBFieldID GetFocusedID() const override;
    int GetSelCount() const override;
    int GetItemsCount() const override;
    TDBFieldIDList AllStoredItems() const override { return FTree.ItemsPtr() ? *FTree.ItemsPtr() : TDBFieldIDList(); }
    bool ControlElIsMultiBaseEl() const override { return true; }
    QWidget* KXControl() override { return this; }
    TCustomKXDocument* GetDataSet() const override { return DataSet(); }
    bool cbCanCrop() const override { return false; }
    bool cbCanCopy() const override { return GetSelCount() > 0; }
    bool cbCanPaste() const override;
    void cbCopy() override;
    void cbCut() override {}
    void cbPaste() override;
    bool cbCanUndo() const override { return FUndo.CanUndo(); }
    bool cbCanRedo() const override { return FUndo.CanRedo(); }
    void cbUndo() override { FUndo.DoUndo(); }
    void cbRedo() override { FUndo.DoRedo(); }
    void AddCurStateToUndo(std::unique_ptr<TKXDBUndoList> undoList) { FUndo.AddCurStateToUndo(std::move(undoList)); }
    TTreeUndoList& UndoList() { return FUndo; }

    // --- play lists and drag and drop (KXTreeDragDrop.cpp) ---
    // Every selected node is a play-list node; also true when nothing is selected.
    bool PLOnlySelected() const;
    // The play lists of the selected play-list nodes, in selection order, on the play-lists
    // page only.
    std::vector<TCustomDBPlayList*> PLSelectedLists() const;
    // Moves the selected play lists into the folder newGroup, in one batch of the collection.
    void PLChangeSelectedGroup(const QString& newGroup);
    // Moves the play lists selected in source into the play-list folder of folderNode; a
    // warning beep tells that some stayed because their new name was taken.
    void MovePlayListsToFolder(const TKXTreeNode* folderNode, const IKXControlWithDBItems& source);
    // What a drag of the selected nodes carries: their records in the program's row form and
    // their usable files (no question asked for a disc that is not inserted).
    QMimeData* MakeDragData();
    // The drop answer for the node under a point of the viewport.
    TTreeDropAnswer DropAnswer(const QDropEvent* event) const;
    TGetNewPlayListEvent OnGetNewPlayList;
    TFolderDropEvent OnFolderDrop;
    TDropFilesEvent OnDropFiles;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // Hides the top-level nodes that pass is false for (all shown for an empty pass); the
    // model hides them, in one reset. A rebuild shows every node again.
    void ShowTopLevel(const std::function<bool(const TKXTreeNode&)>& pass);
    bool TopLevelHidden(int row) const;

    // --- painting ---
    void SetImages(TKXImageList* images);
    TKXImageList* Images() const { return FImages; }
    TKXCoverCashe* CoverCashe() const { return FCoverCashe; }
    static constexpr int TextMargin = 4;
    int CoverRowHeight() const;
    // The page's view flag that hides every image.
    static constexpr uint32_t pvfNoImages = 8;
    int NodeImageIndex(const TKXTreeNode& node) const;
    uint32_t PageViewFlags() const;
    // The focus moves from oldNode to newNode (the same node when the focused row is clicked
    // again: HandleNextFocusChanging then fills the list once more).
    void FocusChanging(TKXTreeNode* oldNode, TKXTreeNode* newNode);
    void UpdateColors() override;
    // Empties the tree (its state is remembered for the next build).
    void Clear() override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TKXTreeDelegate;
    void ChangeTold(const TKXTreeNode* changed);
    void FillList(const TKXTreeNode* titleNode, TDBFieldID itemToSelect);
    void SyncNode(const QModelIndex& index);
    void SyncWholeView();
    void SyncBranch(const QModelIndex& parent);
    void ForgetSelectedItems() { FSelectedItemsValid = false; FSelectedItemsCache.clear(); }
    // The control the current drag came from, as the drop rules see it.
    TTreeDragSource DragSource(const QDropEvent* event) const;
    TKXTreeNode* DropTarget(const QDropEvent* event, TTreeDropMode& mode) const;
    // Accepts the event with the answer's effect, or ignores it; whether it was accepted.
    bool TakeDrop(QDropEvent* event) const;
    void DropRecords(QDropEvent* event, const TTreeDragSource& source, TKXTreeNode* target, TTreeDropMode mode);
    void DropOnPlayList(const TTreeDragSource& source, TKXTreeNode* target, TTreeDropMode mode, bool shift);
    void DropOnPlayListFolder(const TTreeDragSource& source, TKXTreeNode* target, TTreeDropMode mode, bool shift);
    // Asks OnGetNewPlayList for a list in the folder of node; whether one was made.
    bool NewPlayListFor(const TKXTreeNode* folderNode, const TDBFieldIDList& items);

    TKXTree FTree;
    TKXTreeModel* FModel;
    TTreeUndoList FUndo;
    QPointer<TKXList> FKXList;
    TKXImageList* FImages = nullptr;
    TKXCoverCashe* FCoverCashe = nullptr;
    QString FPreversusSelectedPath;
    TDBFieldIDList FSelectedItemsCache;
    bool FSelectedItemsValid = false;
    int FSyncing = 0;
    TDropFileSource FDropFileSource;
    QPoint FPressedAt;
    bool FPressedOnSelected = false;
};
