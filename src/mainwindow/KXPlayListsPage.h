#pragma once
// The bottom panel's page "Плейлисты": the catalogue's play lists as a tree (the play-list tree
// page) beside a list that shows the play list chosen in it. The list accepts drops only while
// it shows a play list. A node is found by typing the first letters of its text, in either
// letter case.
//
// Thread rules: main thread only.

#include <QSplitter>

class TKXDataSet;
class TKXImageList;
class TKXList;
class TKXTreeView;

class TKXPlayListsPage : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int PlayListsPage = 1; // the built-in tree page of the play lists

    TKXPlayListsPage(TKXDataSet& document, TKXImageList* treeImages, QWidget* parent = nullptr);

    TKXTreeView* PLTree() const { return FTree; }
    TKXList* PLList() const { return FList; }
    // Builds the tree again over the catalogue's items (a loaded catalogue, changed play lists).
    void Rebuild();

private:
    TKXDataSet& FDocument;
    TKXTreeView* FTree = nullptr;
    TKXList* FList = nullptr;
};
