/*
 * Manages a tabbed set of catalogue trees, one tab per tree page of the document, and keeps them
 * in step with the document, the linked list and the letter bar. Pages are created from the
 * document's page records, and each tree is built when its page is first shown or searched.
 * KXDBNotify receives catalogue changes and either rebuilds the shown tree or empties hidden ones,
 * which are built again on their next activation. Remembered states are keyed by the page's index
 * in the document, which is distinct from its tab position, so deletions must renumber both trees
 * and states.
 */
#include "views/tree/ui/KXListTree.h"

#include "views/tree/TreeLetterFilter.h"
#include "views/tree/ui/KXListTreeNotificationList.h"

#include "views/colors/KXColors.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"

#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QPalette>

namespace {

// These two are indexes into the document's page list, as FindPageByKXIndex expects, while
// PlayListsTag is compared with a record's Tag. The equal values do not make them interchangeable.
constexpr int PlayListsPage = 1;
constexpr int FiltersPage = 2;
constexpr int PlayListsTag = 1;
constexpr int LetterGroup = 99;
// Stored as the data of each button, so the button for all nodes is recognised by its tag and not
// by its caption.
constexpr int LetterTag = 0;
constexpr int AllLettersTag = 1;
const QString AllLettersCaption = QStringLiteral("Все");

} // namespace

TKXListTree::TKXListTree(QWidget* parent) : TListVTree(parent)
{
    // Registration lets SetListTreesShrinkMode reach this control; the destructor must undo it.
    ListTreeNotificationList().Add(this);
    AddColorsClient(this);
    UpdateColors();
}

TKXListTree::~TKXListTree()
{
    // Both registrations end first, so no notice arrives while the pages are being taken down. The
    // trees hold a pointer to FItems, so their threads are waited for and the pages cleared while
    // that member still exists.
    RemoveColorsClient(this);
    ListTreeNotificationList().Remove(this);
    KillBuildThread(true);
    Clear();
}

// --- what the control shows ---

void TKXListTree::SetDataSet(TCustomKXDocument* document)
{
    FDataSet = document;
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i))
            tree->Tree().SetDataSet(document);
    InitPages(0);
}

void TKXListTree::SetKXList(TKXList* list)
{
    // The old list is unlinked only if it still points here; it may have been linked to another
    // tree since.
    if (FList && FList != list && FList->TreeLink() == this)
        FList->SetTreeLink(nullptr);
    SetListWOLinkChange(list);
    if (list)
        list->SetTreeLink(this);
}

void TKXListTree::SetListWOLinkChange(TKXList* list)
{
    // Changes only this side and the trees, leaving the TreeLink of both lists alone.
    FList = list;
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i))
            tree->SetKXList(list);
}

void TKXListTree::SetItems(const TDBFieldIDList& items)
{
    // The trees read FItems through a pointer, so background builds must have ended before it is
    // replaced.
    KillBuildThread(true);
    FItems = items;
    ClearPages();
    ClearUndo();
    // Only the shown tree is rebuilt at once; a tree left without top-level nodes is built by
    // DoSetActivePage when its page is chosen.
    if (TKXTreeView* tree = ActiveTree())
        tree->Tree().RebuildTree();
}

void TKXListTree::SetShowPlayLists(bool show)
{
    if (show == FShowPlayLists)
        return;
    FShowPlayLists = show;
    Clear();
    InitPages(0);
}

void TKXListTree::SetShowAllPages(bool show)
{
    if (show == FShowAllPages)
        return;
    FShowAllPages = show;
    if (FDataSet)
        PagesReset();
}

void TKXListTree::SetFilterBar(QToolBar* bar)
{
    // The old bar is emptied while FFilterTool still points to it. A null bar is allowed and
    // simply leaves the filter off.
    ClearFilterBar();
    FFilterTool = bar;
    BuildFilterBar();
}

void TKXListTree::SetImages(TKXImageList* images)
{
    FImages = images;
    SetHeaderImageList(images);
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i))
            tree->SetImages(images);
}

