/*
 * Keeps a stack of trees in one layout and shows the one whose page is active. Each FPages entry
 * pairs a heap-allocated page record with one checkable action, and that action sits in both the
 * toolbar and the wrapping bar, so either can be shown without copying state. A click, a menu item
 * and the drag timer all lead to SetActivePage, which swaps the trees and raises the events.
 * ShowSwitcher picks the visible switcher again whenever a setting or, in wrap mode, the size
 * changes.
 */
#include "views/tree/ui/ListVTree.h"

#include "views/list/FixVirtualStringTree.h"
#include "views/tree/ui/PageSwitcherFlow.h"

#include "controls/KXImageList.h"
#include "controls/TreeSeparator.h"

#include <QAction>
#include <QActionGroup>
#include <QDragMoveEvent>
#include <QMenu>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TShrinkMode DefShrinkMode = smChevron;

TListVTree::TListVTree(QWidget* parent)
    : QWidget(parent), FLayout(new QVBoxLayout(this)), FPageControl(new QToolBar(this)),
      FPageFlow(new TPageSwitcherFlow(this)),
      FButtons(new QActionGroup(this)), FPageMenuControl(new QToolButton(this)), FPageMenu(new QMenu(this)),
      FSeparator(new TTreeSeparator(this))
{
    FLayout->setContentsMargins(1, 1, 1, 1);
    FLayout->setSpacing(0);
    FPageControl->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FPageControl->setIconSize(QSize(16, 16));
    FPageControl->setAcceptDrops(true);
    FPageControl->installEventFilter(this);
    FButtons->setExclusive(true);
    FPageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    FPageFlow->setAcceptDrops(true);
    FPageFlow->installEventFilter(this);
    FPageFlow->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* bar : {static_cast<QWidget*>(FPageControl), static_cast<QWidget*>(FPageFlow)})
        connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint& at) {
            if (!FHeaderPopUpMenu)
                return;
            // Set before the menu opens, so its handlers can ask HotButton() which page was meant.
            // It is assigned directly because DragRestsOn would also start the timer and open the
            // page a second later.
            FHot = ButtonAt(bar, at);
            FHeaderPopUpMenu->popup(bar->mapToGlobal(at));
        });
    FPageMenuControl->setAutoRaise(true);
    FPageMenuControl->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FPageMenuControl->setPopupMode(QToolButton::InstantPopup);
    FPageMenuControl->setMenu(FPageMenu);
    FPageMenuControl->hide();
    // The menu is rebuilt each time it opens, so adding, renaming or deleting a page needs no
    // update of it.
    connect(FPageMenu, &QMenu::aboutToShow, this, &TListVTree::FillPageMenu);
    FSeparator->setFixedHeight(8);
    FSeparator->SetSeparatorHeight(1);
    FSeparator->SetSeparatorColor(palette().color(QPalette::Highlight));
    FLayout->addWidget(FPageControl);
    FLayout->addWidget(FPageFlow);
    FLayout->addWidget(FPageMenuControl);
    FLayout->addWidget(FSeparator);
    ShowSwitcher();
    FDragTimer.setSingleShot(true);
    FDragTimer.setInterval(1000);
    connect(&FDragTimer, &QTimer::timeout, this, &TListVTree::DragTimerFired);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

TListVTree::~TListVTree()
{
    // Runs while the bars and the layout still exist. Virtual calls made from here reach this
    // class's own DoPageDestroy, not an override in a derived class, though the OnPageDestroy
    // handler is still called.
    Clear();
}

