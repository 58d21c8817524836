// The main window's page tabs as the catalogue file keeps them, their names, order and locks,
// and what the tabs and the first page's trees do on catalogue notifications.
#include "mainwindow/KXMainWindow.h"

#include "browse/KXTreePages.h"
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "controls/KXIconTheme.h"
#include "mainwindow/KXMainData.h"
#include "players/KXPlayer.h"
#include "mainwindow/KXTabDrop.h"
#include "views/list/FixVirtualStringTree.h"
#include "views/list/KXList.h"
#include "views/tree/TreeSelectionStatesList.h"
#include "views/tree/ui/KXListTree.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDropEvent>
#include <QTabBar>
#include <QThread>
#include <QTabWidget>

#include <algorithm>

namespace {

const QString EmptyTabCaption = QStringLiteral("Новая закладка");
constexpr int EmptyTabImage = 96;

QIcon TabIcon(bool locked)
{
    return ThemeIcon(locked ? QStringLiteral("object-locked") : QStringLiteral("view-media-playlist"));
}

} // namespace

TKXListTree* TKorvexMain::TreePane() const { return FTreePane; }

void TKorvexMain::AcceptDropsOnTabs()
{
    FTabs->tabBar()->setAcceptDrops(true);
    FTabs->tabBar()->installEventFilter(this);
}

// Used for the hover and again for the drop, so the cursor shown over a tab and the action carried
// out follow the same rule. Over the free strip tabAt gives -1, which cannot count as the source's
// own list.
Qt::DropAction TKorvexMain::TabDropAction(const QDropEvent& event) const
{
    QWidget* source = GetDragSourceControl();
    const int tab = FTabs->tabBar()->tabAt(event.position().toPoint());
    const bool ontoOwnList = source && tab >= 0 && PageList(tab) == source;
    const bool shiftOnly = event.modifiers() == Qt::ShiftModifier;
    switch (TabDropEffect(source != nullptr, ontoOwnList, shiftOnly, qobject_cast<TKXList*>(source) != nullptr)) {
    case TTabDropEffect::tdeMove: return Qt::MoveAction;
    case TTabDropEffect::tdeCopy: return Qt::CopyAction;
    case TTabDropEffect::tdeNone: break;
    }
    return Qt::IgnoreAction;
}