// --- pages ---

TKXTreeView* TKXListTree::TreeOf(const TListVTreePage* page)
{
    return page ? qobject_cast<TKXTreeView*>(page->Tree) : nullptr;
}

TKXTreeView* TKXListTree::PageTree(int page) const
{
    return TreeOf(GetPage(page));
}

TKXTreeView* TKXListTree::ActiveTree() const
{
    return TreeOf(ActivePage());
}

// Finds the record by address, so the result is its current position in the document's list, or -1
// for a record that is not there or when no document is set.
int TKXListTree::KXIndexOf(const TKXTreePagePropertys* page) const
{
    if (!FDataSet || !page)
        return -1;
    const TKXTreePagesList& pages = FDataSet->TreePagesList();
    for (int i = 0; i < pages.Count(); ++i)
        if (pages.GetItem(i) == page)
            return i;
    return -1;
}

PListVTreePage TKXListTree::FindPageByKXIndex(int kxIndex) const
{
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i); tree && tree->Tree().KXPageIndex() == kxIndex)
            return GetPage(i);
    return nullptr;
}

void TKXListTree::AddTreePage(TKXTreePagePropertys* page)
{
    AddPage(page->Tag, page->ImageIndex, page->Name, page);
}

void TKXListTree::AddPages(bool allPages)
{
    if (!FDataSet)
        return;
    const TKXTreePagesList& pages = FDataSet->TreePagesList();
    // The play-lists page is filtered in both modes, so showing all pages does not override
    // FShowPlayLists.
    const auto wanted = [this](const TKXTreePagePropertys* page) {
        return page && (FShowPlayLists || page->Tag != PlayListsTag);
    };
    if (allPages) {
        for (int i = 0; i < pages.Count(); ++i)
            if (wanted(pages.GetItem(i)))
                AddTreePage(pages.GetItem(i));
        return;
    }
    // Here the order is that of the visible pages, whereas the branch above follows the document's
    // full list.
    for (int position = 0; position < pages.VisibleCount(); ++position)
        if (TKXTreePagePropertys* page = pages.GetVisiblePage(position); wanted(page))
            AddTreePage(page);
}

// Starts from an empty control, so repeated calls do not double the pages.
void TKXListTree::InitPages(int activePageIndex)
{
    Clear();
    AddPages(false);
    if (PageCount() > 0)
        SetActivePage(activePageIndex);
}

TFixVirtualStringTree* TKXListTree::GetTreeClass(const TListVTreePage&, QWidget* parent)
{
    auto* tree = new TKXTreeView(FDataSet, nullptr, parent);
    // The tree gets the address of FItems, so later changes to the list are seen without passing
    // it again.
    tree->Tree().SetItemsPtr(&FItems);
    tree->SetImages(FImages);
    // The owner's handler is looked up when the event fires, so it may be set or replaced after
    // the page was created.
    tree->OnGetNewPlayList = [this](TKXTreeView* sender, const QString& path, const QString& name,
                                    const TDBFieldIDList& items, TCustomDBIDList*& playList) {
        if (OnGetNewPlayList)
            OnGetNewPlayList(sender, path, name, items, playList);
    };
    tree->OnFolderDrop = [this](TKXTreeView* sender, const QString& path, const TDBFieldIDList& items, bool move) {
        if (OnFolderDrop)
            OnFolderDrop(sender, path, items, move);
    };
    // Files from other programs are offered only where the owner takes them.
    tree->OnDropFiles = [this](TKXTreeView* sender, const QStringList& files) {
        if (OnDropFiles)
            OnDropFiles(sender, files);
    };
    if (OnGetPagePropertys)
        OnGetPagePropertys(tree);
    return tree;
}

