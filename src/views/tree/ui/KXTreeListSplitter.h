#pragma once
// TKXTreeListSplitter: the catalogue trees as pages of a page control on the left and the
// catalogue list on the right, in one splitter; selecting a node of the active tree fills the
// list. It is how a window embeds the trees beside a list in one call:
//
//   auto* pane = new TKXTreeListSplitter(document, list, &treeNotifications, parent);
//   pane->AddTreePage(pageIndex, document.DataBase().AllItem()); // one per tree page shown
//   layout->addWidget(pane);
//
// The list moves into the splitter. Each page is a TKXTreeView over one tree page of the
// document, showing the records given to it; switching pages keeps each tree as it was, and
// clicking the focused node of the newly shown tree fills the list from it again.
//
// Thread rules: main thread only.
#include "items/KXIDLists.h"

#include <QSplitter>

class TCustomKXDocument;
class TKXImageList;
class TKXList;
class TKXTreeNotificationList;
class TKXTreeView;
class TListVTree;

class TKXTreeListSplitter : public QSplitter
{
public:
    TKXTreeListSplitter(TCustomKXDocument& document, TKXList* list, TKXTreeNotificationList* notifications,
                        QWidget* parent = nullptr);

    TListVTree& Trees() const { return *FTrees; }
    TKXList* List() const { return FList; }
    // A page over the document's tree page kxPageIndex, built from items (in the build worker
    // unless inThread is false); the first page added becomes the active one.
    TKXTreeView* AddTreePage(int kxPageIndex, const TDBFieldIDList& items, bool inThread = true);
    TKXTreeView* ActiveTree() const;
    TKXTreeView* TreeAt(int page) const;
    // The tree images of every page tree and of the page buttons.
    void SetImages(TKXImageList* images);

private:
    TCustomKXDocument& FDocument;
    TKXList* FList;
    TKXTreeNotificationList* FNotifications;
    TListVTree* FTrees;
    TKXImageList* FImages = nullptr;
};