// Returns true for the events it has dealt with, refused ones included, and false for those the
// caller should pass on.
bool TKorvexMain::TabStripDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction action = TabDropAction(*move);
        if (action == Qt::IgnoreAction) {
            move->ignore();
        } else {
            move->setDropAction(action);
            move->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const Qt::DropAction action = TabDropAction(*drop);
        if (action == Qt::IgnoreAction) {
            drop->ignore();
            return true;
        }
        // Into the tab's list, or into a new tab's when the free strip took the rows; the list
        // takes them as a drag over its foot, after its last row.
        const int tab = FTabs->tabBar()->tabAt(drop->position().toPoint());
        // AddPage runs only when no tab is under the pointer, and only after the action was found
        // acceptable, so a refused drop leaves no empty page behind.
        TKXList* target = PageList(tab >= 0 ? tab : AddPage());
        if (!target)
            return true;
        target->scrollToBottom();
        QWidget* area = target->viewport();
        // The lowest pixel row inside the viewport: a height of 400 gives y 399. Scrolling to the
        // bottom comes first so that the end of the list is what lies there.
        const QPointF below(1, area->height() - 1);
        QDragEnterEvent entered(below.toPoint(), action, drop->mimeData(), drop->buttons(), drop->modifiers());
        // The list gets an enter event before the drop, the order in which a real drag would reach
        // it.
        QCoreApplication::sendEvent(area, &entered);
        QDropEvent forwarded(below, action, drop->mimeData(), drop->buttons(), drop->modifiers());
        QCoreApplication::sendEvent(area, &forwarded);
        drop->setDropAction(action);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

void TKorvexMain::InstallPageList(TKXList& list)
{
    // A locked list sends new content to a new tab, which becomes the active one.
    list.OnGetRedirectDectination = [this](TKXList*, TKXList*& destination) {
        const int index = AddPage();
        FTabs->setCurrentIndex(index);
        destination = PageList(index);
    };
    // The tab is named after what its list shows.
    auto previous = list.OnFullItemsChange;
    // The handler already set is captured by value and runs first, so installing the title update
    // does not cut off whoever listened before.
    list.OnFullItemsChange = [this, previous](TKXList* sender) {
        if (previous)
            previous(sender);
        ShowPageTitle(*sender);
    };
}

// Finds the tab by comparing list pointers, since a tab's index changes with moves and closings. A
// list that is on no tab changes nothing.
void TKorvexMain::ShowPageTitle(TKXList& list)
{
    for (int i = 0; i < FTabs->count(); ++i) {
        if (PageList(i) != &list)
            continue;
        FTabs->setTabText(i, list.Title().isEmpty() ? EmptyTabCaption : list.Title());
        FTabs->setTabIcon(i, TabIcon(list.Locked()));
        return;
    }
}

TKXTabState TKorvexMain::SaveTabsState()
{
    TKXTabState state;
    state.ActiveTab = FTabs->currentIndex();
    for (int i = 0; i < FTabs->count(); ++i)
        if (TKXList* list = PageList(i))
            state.Tabs.push_back(TabRecordOf(*list, list->Locked()));
    return state;
}

// Returns false and leaves the tabs as they are when the state holds none; otherwise it replaces
// all pages and ends with at least one.
bool TKorvexMain::LoadTabsState(TKXTabState& state)
{
    if (!state.Present)
        return false;
    FTabs->setUpdatesEnabled(false);
    // The tree pane sits on the first page, so its pointer is dropped before that page goes.
    FTreePane = nullptr;
    while (FTabs->count() > 0) {
        QWidget* page = FTabs->widget(0);
        FTabs->removeTab(0);
        // removeTab only takes the page out of the tab widget without deleting it; deleteLater
        // puts the deletion off until the event loop runs, so handlers still active on the page
        // can finish.
        page->deleteLater();
    }
    for (const auto& record : state.Tabs) {
        TKXList* list = PageList(AddPage());
        ApplyTabRecord(*list, *record);
        ShowPageTitle(*list);
    }
    if (FTabs->count() == 0)
        ShowWholeCatalogue(*PageList(AddPage()));
    FTabs->setUpdatesEnabled(true);
    // A stored index outside the tabs falls back to the first: with three tabs, 5 or -1 selects
    // tab 0.
    FTabs->setCurrentIndex(state.ActiveTab >= 0 && state.ActiveTab < FTabs->count() ? state.ActiveTab : 0);
    return true;
}

int TKorvexMain::ShowPlayListInNewTab(TCustomDBPlayList& playList)
{
    const int index = AddPage();
    FTabs->setCurrentIndex(index);
    // The play list's name without its folder part.
    const QString name = playList.Name().section(u'\\', -1);
    PageList(index)->SetItems(playList.List, kxlkPlayList, &playList, name, false, playList.ImageIndex());
    return index;
}

void TKorvexMain::MovePage(int from, int to)
{
    if (from >= 0 && from < FTabs->count() && to >= 0 && to < FTabs->count())
        FTabs->tabBar()->moveTab(from, to);
}

void TKorvexMain::RenamePage(int index, const QString& caption)
{
    TKXList* list = PageList(index);
    if (!list || caption.trimmed().isEmpty())
        return;
    // Only the list's attributes change: its rows, selection and undo steps stay.
    TPlayListHistoryData attributes;
    // The current attributes are read first and only the title is replaced, so the others go back
    // as they were. A blank caption never gets this far.
    list->SaveCurStateTo(attributes, true, false);
    attributes.Title = caption.trimmed();
    list->RestoreStateFrom(attributes, true);
    ShowPageTitle(*list);
}

void TKorvexMain::SetPageLocked(int index, bool locked)
{
    if (TKXList* list = PageList(index)) {
        list->SetLocked(locked);
        ShowPageTitle(*list);
    }
}

void TKorvexMain::ClosePagesShowing(const std::vector<TCustomDBPlayList*>& playLists)
{
    // Runs from the last tab down because removing one shifts those after it: closing tab 2 of 0
    // to 3 turns tab 3 into tab 2, which has been checked by then.
    for (int i = FTabs->count() - 1; i >= 0; --i) {
        TKXList* list = PageList(i);
        if (!list || std::find(playLists.begin(), playLists.end(), list->Data()) == playLists.end())
            continue;
        // The last remaining tab is not removed but emptied below, so the window keeps one page.
        if (FTabs->count() > 1) {
            QWidget* page = FTabs->widget(i);
            FTabs->removeTab(i);
            if (i == 0)
                FTreePane = nullptr;
            page->deleteLater();
            continue;
        }
        // Unlocked before the change, because a locked list sends new content to a new tab through
        // the redirect set in InstallPageList.
        list->SetLocked(false);
        list->SetItems({}, kxlkNewTab, nullptr, EmptyTabCaption, false, EmptyTabImage);
        // The undo steps and the history go too, so that stepping back cannot return to the play
        // list this page was closed for.
        list->PlayListUndo().Clear();
        if (list->FillHistory())
            list->FillHistory()->Clear();
        ShowPageTitle(*list);
    }
}

void TKorvexMain::FollowTreePages()
{
    TKXListTree* trees = FTreePane;
    if (!trees)
        return;
    // The trees keep their pages in step with the tree pages; without a page their side would
    // be an empty strip beside the list.
    trees->setVisible(trees->PageCount() > 0);
    ApplyStoredTreePage();
}

void TKorvexMain::PageTabsNotify(uint32_t reason, void* data1)
{
    // The pages are widgets and belong to the main thread; a notification arriving on another
    // thread is dropped, not queued.
    if (QThread::currentThreadId() != FMainThread)
        return;
    switch (reason) {
    case kxnCleared:
    case kxnLoaded: {
        // The stored tabs are taken out of the block and the block's copy is reset, so one loaded
        // state is applied once.
        TKXTabState stored = std::move(FBlock.Tabs);
        FBlock.Tabs = TKXTabState();
        // After kxnCleared the stored tabs are not even tried. After kxnLoaded the single page is
        // built only if the file kept no tabs.
        if (reason != kxnLoaded || !LoadTabsState(stored)) {
            // One page shows the catalogue whole again, trees and list.
            FTreePane = nullptr;
            while (FTabs->count() > 0) {
                QWidget* page = FTabs->widget(0);
                FTabs->removeTab(0);
                page->deleteLater();
            }
            FTabs->setCurrentIndex(AddPage());
            if (reason == kxnLoaded)
                ShowWholeCatalogue(*PageList(0));
        }
        // Read only now, since both branches above have replaced the pages and with them the tree
        // pane.
        TKXListTree* pane = FTreePane;
        const int page = FBlock.ActiveTreePage;
        if (reason == kxnLoaded && pane && page >= 0 && page < pane->PageCount())
            pane->SetActivePage(page);
        // The selections are restored last, once the stored tree page is the active one.
        if (reason == kxnLoaded)
            ApplyTreeSelectionStates();
        break;
    }
    case kxnItemsAppended:
        // The trees show the whole catalogue, the new items too.
        if (TKXListTree* trees = FTreePane)
            trees->SetItems(FData.KXDataSet().DataBase().AllItem());
        break;
    case kxnTreePageDeleted:
    case kxnTreePageChanged:
    case kxnTreePageAdded:
    case kxnTreePageShown:
    case kxnTreePageHidden:
    case kxnTreePagesReplaced:
        FollowTreePages();
        break;
    default:
        break;
    }
}

void TKorvexMain::PageTabsHearFirst(uint32_t reason, void* data1)
{
    // Nothing is done to the tabs while the application is closing down, nor from another thread.
    if (QThread::currentThreadId() != FMainThread || QCoreApplication::closingDown())
        return;
    if (reason == kxnPlayListsDeleted && data1)
        ClosePagesShowing(*static_cast<const TPlayListPtrList*>(data1));
}

void TKorvexMain::WriteMainBlock(QIODevice& stream)
{
    // The tabs are put into the block just for this write and taken out again after it, so between
    // writes the block holds no tab records of its own.
    FBlock.Tabs = SaveTabsState();
    // Without a tree pane the page number and selection states already in the block are written
    // again unchanged. The states are also kept when saving the current ones fails.
    if (TKXListTree* trees = FTreePane) {
        FBlock.ActiveTreePage = trees->ActivePageIndex();
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        if (trees->SelStateList().SaveToStream(bytes))
            FBlock.SelectionStates = bytes.data();
    }
    FBlock.Write(stream, &FData.KXDataSet().DataBase());
    FBlock.Tabs = TKXTabState();
}

void TKorvexMain::ApplyTreeSelectionStates()
{
    TKXListTree* trees = FTreePane;
    if (!trees)
        return;
    // The buffer reads straight from the block's byte array, not from a copy, so the array must
    // stay unchanged until loading is done.
    QBuffer bytes(&FBlock.SelectionStates);
    bytes.open(QIODevice::ReadOnly);
    trees->SelStateList().LoadFromStream(bytes);
    trees->RestoreSelStates();
}

void TKorvexMain::ReadMainBlock(QIODevice& stream)
{
    // Starts from a fresh block, so nothing read for an earlier catalogue survives. The tabs, tree
    // page and selections read here wait in the block until PageTabsNotify hears kxnLoaded.
    FBlock = TKXMainBlock();
    TKXPlayer& player = FData.Player();
    // The callback puts the stored items into the player's own internal play list and answers with
    // that list, so the reader continues with the living object and not the stored one. It answers
    // null when the player has none.
    FBlock.Read(stream, &FData.KXDataSet().DataBase(), [&player](const TCustomDBPlayList& stored) {
        TCustomDBPlayList* own = player.InternalPlayList();
        if (!own)
            return static_cast<TCustomDBPlayList*>(nullptr);
        own->SetItems(stored.List);
        return own;
    });
}
