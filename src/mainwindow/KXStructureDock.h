#pragma once
// The left dock "Структура списка": the tree pages over the main list's rows, so that the
// content of the list shows as a tree; choosing nodes selects their rows in the main list.
// The trees hold items only while the dock is shown, and are built again on showing only when
// their items differ from the main list's rows (not the same items in the same order).
//
// Thread rules: main thread only.

#include "items/KXIDLists.h"

#include <QDockWidget>

#include <functional>

class TKXDataSet;
class TKXImageList;
class TKXList;
class TListVTree;

class TKXStructureDock : public QDockWidget
{
    Q_OBJECT
public:
    TKXStructureDock(TKXDataSet& document, TKXImageList* treeImages, std::function<TKXList*()> mainList,
                     QWidget* parent = nullptr);

    TListVTree& StructTree() const { return *FTrees; }
    const TDBFieldIDList& ShownItems() const { return FItems; }
    int Builds() const { return FBuilds; }
    // The dock was shown or hidden.
    void StructDockVisibleChanged(bool visible);

private:
    void MakePages();
    void Fill(const TDBFieldIDList& items);

    TKXDataSet& FDocument;
    TKXImageList* FImages;
    std::function<TKXList*()> FMainList;
    TListVTree* FTrees = nullptr;
    TDBFieldIDList FItems;
    int FBuilds = 0;
};