void TKXListTree::DoGetPagePropertys(const TListVTreePage& page)
{
    if (TKXTreeView* tree = TreeOf(&page)) {
        tree->Tree().SetItemsPtr(&FItems);
        // The index must be set before the stored state is looked up below, as that lookup uses
        // it.
        tree->Tree().KXReindex(KXIndexOf(static_cast<const TKXTreePagePropertys*>(page.Data)));
        if (tree->DataSet() != FDataSet)
            tree->Tree().SetDataSet(FDataSet);
        tree->SetKXList(FList);
        // A state stored for this tree page is taken when the tree is first built.
        const int stored = FSelStateList.IndexOf(tree->Tree().KXPageIndex());
        // A copy is taken, so the tree's own state can change without touching the stored one.
        if (stored >= 0)
            tree->Tree().SelectionState().Assign(*FSelStateList.GetItems(stored).SelSatte);
    }
    TListVTree::DoGetPagePropertys(page);
}

void TKXListTree::DoSetActivePage(const TListVTreePage& page)
{
    // ActiveTree still gives the page being left, because the base class switches only at the end
    // of this method.
    if (TKXTreeView* shown = ActiveTree()) {
        shown->RememberFocusedPath();
        shown->HandleNextFocusChanging = true;
    }
    // A page never shown, or emptied by a notification, is filled here before it appears.
    if (TKXTreeView* tree = TreeOf(&page); tree && tree->Tree().Nodes().TopCount() == 0)
        tree->Tree().RebuildTree();
    TListVTree::DoSetActivePage(page);
}

QString TKXListTree::GetPageHint(const TListVTreePage& page, const QString& caption) const
{
    const auto* record = static_cast<const TKXTreePagePropertys*>(page.Data);
    if (!record || record->Description.isEmpty())
        return caption;
    return caption + QLatin1Char('\n') + record->Description;
}

void TKXListTree::DoPageChange()
{
    // The buttons belong to the tree being left, so they go before the change and new ones are
    // made from the tree that is active afterwards.
    ClearFilterBar();
    TListVTree::DoPageChange();
    BuildFilterBar();
}

bool TKXListTree::FindItem(TDBFieldID item, int kxPageIndex)
{
    PListVTreePage page = FindPageByKXIndex(kxPageIndex);
    TKXTreeView* tree = TreeOf(page);
    if (!tree)
        return false;
    // The search needs nodes, so a page that was never opened is built first. The page is brought
    // to the front only on success, leaving the user's page alone otherwise.
    if (tree->Tree().Nodes().TopCount() == 0)
        tree->Tree().RebuildTree();
    const bool found = tree->FindItem(item);
    if (found)
        SetActivePagePtr(page);
    return found;
}

void TKXListTree::KillBuildThread(bool needWaitFor)
{
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i))
            tree->Tree().KillBuildTread(needWaitFor);
}

void TKXListTree::ClearUndo()
{
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i))
            tree->UndoList().Clear();
}

// --- remembered states ---

TTreeSelectionStatesList& TKXListTree::SelStateList()
{
    const int pageCount = FDataSet ? FDataSet->TreePagesList().Count() : 0;
    // Drops states beyond the end of the document's list: with 5 pages, index 5 and above go.
    // Without a document the limit is 0. Running backwards keeps the remaining positions valid
    // while entries are removed.
    for (int i = FSelStateList.Count() - 1; i >= 0; --i)
        if (FSelStateList.GetItems(i).KXPageIndex >= pageCount)
            FSelStateList.Delete(i);
    UpdateSelStateList();
    return FSelStateList;
}

void TKXListTree::UpdateSelStateList()
{
    // Trees with index -1 belong to no page of the document and are skipped, so they cannot share
    // one entry.
    for (int i = 0; i < PageCount(); ++i)
        if (TKXTreeView* tree = PageTree(i); tree && tree->Tree().KXPageIndex() >= 0)
            FSelStateList.Add(tree->Tree());
}

