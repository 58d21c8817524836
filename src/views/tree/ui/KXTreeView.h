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
// Embedding: `new TKXTreeView(&document, notifications, parent)`, SetItems with the records,
// Tree().SetKXPageIndex(page), SetKXList(list). Images: SetImages with the tree image list.
//
// Thread rules: main thread only.
#include "views/list/KXList.h"
#include "views/tree/KXTree.h"
#include "views/tree/ui/TreeUndoList.h"

#include <QPointer>

#include <functional>
#include <memory>

class TCustomDBPlayList;
class TCustomKXDocument;
class TKXCoverCashe;
class TKXDBUndoList;
class TKXImageList;
class TKXTreeModel;
class TKXTreeNotificationList;

class TKXTreeView : public TFixVirtualStringTree
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TKXTreeView* sender)>;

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

    // The selection changed (changed: the node the change names, nil for none): fills the
    // linked list. Raises EKXError when the list shows another document.
    void DoChange(const TKXTreeNode* changed);

    // --- selection and find ---
    const TDBFieldIDList& SelectedItems();
    // The selected node's play list when exactly one play-list node is selected.
    TCustomDBPlayList* SelectedData() const;
    std::vector<TCustomDBPlayList*> SelectedPlayLists() const;
    bool FindItem(TDBFieldID item);
    bool FindAndSelectKXTPathInTree(const QString& path, bool center, bool doChange);
    QString GetNodeFilePath(const TKXTreeNode* node) const;
    TKXTreeNode* NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const TKXTreeNode* node) const;

    // --- the command target ---
    TDBFieldID GetFocusedID() const;
    int GetSelCount() const;
    int GetItemsCount() const;
    TDBFieldIDList AllStoredItems() const { return FTree.Items(); }
    bool ControlElIsMultiBaseEl() const { return true; }
    bool cbCanCrop() const { return false; }
    bool cbCanCopy() const { return GetSelCount() > 0; }
    bool cbCanPaste() const;
    void cbCopy();
    void cbCut() {}
    void cbPaste();
    bool cbCanUndo() const { return FUndo.CanUndo(); }
    bool cbCanRedo() const { return FUndo.CanRedo(); }
    void cbUndo() { FUndo.DoUndo(); }
    void cbRedo() { FUndo.DoRedo(); }
    void AddCurStateToUndo(std::unique_ptr<TKXDBUndoList> undoList) { FUndo.AddCurStateToUndo(std::move(undoList)); }
    TTreeUndoList& UndoList() { return FUndo; }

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

private:
    friend class TKXTreeDelegate;
    void ChangeTold(const TKXTreeNode* changed);
    void FillList(const TKXTreeNode* titleNode, TDBFieldID itemToSelect);
    void SyncNode(const QModelIndex& index);
    void SyncWholeView();
    void SyncBranch(const QModelIndex& parent);
    void ForgetSelectedItems() { FSelectedItemsValid = false; FSelectedItemsCache.clear(); }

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
};
