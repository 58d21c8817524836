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
    FTrees->OnGetVirtualStringTreeClass = [this](TListVTree*, const TListVTreePage&, QWidget* parent) {
        return new TKXTreeView(&FDocument, nullptr, parent);
    };
    setWidget(FTrees);
    connect(this, &QDockWidget::visibilityChanged, this, &TKXStructureDock::StructDockVisibleChanged);
}

void TKXStructureDock::StructDockVisibleChanged(bool visible)
{
    TKXList* list = FMainList ? FMainList() : nullptr;
    if (!visible || !list) {
        if (!FItems.empty() || FTrees->PageCount() > 0)
            Build({}, nullptr);
        return;
    }
    const TDBFieldIDList items = list->Items();
    if (items != FItems || FTrees->PageCount() == 0)
        Build(items, list);
}

void TKXStructureDock::Build(const TDBFieldIDList& items, TKXList* list)
{
    FItems = items;
    const int active = std::max(0, FTrees->ActivePageIndex());
    FTrees->Clear();
    if (!list)
        return;
    ++FBuilds;
    TKXTreePagesList& pages = FDocument.TreePagesList();
    for (int index : pages.VisibleList()) {
        if (index < 0 || index >= pages.Count())
            continue;
        const PKXTreePagePropertys page = pages.GetItem(index);
        TListVTreePage& tab = FTrees->AddPage(index, page->ImageIndex, page->Name, nullptr);
        auto* tree = static_cast<TKXTreeView*>(tab.Tree);
        tree->ListSelectorMode = true; // a node selects its rows in the list, never refills it
        tree->SetKXList(list);
        if (FImages)
            tree->SetImages(FImages);
        tree->Tree().KXReindex(index);
        tree->SetItems(items);
    }
    if (FTrees->PageCount() > 0)
        FTrees->SetActivePage(std::min(active, FTrees->PageCount() - 1));
}