TListVTreePage& TListVTree::AddPage(int32_t tag, int imageIndex, const QString& caption, void* data)
{
    TPageEntry entry;
    // The record lives on the heap so that its address stays the same when FPages grows or closes
    // a gap; the lambdas below capture that address.
    entry.Page = std::make_unique<TListVTreePage>();
    entry.Page->Tag = tag;
    entry.Page->Data = data;
    TListVTreePage* page = entry.Page.get();
    // Tag and Data are already filled in for the tree factory, but page->Tree is still null while
    // it runs.
    page->Tree = GetTreeClass(*page, this);
    page->Tree->hide();
    // Pages added before a menu was set get this connection in SetPopUpMenu. The tree is the
    // context object, so the connection ends with it.
    if (FPopUpMenu) {
        page->Tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(page->Tree, &QWidget::customContextMenuRequested, page->Tree, [this, page](const QPoint& at) {
            if (FPopUpMenu)
                FPopUpMenu->popup(page->Tree->viewport()->mapToGlobal(at));
        });
    }
    FLayout->addWidget(page->Tree, 1);

    // The button finds its page by the record, so it keeps switching to it when pages before
    // it are deleted.
    QAction* button = new QAction(caption, FPageControl);
    button->setCheckable(true);
    // The action itself stores the image index, so SetHeaderImageList can build the icon later if
    // no image list is set yet. A negative index means no icon.
    button->setData(imageIndex);
    if (FTreeImages && imageIndex >= 0)
        button->setIcon(FTreeImages->Icon(imageIndex));
    FButtons->addAction(button);
    // The signal is triggered, not toggled: setChecked in SetActivePage does not emit it, so
    // checking a button from code does not start another switch.
    connect(button, &QAction::triggered, this, [this, page] { SetActivePage(IndexOfPage(page)); });
    // Taken before either insertion, so both bars insert before the same action. Adding A, B, C
    // shows C, B, A in the bars, while FPages keeps A, B, C.
    const QList<QAction*> existing = FPageControl->actions();
    FPageControl->insertAction(existing.isEmpty() ? nullptr : existing.front(), button);
    FPageFlow->insertAction(existing.isEmpty() ? nullptr : existing.front(), button);
    entry.Button = button;
    FPages.push_back(std::move(entry));
    // Raised once the page is in FPages, so the handler can already find it with IndexOfPage and
    // change its caption or image. The page stays hidden until SetActivePage is called for it.
    DoGetPagePropertys(*page);
    button->setToolTip(GetPageHint(*page, caption));
    return *page;
}

TFixVirtualStringTree* TListVTree::GetTreeClass(const TListVTreePage& page, QWidget* parent)
{
    TFixVirtualStringTree* tree = OnGetVirtualStringTreeClass ? OnGetVirtualStringTreeClass(this, page, parent) : nullptr;
    if (!tree)
        tree = new TFixVirtualStringTree(parent);
    // The layout and the coordinates rely on the panel being the parent, whatever parent the
    // handler gave the tree.
    tree->setParent(parent);
    tree->setFrameShape(QFrame::NoFrame);
    return tree;
}

QString TListVTree::GetPageHint(const TListVTreePage&, const QString& caption) const
{
    return caption;
}

void TListVTree::DoGetPagePropertys(const TListVTreePage& page)
{
    if (OnGetPagepropertys)
        OnGetPagepropertys(this, page);
}

void TListVTree::DoPageDestroy(const TListVTreePage& page)
{
    if (OnPageDestroy)
        OnPageDestroy(this, page);
}

void TListVTree::DoPageClear(const TListVTreePage& page)
{
    if (OnPageClear)
        OnPageClear(this, page);
}

void TListVTree::DoSetActivePage(const TListVTreePage& page)
{
    // SetActivePage calls this before it changes the index, so ActivePage() is still the page
    // being left. With no such page, as on the first activation, the event is not raised.
    if (ActivePage() && OnSetActivePage)
        OnSetActivePage(this, page);
}

void TListVTree::DoPageChange()
{
    if (OnPageChange)
        OnPageChange(this);
}

void TListVTree::SetActivePage(int index)
{
    // PageChanging turns away a nested switch from a handler that runs in the middle of this one.
    // The range check also absorbs the -1 that IndexOfPage gives for an unknown page.
    if (PageChanging || FPages.empty() || index < 0 || index >= PageCount())
        return;
    TPageEntry& entry = FPages[size_t(index)];
    PListVTreePage old = ActivePage();
    if (old && old->Tree == entry.Page->Tree) {
        entry.Button->setChecked(true);
        return;
    }
    PageChanging = true;
    entry.Button->setChecked(true);
    FActivePageName = entry.Button->text();
    ShowLinkOf(index);
    // Read before the old tree is hidden, because hiding a widget takes the focus from it.
    const bool hadFocus = old && old->Tree->hasFocus();
    DoSetActivePage(*entry.Page);
    entry.Page->Tree->show();
    if (old)
        old->Tree->hide();
    if (hadFocus)
        entry.Page->Tree->setFocus();
    // The index changes only after the trees are swapped. OnSetActivePage therefore sees the old
    // index, while OnPageChange sees the new one and, with the guard already lifted, may switch
    // pages itself.
    FActivePageIndex = index;
    PageChanging = false;
    DoPageChange();
}