void TKXListTree::RestoreSelStates()
{
    for (int i = 0; i < FSelStateList.Count(); ++i) {
        const TTreeSelectoinStatesListItem stored = FSelStateList.GetItems(i);
        TKXTreeView* tree = TreeOf(FindPageByKXIndex(stored.KXPageIndex));
        if (!tree)
            continue;
        TTreeStateStorage& state = tree->Tree().SelectionState();
        // Each tree gets its state, but only one that already has nodes can be restored now; the
        // others keep it for their first build.
        state.Assign(*stored.SelSatte);
        if (tree->Tree().Nodes().TopCount() > 0)
            state.UpdateTree(tree->Tree(), false);
    }
}

void TKXListTree::SetListTreesShrinkMode(TShrinkMode mode)
{
    DefShrinkMode = mode;
    for (TKXListTree* tree : ListTreeNotificationList().Trees())
        tree->SetPageControlShrinkMode(mode);
}

// --- catalogue notifications ---

void TKXListTree::RefreshPage(int page)
{
    TKXTreeView* tree = PageTree(page);
    if (!tree)
        return;
    // Only the shown page is worth building now, in the background; a hidden one is emptied and
    // waits for DoSetActivePage.
    if (page == ActivePageIndex())
        tree->Tree().RebuildTreeInThread();
    else
        tree->Clear();
}

// Works as RefreshPage does, except that the shown tree is rebuilt before the call returns.
void TKXListTree::RebuildShownOrClear(int page)
{
    TKXTreeView* tree = PageTree(page);
    if (!tree)
        return;
    if (page == ActivePageIndex())
        tree->Tree().RebuildTree();
    else
        tree->Clear();
}

void TKXListTree::PageDeleted(const TKXTreePagePropertys* record)
{
    // The record must still be in the document's list at this point, or its index cannot be found
    // and nothing is adjusted.
    const int deleted = KXIndexOf(record);
    if (deleted < 0)
        return;
    // With page 3 deleted, a tree at 5 moves to 4 and the tree at 3 goes. Going backwards means
    // that a removed tab does not shift those still to be visited.
    for (int i = PageCount() - 1; i >= 0; --i) {
        TKXTreeView* tree = PageTree(i);
        if (!tree)
            continue;
        if (tree->Tree().KXPageIndex() > deleted)
            tree->Tree().KXReindex(tree->Tree().KXPageIndex() - 1);
        else if (tree->Tree().KXPageIndex() == deleted)
            Delete(i);
    }
    // The stored states follow the same renumbering, including those of pages that have no tab
    // now.
    for (int i = FSelStateList.Count() - 1; i >= 0; --i) {
        const int stored = FSelStateList.GetItems(i).KXPageIndex;
        if (stored > deleted)
            FSelStateList.Reindex(i, stored - 1);
        else if (stored == deleted)
            FSelStateList.Delete(i);
    }
}

// Needs a document, which both callers check. States and the shown page's index are taken before
// Clear, because they are read from trees that are about to go.
void TKXListTree::PagesReset()
{
    UpdateSelStateList();
    const int shown = ActiveTree() ? ActiveTree()->Tree().KXPageIndex() : -1;
    KillBuildThread(true);
    Clear();
    // Unlike the first filling, a reset used to bring back the play-lists page that the owner
    // had switched off; the owner's choice holds here too.
    AddPages(FShowAllPages);
    RestoreSelStates();
    const TKXTreePagesList& pages = FDataSet->TreePagesList();
    // The tab position may have changed with the new set of pages, so the page is found again
    // through its record. If it has no tab now, the first one is shown.
    int toShow = shown >= 0 && shown < pages.Count() ? IndexOfData(pages.GetItem(shown)) : -1;
    if (toShow < 0 && PageCount() > 0)
        toShow = 0;
    if (toShow >= 0)
        SetActivePage(toShow);
}

