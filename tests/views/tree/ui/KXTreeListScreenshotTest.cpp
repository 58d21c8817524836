// The trees of two tree pages beside the catalogue list, as the main window embeds them:
// artists with their albums as cover rows, and the folders page; a selected artist fills the
// list. Also how the splitter hands page switches to its trees.
#include "views/tree/ui/KXTreeListSplitter.h"

#include "views/tree/ui/KXTreeView.h"
#include "views/tree/ui/ListVTree.h"

#include "TreeScreenshotSupport.h"

#include "browse/KXTreePages.h"

#include <gtest/gtest.h>

namespace {

TEST(TreeListScreenshotTest, ArtistsAndFoldersBesideTheList)
{
    QTemporaryDir dir;
    auto document = CollectionOfThreeHundredSongs(dir);
    TKXTreePagePropertys artists;
    artists.Name = "Исполнители";
    artists.ImageIndex = 0;
    artists.Levels = {MakeTreeLevel(fkxArtist, 0, true, false, fkxNull, 1, 0, lvfSeparator),
                      MakeTreeLevel(fkxAlbum, 0, true, false, fkxNull, 1, 1, lvfCoverRow)};
    const int artistPage = document->TreePagesList().Add(artists);
    document->TreePagesList().GetItem(0)->ImageIndex = 3;

    auto images = TreeIcons();
    TKXList* list = new TKXList(document.get());
    TKXTreeListSplitter pane(*document, list, nullptr);
    pane.SetImages(images.get());
    TKXTreeView* tree = pane.AddTreePage(artistPage, document->DataBase().AllItem(), false);
    TKXTreeView* folders = pane.AddTreePage(0, document->DataBase().AllItem(), false);
    EXPECT_EQ(pane.Trees().ActivePageIndex(), 0);
    EXPECT_EQ(pane.ActiveTree(), tree);
    EXPECT_EQ(pane.Trees().ActivePageName(), "Исполнители");

    // Switching pages asks the shown tree to refill from its focused node when clicked again.
    pane.Trees().SetActivePage(1);
    EXPECT_TRUE(folders->HandleNextFocusChanging);
    pane.Trees().SetActivePage(0);

    TKXTreeNode* kino = ChildTitled(tree->Tree().Nodes().Root(), "Кино");
    ASSERT_TRUE(kino);
    tree->expand(tree->IndexOfNode(kino));
    tree->selectionModel()->select(tree->IndexOfNode(kino), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->setCurrentIndex(tree->IndexOfNode(kino));
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->Items().size(), 30u);
    EXPECT_EQ(list->Title(), "Кино");

    pane.resize(1400, 720);
    pane.setSizes({430, 970});
    SaveScreenshot(pane, "CatalogueTreeBesideList");

    pane.Trees().SetActivePage(1);
    TKXTreeNode* drives = folders->Tree().Nodes().Root()->Child(0);
    folders->expand(folders->IndexOfNode(drives));
    folders->expand(folders->IndexOfNode(drives->Child(0)));
    SaveScreenshot(pane, "CatalogueFoldersTreeBesideList");
}

} // namespace