void TListVTree::ShowLinkOf(int index)
{
    QAction* button = FPages[size_t(index)].Button;
    FPageMenuControl->setText(button->text());
    FPageMenuControl->setIcon(button->icon());
}

void TListVTree::Delete(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    const bool wasActive = index == FActivePageIndex;
    // The entry leaves FPages before its widgets are destroyed, so lookups made meanwhile no
    // longer find the page. Deleting the action also takes it out of both bars and the group.
    TPageEntry entry = std::move(FPages[size_t(index)]);
    FPages.erase(FPages.begin() + index);
    delete entry.Button;
    delete entry.Page->Tree;
    // The same page stays active under its new index: with page 3 active, deleting page 1 makes it
    // 2, and no event is raised.
    if (FActivePageIndex > index)
        --FActivePageIndex;
    else if (wasActive) {
        // Cleared first so that SetActivePage finds no old page and does not touch the deleted
        // tree. With three pages, deleting active page 1 gives min(1, 1) = 1, the former page 2;
        // deleting active page 2 gives min(2, 1) = 1, the page before it.
        FActivePageIndex = -1;
        FActivePageName.clear();
        if (!FPages.empty())
            SetActivePage(std::min(index, PageCount() - 1));
    }
}

void TListVTree::Clear()
{
    if (PListVTreePage active = ActivePage())
        active->Tree->hide();
    // The buttons go first, so no click can ask for a page while the trees are being destroyed.
    for (TPageEntry& entry : FPages)
        delete entry.Button;
    for (int i = PageCount() - 1; i >= 0; --i) {
        // The handler runs before the delete, so it can still use the tree of the page it is
        // given.
        DoPageDestroy(*FPages[size_t(i)].Page);
        delete FPages[size_t(i)].Page->Tree;
    }
    FPages.clear();
    FActivePageIndex = -1;
    FActivePageName.clear();
}

void TListVTree::ClearPages(bool invisibleOnly)
{
    if (OnBeginClear)
        OnBeginClear(this);
    for (int i = 0; i < PageCount(); ++i) {
        if (invisibleOnly && i != FActivePageIndex)
            continue;
        TListVTreePage& page = *FPages[size_t(i)].Page;
        // Called before the tree is emptied, so the handler can still read its nodes. The page and
        // its button remain.
        DoPageClear(page);
        page.Tree->Clear();
    }
}

PListVTreePage TListVTree::GetPage(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return FPages[size_t(index)].Page.get();
}

int TListVTree::IndexOfPage(const TListVTreePage* page) const
{
    // Compares addresses only and does not read through the pointer passed in.
    for (int i = 0; i < PageCount(); ++i)
        if (FPages[size_t(i)].Page.get() == page)
            return i;
    return -1;
}

int TListVTree::IndexOfData(const void* data) const
{
    // The first match in the order of adding wins; a null data pointer finds the first page that
    // has no data.
    for (int i = 0; i < PageCount(); ++i)
        if (FPages[size_t(i)].Page->Data == data)
            return i;
    return -1;
}

QAction* TListVTree::PageButton(int index) const
{
    return index >= 0 && index < PageCount() ? FPages[size_t(index)].Button : nullptr;
}

QString TListVTree::Captions(int index) const
{
    QAction* button = PageButton(index);
    return button ? button->text() : QString();
}

void TListVTree::SetPageName(int index, const QString& caption)
{
    if (QAction* button = PageButton(index)) {
        button->setText(caption);
        // The link in menu mode holds its own copy of the caption, so it has to follow when the
        // active page is renamed.
        if (index == FActivePageIndex) {
            FActivePageName = caption;
            ShowLinkOf(index);
        }
    }
}

int TListVTree::ImageIndex(int index) const
{
    QAction* button = PageButton(index);
    return button ? button->data().toInt() : -1;
}

void TListVTree::SetImageIndex(int index, int imageIndex)
{
    QAction* button = PageButton(index);
    if (!button)
        return;
    button->setData(imageIndex);
    button->setIcon(FTreeImages && imageIndex >= 0 ? FTreeImages->Icon(imageIndex) : QIcon());
}

void TListVTree::SetPageControlVisible(bool visible)
{
    if (visible == FPageControlVisible)
        return;
    FPageControlVisible = visible;
    ShowSwitcher();
    FSeparator->setVisible(visible);
}

void TListVTree::SetPageSwitherMenu(bool menuMode)
{
    if (menuMode == FPageSwitherMenu)
        return;
    FPageSwitherMenu = menuMode;
    ShowSwitcher();
}