void TKXListTree::TreeRebuilt(void* rebuilt)
{
    TKXTreeView* tree = ActiveTree();
    // The sender arrives as a bare address, so the tree is converted to TBaseKXTree first: the
    // address of a base part can differ from that of the whole object.
    if (!FFilterTool || !tree || rebuilt != static_cast<void*>(static_cast<TBaseKXTree*>(&tree->Tree())))
        return;
    QString chosen;
    // The chosen letter is read before the bar is rebuilt, since its buttons are replaced. A
    // checked button for all nodes has another tag and leaves the text empty.
    for (QAction* button : FFilterTool->actions())
        if (button->data().toInt() == LetterTag && button->isChecked()) {
            chosen = button->text();
            break;
        }
    BuildFilterBar();
    if (chosen.isEmpty())
        return;
    for (QAction* button : FFilterTool->actions())
        if (button->text() == chosen) {
            // Checking a button from code does not emit triggered, so the filter is applied by a
            // direct call. If the letter no longer occurs, the bar stays as BuildFilterBar made
            // it.
            button->setChecked(true);
            LetterClicked(button);
            return;
        }
}

void TKXListTree::KXDBNotify(TKXDataBase* dataBase, uint32_t reason, void* data1, void* data2)
{
    // Notices from other catalogues are dropped, so the cases below may rely on FDataSet being
    // set.
    if (!FDataSet || dataBase != &FDataSet->DataBase())
        return;
    const auto page = [this](int kxIndex) { return IndexOfPage(FindPageByKXIndex(kxIndex)); };
    switch (reason) {
    case kxnCleared:
        KillBuildThread(true);
        ClearPages();
        ClearUndo();
        FItems.clear();
        break;
    case kxnItemsDeleted: {
        // Builds must end first, because the next step may shorten the FItems that the trees point
        // to.
        KillBuildThread(true);
        const auto* deleted = static_cast<const TDBFieldIDList*>(data1);
        // Without a list the count passed is -1. The trees are touched only if the call reports a
        // change.
        if (IDListRemoveDeleted(FItems, deleted ? int(deleted->size()) : -1)) {
            ClearPages();
            if (TKXTreeView* tree = ActiveTree())
                tree->Tree().RebuildTreeInThread();
        }
        break;
    }
    case kxnFieldsChanged:
        if (!data1)
            break;
        // Only pages whose levels use one of the changed fields are refreshed; the others would
        // come out the same.
        for (int i = 0; i < PageCount(); ++i)
            if (TKXTreeView* tree = PageTree(i);
                tree && tree->Tree().FieldSetInTreeLevels(*static_cast<const TFieldSet*>(data1)))
                RefreshPage(i);
        break;
    case kxnTreePageDeleted:
        PageDeleted(static_cast<const TKXTreePagePropertys*>(data2));
        break;
    case kxnTreePageChanged: {
        // The record's notice also reaches controls that show another document of the same
        // catalogue, which must ignore it.
        if (data1 != static_cast<void*>(FDataSet))
            break;
        const int changed = IndexOfData(data2);
        if (changed < 0)
            break;
        RebuildShownOrClear(changed);
        const auto* record = static_cast<const TKXTreePagePropertys*>(data2);
        SetImageIndex(changed, record->ImageIndex);
        SetPageName(changed, record->Name);
        break;
    }
    case kxnTreePageShown:
        // A record not found in this document's list belongs elsewhere and gets no tab here.
        if (KXIndexOf(static_cast<const TKXTreePagePropertys*>(data2)) >= 0)
            AddTreePage(static_cast<TKXTreePagePropertys*>(data2));
        break;
    case kxnTreePageHidden:
        if (data2)
            Delete(IndexOfData(data2));
        break;
    case kxnTreePagesReplaced:
        PagesReset();
        break;
    case kxnFiltersEdited:
        if (TKXTreeView* tree = PageTree(page(FiltersPage)))
            tree->Tree().RebuildTree();
        break;
    case kxnCoverCacheChanged:
        if (data1 == static_cast<void*>(FDataSet))
            if (TKXTreeView* tree = ActiveTree())
                tree->viewport()->update();
        break;
    case kxnTreeRebuilt:
        TreeRebuilt(data2);
        break;
    case kxnPlayListsAdded:
    case kxnPlayListsDeleted:
        RebuildShownOrClear(page(PlayListsPage));
        break;
    case kxnPlayListsAttributes:
    case kxnPlayListChanged:
        if (TKXTreeView* tree = PageTree(page(PlayListsPage)))
            tree->Tree().RebuildTree();
        break;
    case kxnPlayListsBatchEmpty:
        if (TKXTreeView* tree = PageTree(page(PlayListsPage)))
            tree->Clear();
        break;
    case kxnVisibilityChanged:
        for (int i = 0; i < PageCount(); ++i)
            RefreshPage(i);
        break;
    default:
        break;
    }
}

