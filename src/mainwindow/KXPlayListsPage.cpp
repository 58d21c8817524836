/*
 * Puts a play-list tree and a list side by side and ties them together, so that the list follows
 * the tree. The constructor sets up both and then fills the tree through Rebuild, which can be
 * called again later.
 */
#include "mainwindow/KXPlayListsPage.h"

#include "catalogue/KXDataBase.h"
#include "views/document/KXDataSet.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXTreeView.h"

#include <QDropEvent>


TKXPlayListsPage::TKXPlayListsPage(TKXDataSet& document, TKXImageList* treeImages, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), FDocument(document)
{
    setObjectName(QStringLiteral("PlayListsPage"));
    FTree = new TKXTreeView(&document, nullptr, this);
    FTree->setObjectName(QStringLiteral("PLTree"));
    FList = new TKXList(&document, this);
    FList->setObjectName(QStringLiteral("PLList"));
    FList->OnDragOver = [](TKXList* sender, const QDropEvent*, bool& accept, Qt::DropAction&) {
        // Can only narrow the answer: a drag the list has already refused stays refused.
        accept = accept && sender->Data() != nullptr;
    };
    FTree->SetKXList(FList);
    if (treeImages)
        FTree->SetImages(treeImages);
    FTree->Tree().KXReindex(PlayListsPage);
    addWidget(FTree);
    addWidget(FList);
    // Index 1 is the list, so both widgets must have been added before this.
    setStretchFactor(1, 2);
    Rebuild();
}

void TKXPlayListsPage::Rebuild()
{
    FTree->SetItems(FDocument.DataBase().AllItem());
}
