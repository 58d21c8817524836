#pragma once
// TKXListTree: the tree of tree pages, the main catalogue tree. One page per tree page of the
// document (the visible ones in their order, or all of them), each a TKXTreeView grouping the
// same records (Items) by its own page, and all filling one catalogue list. The control keeps
// its pages in step with the document's tree pages, rebuilds the trees the catalogue's
// changes touch (the shown page in the build worker; the others are emptied and built again
// when shown), keeps one remembered expand/selection state per tree page (SelStateList, which
// the main window stores in the catalogue file) and drives an optional letter filter bar over
// the shown tree's top level.
//
// Pages are made by InitPages (through SetDataSet and SetShowPlayLists) and by a page reset of
// the document; a page's tree is built when its page is shown or when the records change.
// A page reset keeps the owner's choice of ShowPlayLists.
//
// Every live control hears the catalogue's broadcasts through ListTreeNotificationList().
//
// Thread rules: main thread only.
#include "views/tree/TreeSelectionStatesList.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include "items/KXIDLists.h"

#include <QPointer>
#include <QToolBar>

class QActionGroup;
class TCustomKXDocument;
class TKXDataBase;
class TKXImageList;
class TKXList;
struct TKXTreePagePropertys;

class TKXListTree : public TListVTree
{
    Q_OBJECT
public:
    explicit TKXListTree(QWidget* parent = nullptr);
    ~TKXListTree() override;

    TCustomKXDocument* DataSet() const { return FDataSet; }
    // Gives the document to every page tree, then InitPages (0).
    void SetDataSet(TCustomKXDocument* document);
    TKXList* KXList() const { return FList; }
    void SetKXList(TKXList* list);
    void SetListWOLinkChange(TKXList* list);
    const TDBFieldIDList& Items() const { return FItems; }
    // Takes a copy, empties every page tree and its undo, and builds the shown page at once.
    void SetItems(const TDBFieldIDList& items);
    bool ShowPlayLists() const { return FShowPlayLists; }
    void SetShowPlayLists(bool show);
    bool ShowAllPages() const { return FShowAllPages; }
    void SetShowAllPages(bool show);
    QToolBar* FilterBar() const { return FFilterTool; }
    void SetFilterBar(QToolBar* bar);
    void SetImages(TKXImageList* images);

    // Removes every page, then one per visible tree page (without the play-lists page while
    // ShowPlayLists is false); page activePageIndex becomes the shown one.
    void InitPages(int activePageIndex);
    PListVTreePage FindPageByKXIndex(int kxIndex) const;
    TKXTreeView* PageTree(int page) const;
    TKXTreeView* ActiveTree() const;
    // Finds the record on the page of tree page kxPageIndex (building it first when empty);
    // when found, that page is shown.
    bool FindItem(TDBFieldID item, int kxPageIndex);
    void KillBuildThread(bool needWaitFor);
    void ClearUndo();

    // The remembered states, first without the tree pages that no longer exist, then with
    // every built tree's state.
    TTreeSelectionStatesList& SelStateList();
    void UpdateSelStateList();
    // Puts the stored states onto the page trees (a tree built later takes its own then).
    void RestoreSelStates();

    // The drop events every page tree passes on.
    TKXTreeView::TGetNewPlayListEvent OnGetNewPlayList;
    TKXTreeView::TFolderDropEvent OnFolderDrop;
    TKXTreeView::TDropFilesEvent OnDropFiles;

    // Every live tree of tree pages and every new one switches pages in this shrink mode.
    static void SetListTreesShrinkMode(TShrinkMode mode);

    void KXDBNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2);

    // The letter filter's buttons (group 99): one per letter, then "Все".
    void BuildFilterBar();
    void LetterClicked(QAction* button);

protected:
    TFixVirtualStringTree* GetTreeClass(const TListVTreePage& page, QWidget* parent) override;
    void DoGetPagePropertys(const TListVTreePage& page) override;
    void DoSetActivePage(const TListVTreePage& page) override;
    QString GetPageHint(const TListVTreePage& page, const QString& caption) const override;
    void DoPageChange() override;
    bool event(QEvent* event) override;

private:
    static TKXTreeView* TreeOf(const TListVTreePage* page);
    int KXIndexOf(const TKXTreePagePropertys* page) const;
    void AddTreePage(TKXTreePagePropertys* page);
    void AddPages(bool allPages);
    void RefreshPage(int page);
    void RebuildShownOrClear(int page);
    void PageDeleted(const TKXTreePagePropertys* page);
    void PagesReset();
    void TreeRebuilt(void* tree);
    void ClearFilterBar();
    void UpdateColors();

    TCustomKXDocument* FDataSet = nullptr;
    QPointer<TKXList> FList;
    TDBFieldIDList FItems;
    TTreeSelectionStatesList FSelStateList;
    bool FShowPlayLists = true;
    bool FShowAllPages = false;
    QPointer<QToolBar> FFilterTool;
    QActionGroup* FLetters = nullptr;
    TKXImageList* FImages = nullptr;
};
