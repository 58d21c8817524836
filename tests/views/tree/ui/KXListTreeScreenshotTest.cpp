// The tree of tree pages beside the catalogue list, with its letter filter bar: the artists
// page narrowed to one letter, then the play-lists page with folders and a chosen play list
// that fills the list.
#include "views/tree/ui/KXListTree.h"

#include "TreeScreenshotSupport.h"

#include "browse/KXTreePages.h"
#include "catalogue/KXPlayLists.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Takes the ids from position from up to, but not including, from + count. Nothing checks the
// range, so the caller must keep it within the collection; the largest end used below is 200 + 9 =
// 209.
void AddPlayList(TKXDataBase& db, const QString& name, const TDBFieldIDList& all, int from, int count)
{
    TCustomDBPlayList list(&db, idumDelete, nullptr, TDBFieldIDList(all.begin() + from, all.begin() + from + count));
    list.SetName(name);
    db.PlayLists()->Add(list);
}

TEST(ListTreeScreenshotTest, TreePagesWithLetterFilterAndPlayLists)
{
    QTemporaryDir dir;
    auto document = CollectionOfThreeHundredSongs(dir);
    TKXDataBase& db = document->DataBase();
    const TDBFieldIDList all = db.AllItem();
    AddPlayList(db, "Вечер у камина", all, 0, 12);
    // The backslash divides folder from name: this list appears as "Лучшее" below a "Рок" node,
    // which it shares with the next one.
    AddPlayList(db, "Рок\\Лучшее", all, 40, 25);
    AddPlayList(db, "Рок\\Восьмидесятые", all, 90, 18);
    AddPlayList(db, "Дорога\\В машину", all, 150, 30);
    AddPlayList(db, "Дорога\\Утро", all, 200, 9);

    TKXTreePagesList& pages = document->TreePagesList();
    TKXTreePagePropertys artists;
    artists.Name = "Исполнители";
    artists.Description = "Исполнители и их альбомы";
    artists.ImageIndex = 0;
    artists.Levels = {MakeTreeLevel(fkxArtist, 0, true, false, fkxNull, 1, 0, 0),
                      MakeTreeLevel(fkxAlbum, 0, true, false, fkxNull, 1, 1, 0)};
    const int artistPage = pages.Add(artists);
    TKXTreePagePropertys years;
    years.Name = "Годы";
    years.ImageIndex = 5;
    years.Levels = {MakeTreeLevel(fkxDate, 0, true, false, fkxNull, 1, 5, 0),
                    MakeTreeLevel(fkxArtist, 0, true, false, fkxNull, 1, 0, 0)};
    const int yearPage = pages.Add(years);
    // The order here is the order of the tabs. Page 1 is the play-lists page that is opened
    // further down, and the four entries are the four pages asserted below.
    pages.SetVisibleList({artistPage, 1, 0, yearPage});

    auto images = TreeIcons();
    // The mode is static, so it is shared by the TKXListTree controls of the process and outlives
    // this test unless it is set back at the end.
    TKXListTree::SetListTreesShrinkMode(smWrap);
    // Declared after the document and the images, so it is destroyed before them, together with
    // its child widgets, which were given plain pointers to both.
    QSplitter pane(Qt::Horizontal);
    auto* left = new QWidget(&pane);
    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(left);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* trees = new TKXListTree(left);
    layout->addWidget(bar);
    layout->addWidget(trees, 1);
    auto* list = new TKXList(document.get(), &pane);
    // Adding the widgets explicitly fixes the order: tree on the left, list on the right.
    pane.addWidget(left);
    pane.addWidget(list);
    trees->SetImages(images.get());
    trees->SetKXList(list);
    trees->SetDataSet(document.get());
    trees->SetFilterBar(bar);
    trees->SetItems(all);
    ASSERT_EQ(trees->PageCount(), 4);

    // The artists page narrowed to the letter "А".
    QAction* letterA = nullptr;
    for (QAction* button : bar->actions())
        if (button->text() == "А")
            letterA = button;
    // The letter looked for is the Cyrillic one. A Latin A looks the same but does not compare
    // equal, and the test would stop here.
    ASSERT_TRUE(letterA);
    letterA->trigger();
    TKXTreeView* artistTree = trees->ActiveTree();
    TKXTreeNode* aria = ChildTitled(artistTree->Tree().Nodes().Root(), "Аквариум");
    ASSERT_TRUE(aria);
    artistTree->expand(artistTree->IndexOfNode(aria));
    artistTree->setCurrentIndex(artistTree->IndexOfNode(aria));
    // The list is filled after the node is chosen, not within the call, so its title and the
    // picture are worth checking only after this wait.
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->Title(), "Аквариум");

    pane.resize(1300, 700);
    // The two widths add up to the 1300 pixels of the pane, so the splitter has next to nothing to
    // rescale.
    pane.setSizes({420, 880});
    pane.show();
    SaveScreenshot(pane, "ListTreeLetters");

    // The play-lists page: a folder opened and a play list chosen.
    trees->SetActivePagePtr(trees->FindPageByKXIndex(1));
    // The active tree has to be asked for again after the switch; artistTree still points to the
    // page that was left.
    TKXTreeView* playLists = trees->ActiveTree();
    TKXTreeNode* rock = ChildTitled(playLists->Tree().Nodes().Root(), "Рок");
    ASSERT_TRUE(rock);
    playLists->expand(playLists->IndexOfNode(rock));
    playLists->expand(playLists->IndexOfNode(ChildTitled(playLists->Tree().Nodes().Root(), "Дорога")));
    TKXTreeNode* best = ChildTitled(rock, "Лучшее");
    ASSERT_TRUE(best);
    // Folders and play lists are both nodes of this page; the type shows that the leaf stands for
    // a list and not for another folder.
    EXPECT_EQ(best->Data.NodeType, kxtnPlayList);
    playLists->setCurrentIndex(playLists->IndexOfNode(best));
    ASSERT_TRUE(WaitForFill(*list));
    // 25 is the count given for "Рок\Лучшее" above, and none of the other lists has that size.
    EXPECT_EQ(list->Items().size(), 25u);
    SaveScreenshot(pane, "ListTree");
    // Puts the shared mode back for later tests, and the check below shows that a control which
    // already exists follows the change.
    TKXListTree::SetListTreesShrinkMode(smChevron);
    EXPECT_EQ(trees->PageControlShrinkMode(), smChevron);
}

} // namespace
