/*
 * Puts a paged set of trees beside a catalogue list in one splitter. The pages share the document,
 * the notification list and the catalogue list given to the constructor. AddTreePage makes a tree
 * through the page control's callback, sets it up and gives it its records last.
 */
#include "views/tree/ui/KXTreeListSplitter.h"

#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include "views/document/KXDataSet.h"

#include "browse/KXTreePages.h"

TKXTreeListSplitter::TKXTreeListSplitter(TCustomKXDocument& document, TKXList* list,
                                         TKXTreeNotificationList* notifications, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), FDocument(document), FList(list), FNotifications(notifications),
      FTrees(new TListVTree(this))
{
    addWidget(FTrees);
    if (list)
        addWidget(list);
    // Extra width goes to the list, while the trees keep theirs when the window grows.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setChildrenCollapsible(false);
    FTrees->OnSetActivePage = [](TListVTree*, const TListVTreePage& page) {
        if (auto* tree = qobject_cast<TKXTreeView*>(page.Tree))
            tree->HandleNextFocusChanging = true;
    };
}

TKXTreeView* TKXTreeListSplitter::AddTreePage(int kxPageIndex, const TDBFieldIDList& items, bool inThread)
{
    QString caption;
    int image = -1;
    // Another kind of document or an index out of range still gets a page, with an empty caption
    // and image -1.
    if (auto* dataSet = dynamic_cast<TKXDataSet*>(&FDocument))
        if (kxPageIndex >= 0 && kxPageIndex < dataSet->TreePagesList().Count()) {
            caption = dataSet->TreePagesList().GetItem(kxPageIndex)->Name;
            image = dataSet->TreePagesList().GetItem(kxPageIndex)->ImageIndex;
        }
    // Set before AddPage, which makes the page's tree; the static_cast below relies on getting
    // this class.
    FTrees->OnGetVirtualStringTreeClass = [this](TListVTree*, const TListVTreePage&, QWidget* parent) {
        return new TKXTreeView(&FDocument, FNotifications, parent);
    };
    TListVTreePage& page = FTrees->AddPage(kxPageIndex, image, caption, nullptr);
    auto* tree = static_cast<TKXTreeView*>(page.Tree);
    tree->SetKXList(FList);
    tree->SetImages(FImages);
    tree->Tree().KXReindex(kxPageIndex);
    tree->SetItems(items, inThread);
    if (FTrees->ActivePageIndex() < 0)
        FTrees->SetActivePage(FTrees->IndexOfPage(&page));
    return tree;
}

TKXTreeView* TKXTreeListSplitter::TreeAt(int page) const
{
    const PListVTreePage record = FTrees->GetPage(page);
    return record ? qobject_cast<TKXTreeView*>(record->Tree) : nullptr;
}

TKXTreeView* TKXTreeListSplitter::ActiveTree() const
{
    return TreeAt(FTrees->ActivePageIndex());
}

void TKXTreeListSplitter::SetImages(TKXImageList* images)
{
    // Kept so that pages added later get the same images.
    FImages = images;
    FTrees->SetHeaderImageList(images);
    for (int i = 0; i < FTrees->PageCount(); ++i)
        if (TKXTreeView* tree = TreeAt(i))
            tree->SetImages(images);
}
