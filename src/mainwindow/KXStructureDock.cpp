/*
 * Mirrors the main list's rows in tree pages while the dock is visible. A visibility change leads
 * to StructDockVisibleChanged, which fetches the current list, creates pages if there are none,
 * points the trees at that list and refills them through Fill when the rows differ from FItems.
 */
#include "mainwindow/KXStructureDock.h"

#include "browse/KXTreePages.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

TKXStructureDock::TKXStructureDock(TKXDataSet& document, TKXImageList* treeImages, std::function<TKXList*()> mainList,
                                   QWidget* parent)
    : QDockWidget(QStringLiteral("Структура списка"), parent), FDocument(document), FImages(treeImages),
      FMainList(std::move(mainList))
{
    setObjectName(QStringLiteral("StructDock"));
    FTrees = new TListVTree(this);
    FTrees->setObjectName(QStringLiteral("StructTree"));
    FTrees->SetPageSwitherMenu(true);
    if (FImages)
        FTrees->SetHeaderImageList(FImages);
    // MakePages casts each tab's tree to TKXTreeView and relies on this hook to create that class.
    FTrees->OnGetVirtualStringTreeClass = [this](TListVTree*, const TListVTreePage&, QWidget* parent) {
        return new TKXTreeView(&FDocument, nullptr, parent);
    };
    setWidget(FTrees);
    connect(this, &QDockWidget::visibilityChanged, this, &TKXStructureDock::StructDockVisibleChanged);
}

void TKXStructureDock::StructDockVisibleChanged(bool visible)
{
    TKXList* list = FMainList ? FMainList() : nullptr;
    // Emptying also clears FItems, so the next showing of a list with rows counts as a difference
    // and fills the trees again.
    if (!visible || !list) {
        if (!FItems.empty())
            Fill({});
        return;
    }
    const TDBFieldIDList items = list->Items();
    if (FTrees->PageCount() == 0)
        MakePages();
    for (int page = 0; page < FTrees->PageCount(); ++page)
        if (auto* tree = static_cast<TKXTreeView*>(FTrees->GetPage(page)->Tree))
            tree->SetKXList(list); // the active list may be another page tab's by now
    if (items != FItems) {
        ++FBuilds;
        Fill(items);
    }
}

void TKXStructureDock::MakePages()
{
    TKXTreePagesList& pages = FDocument.TreePagesList();
    for (int index : pages.VisibleList()) {
        // Indexes without a page are passed over: with 5 pages, a visible list of 2, 7, 0 yields
        // tabs for 2 and 0.
        if (index < 0 || index >= pages.Count())
            continue;
        const PKXTreePagePropertys page = pages.GetItem(index);
        TListVTreePage& tab = FTrees->AddPage(index, page->ImageIndex, page->Name, nullptr);
        auto* tree = static_cast<TKXTreeView*>(tab.Tree);
        tree->ListSelectorMode = true; // a node selects its rows in the list, never refills it
        if (FImages)
            tree->SetImages(FImages);
        // The tree gets the page's index in TreePagesList, which can differ from its tab position.
        tree->Tree().KXReindex(index);
    }
    if (FTrees->PageCount() > 0)
        FTrees->SetActivePage(0);
}

void TKXStructureDock::Fill(const TDBFieldIDList& items)
{
    FItems = items;
    for (int page = 0; page < FTrees->PageCount(); ++page)
        if (auto* tree = static_cast<TKXTreeView*>(FTrees->GetPage(page)->Tree))
            tree->SetItems(items);
}