// --- the letter filter bar ---

void TKXListTree::ClearFilterBar()
{
    if (!FFilterTool)
        return;
    FFilterTool->setUpdatesEnabled(false);
    FFilterTool->clear();
    // Clearing the bar removes its actions but not the group, which is a separate child object and
    // is deleted here.
    delete FLetters;
    FLetters = nullptr;
    FFilterTool->setUpdatesEnabled(true);
}

void TKXListTree::BuildFilterBar()
{
    TKXTreeView* tree = ActiveTree();
    if (!FFilterTool || !tree)
        return;
    const TTreeLetters letters =
        CollectTreeLetters(tree->Tree().Nodes(), [tree](int row) { return tree->TopLevelHidden(row); });
    ClearFilterBar();
    // ClearFilterBar turned updates on again at its end, so they are switched off anew while the
    // buttons are added.
    FFilterTool->setUpdatesEnabled(false);
    FLetters = new QActionGroup(FFilterTool);
    FLetters->setExclusive(true);
    FLetters->setProperty("group", LetterGroup);
    const auto add = [this](const QString& caption, int tag, bool checked) {
        QAction* button = FFilterTool->addAction(caption);
        button->setCheckable(true);
        button->setData(tag);
        FLetters->addAction(button);
        // The button joins the exclusive group before it is checked, so the group knows which one
        // is current.
        button->setChecked(checked);
        // The triggered signal comes from user action and not from setChecked, so filling the bar
        // does not filter the tree.
        connect(button, &QAction::triggered, this, [this, button] { LetterClicked(button); });
    };
    for (const QString& letter : letters.Letters)
        add(letter, LetterTag, letters.AnyHidden && letter == letters.ChosenLetter);
    // With nothing hidden this button is the checked one; otherwise the check mark goes to the
    // letter of the last shown node.
    add(AllLettersCaption, AllLettersTag, !letters.AnyHidden);
    FFilterTool->setUpdatesEnabled(true);
    FFilterTool->updateGeometry();
}

void TKXListTree::LetterClicked(QAction* button)
{
    TKXTreeView* tree = ActiveTree();
    if (!tree || !button)
        return;
    const bool all = button->data().toInt() == AllLettersTag;
    const QString letter = button->text();
    // The whole level changes within one update, so the tree is not refreshed for each node that
    // is hidden or shown.
    tree->Tree().BeginUpdate();
    tree->ShowTopLevel([&](const TKXTreeNode& node) { return TreeLetterShows(node, letter, all); });
    tree->Tree().EndUpdate();
}

// --- colours ---

bool TKXListTree::event(QEvent* event)
{
    // The event still goes on to the base class after the palette is renewed.
    if (event->type() == ColorsChangedEventType())
        UpdateColors();
    return TListVTree::event(event);
}

void TKXListTree::UpdateColors()
{
    QPalette colours = palette();
    const QColor background = KXColorToQColor(CurrentProfileColors()[clKXBackground]);
    const QColor font = KXColorToQColor(CurrentProfileColors()[clKXFont]);
    // Window and Base get the same colour, so the frame around the pages and the areas filled with
    // Base match; the two text roles are paired likewise.
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::WindowText, font);
    colours.setColor(QPalette::Text, font);
    setPalette(colours);
}