void TListVTree::SetPageControlShrinkMode(TShrinkMode mode)
{
    if (mode == FShrinkMode)
        return;
    FShrinkMode = mode;
    ShowSwitcher();
}

QWidget* TListVTree::ButtonBar() const
{
    // Rows that would take more than half of the panel would leave too little of the tree;
    // the chevron then holds the buttons that do not fit.
    const bool rowsFit = height() <= 0 || FPageFlow->heightForWidth(width()) <= height() / 2;
    // With a panel height of 400, rows needing 150 are wrapped, while rows needing 230 exceed 200
    // and give way to the toolbar. A height of zero counts as fitting. Both smNone and smChevron
    // use the toolbar.
    return FShrinkMode == smWrap && rowsFit ? static_cast<QWidget*>(FPageFlow) : static_cast<QWidget*>(FPageControl);
}

void TListVTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FShrinkMode == smWrap)
        ShowSwitcher();
}

void TListVTree::ShowSwitcher()
{
    // At most one of the three switchers is visible: the menu mode excludes both bars, and
    // ButtonBar names just one of them.
    const bool bar = FPageControlVisible && !FPageSwitherMenu;
    FPageControl->setVisible(bar && ButtonBar() == FPageControl);
    FPageFlow->setVisible(bar && ButtonBar() == FPageFlow);
    FPageMenuControl->setVisible(FPageControlVisible && FPageSwitherMenu);
}

QAction* TListVTree::ButtonAt(QObject* bar, const QPoint& at) const
{
    return bar == FPageFlow ? FPageFlow->ActionAt(at) : FPageControl->actionAt(at);
}

void TListVTree::SetHeaderImageList(TKXImageList* images)
{
    FTreeImages = images;
    // Setting each index to its present value rebuilds the icon from the new list, or removes it
    // when the list is null.
    for (int i = 0; i < PageCount(); ++i)
        SetImageIndex(i, ImageIndex(i));
    if (FActivePageIndex >= 0)
        ShowLinkOf(FActivePageIndex);
}

void TListVTree::SetPopUpMenu(QMenu* menu)
{
    FPopUpMenu = menu;
    for (TPageEntry& entry : FPages) {
        TFixVirtualStringTree* tree = entry.Page->Tree;
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // Removes every connection to this signal of the tree, including ones made outside the
        // panel. Without it, a second call would make one right-click open the menu twice.
        disconnect(tree, &QWidget::customContextMenuRequested, nullptr, nullptr);
        connect(tree, &QWidget::customContextMenuRequested, tree, [this, tree](const QPoint& at) {
            if (FPopUpMenu)
                FPopUpMenu->popup(tree->viewport()->mapToGlobal(at));
        });
    }
}

void TListVTree::FillPageMenu()
{
    FPageMenu->clear();
    for (int i = 0; i < PageCount(); ++i) {
        QAction* button = FPages[size_t(i)].Button;
        QAction* item = FPageMenu->addAction(button->icon(), button->text());
        item->setCheckable(true);
        item->setChecked(button->isChecked());
        TListVTreePage* page = FPages[size_t(i)].Page.get();
        // Captures the record and looks up its index when chosen, as the page buttons do.
        connect(item, &QAction::triggered, this, [this, page] { SetActivePage(IndexOfPage(page)); });
    }
}

void TListVTree::DragRestsOn(QAction* button)
{
    // Move events keep arriving while the pointer stays on one button; restarting the timer for
    // each would keep the page from opening. Going from one button to another after 0.6 seconds
    // starts a full second again.
    if (button == FHot)
        return;
    FHot = button;
    FDragTimer.start();
}

void TListVTree::DragTimerFired()
{
    // FHot is null when the drag rests between buttons, or when the button was deleted while the
    // timer ran. Triggering the action takes the same path as a click.
    if (FHot)
        FHot->trigger();
}

bool TListVTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FPageControl || watched == FPageFlow) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            DragRestsOn(ButtonAt(watched, drag->position().toPoint()));
            // The page opens; the files are not taken.
            drag->accept();
            // Accepting keeps the move events coming, which the timer depends on; the ignore
            // action tells the source that nothing will be taken.
            drag->setDropAction(Qt::IgnoreAction);
            return true;
        }
        case QEvent::DragLeave:
            DragRestsOn(nullptr);
            // Must follow DragRestsOn, which starts the timer again when the hot button changes to
            // none.
            FDragTimer.stop();
            return true;
        case QEvent::Drop:
            event->ignore();
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
