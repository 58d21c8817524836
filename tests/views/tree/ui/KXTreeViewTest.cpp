// The tree view: its selection fills the linked list (kind, title, image, each record once),
// refilling from the focused node after a page switch, find by record and by title path,
// nodes and view in step both ways, the clipboard, images and cover rows.
#include "views/tree/ui/KXTreeView.h"

#include "views/tree/ui/KXTreeDelegate.h"
#include "views/tree/ui/KXTreeSelection.h"

#include "../../list/ListTestSupport.h"
#include "../TreeTestSupport.h"
#include "ScriptedQuestions.h"

#include "browse/KXFilters.h"
#include "catalogue/KXDBIDLists.h"
#include "util/KXError.h"
#include "views/document/KXCoverCashe.h"
#include "views/models/KXTreeModel.h"

#include <gtest/gtest.h>

namespace {

// The fixture binds one document, one list and one view. Members are destroyed in reverse order,
// so the view goes first, then the list, then the document that both were given as a raw pointer.
// Keep that order when adding members.
class KXTreeViewTest : public ::testing::Test
{
protected:
    TTreeTestDocument Doc;
    TKXList List{Doc.Document.get()};
    std::unique_ptr<TKXTreeView> View = std::make_unique<TKXTreeView>(Doc.Document.get(), nullptr);

    // The page is chosen first, then filled with records, and the list is linked last. A test that
    // switches pages later repeats only the first two steps, since the link to the list stays.
    void Show(int pageIndex)
    {
        View->Tree().KXReindex(pageIndex);
        View->SetItems(Doc.Items, false);
        View->SetKXList(&List);
    }
    int ArtistPage() { return Doc.AddPage({Level(fkxArtist), Level(fkxAlbum), Level(fkxDate)}); }
    // Looks the node up anew on each call, so it also works after a rebuild, when node pointers
    // taken earlier no longer hold.
    TKXTreeNode* Top(const QString& title) { return ChildTitled(View->Tree().Nodes().Root(), title); }
    // Goes through the view's selection model, as a user's click would, and replaces the old
    // selection by default. Pass Select to add a node to it instead.
    void Select(TKXTreeNode* node, QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect)
    {
        View->selectionModel()->select(View->IndexOfNode(node), how | QItemSelectionModel::Rows);
    }
    // Waits for the fill to end before reading, or a test could see the previous records. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    TDBFieldIDList Filled()
    {
        EXPECT_TRUE(WaitForFill(List));
        return List.Items();
    }
};

TEST_F(KXTreeViewTest, SelectingANodeFillsTheListWithItsRecords)
{
    Show(ArtistPage());
    TKXTreeNode* kino = Top("Кино");
    Select(kino);
    EXPECT_EQ(Filled().size(), 4u);
    EXPECT_EQ(List.ItemType(), uint8_t(fkxArtist));
    EXPECT_EQ(List.Title(), "Кино");
    EXPECT_EQ(List.ImageIndex(), kino->Data.ImgIdx);
    EXPECT_EQ(List.ListFillFromTree(), View.get());
    EXPECT_TRUE(kino->Selected());

    // Two overlapping nodes: each record once, under the multiple-selection title.
    Select(kino->Child(0), QItemSelectionModel::Select);
    // The album lies under the artist already selected, so its records are among the same 4 and
    // the total doesn't grow.
    EXPECT_EQ(Filled().size(), 4u);
    EXPECT_EQ(List.ItemType(), 'P');
    EXPECT_EQ(List.Title(), MultiSelectionTitle);
    EXPECT_EQ(List.ImageIndex(), MultiSelectionImage);

    // No node: no records, kind 'M'.
    View->selectionModel()->clearSelection();
    EXPECT_TRUE(Filled().empty());
    EXPECT_EQ(List.ItemType(), 'M');
    EXPECT_EQ(List.Title(), "Множественное выделение");
    EXPECT_EQ(List.ImageIndex(), 37);
}

TEST_F(KXTreeViewTest, ListSelectorModeSelectsTheRecordsInTheList)
{
    Show(ArtistPage());
    // The list starts with every record and must finish loading before the selection, which in
    // this mode marks records already in it.
    List.SetItems(Doc.Items, kxlkAll, nullptr, "Все");
    ASSERT_TRUE(WaitForFill(List));
    View->ListSelectorMode = true;
    int before = 0;
    View->OnBeforeFillList = [&before](TKXTreeView*) { ++before; };
    Select(Top("ДДТ"));
    EXPECT_EQ(before, 1);
    // The unchanged size shows that the list was not refilled with the node's records. Only its
    // selection follows the tree.
    EXPECT_EQ(List.Items().size(), Doc.Items.size());
    EXPECT_EQ(List.SelectedItems(), Top("ДДТ")->Data.Item);
}

TEST_F(KXTreeViewTest, FocusingTheFocusedNodeAgainAfterAPageSwitchRefills)
{
    Show(ArtistPage());
    TKXTreeNode* ddt = Top("ДДТ");
    View->setCurrentIndex(View->IndexOfNode(ddt));
    EXPECT_EQ(View->Tree().Nodes().FocusedNode(), ddt);
    ASSERT_EQ(Filled(), ddt->Data.Item);
    // Empties the list, so that records found in it later can only come from a new fill.
    List.SetItems({}, kxlkNewTab, nullptr, "Другой список");
    ASSERT_TRUE(WaitForFill(List));
    View->FocusChanging(ddt, ddt); // not asked for: nothing happens
    EXPECT_TRUE(Filled().empty());
    // Focus moving from a node to itself is normally ignored. This flag makes the next such call
    // fill the list again.
    View->HandleNextFocusChanging = true;
    View->FocusChanging(ddt, ddt);
    EXPECT_EQ(Filled(), ddt->Data.Item);
    EXPECT_EQ(View->PreversusSelectedPath(), "ДДТ\\");
}

TEST_F(KXTreeViewTest, AListOfAnotherDocumentIsRefused)
{
    Show(ArtistPage());
    QTemporaryDir dir;
    auto other = NewListDocument(dir);
    TKXList stranger(other.get());
    View->SetKXList(&stranger);
    // Called directly, the mismatch reaches the caller as an exception. Through the selection
    // below, the same refusal becomes a question to the user.
    EXPECT_THROW(View->DoChange(Top("Кино")), EKXError);
    // Selecting in the view tells the user instead, and the stranger stays as it was.
    TScriptedQuestions questions;
    // The answer has to be ready before the selection, because the question comes up while Select
    // is still running.
    questions.Answer(mrOk);
    Select(Top("Кино"));
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0], "TBaseKXTree.DoChange: Несовпадение DataSet привязанного списка и дерева");
    EXPECT_TRUE(stranger.Items().empty());
}

TEST_F(KXTreeViewTest, FindItemSelectsTheRecordsNodeAndFillsTheList)
{
    TKXFilter* filter = Doc.Document->FilterList()->Add("Без ДДТ");
    filter->AddFrame(fkxArtist, "ДДТ", 0, 0, 0, 0, fmoEquals, false, true);
    Show(Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)}, 0, "Без ДДТ"));
    TDBFieldID acdc = nullptr, ddt = nullptr;
    for (TDBFieldID id : Doc.Items) {
        // The conditional picks the variable to assign. A record of any other artist is assigned
        // to itself, which changes nothing, and with several matches the last one wins.
        const QString artist = Doc.DB().FieldAsString(fkxArtist, id, true);
        (artist == "AC\\DC" ? acdc : artist == "ДДТ" ? ddt : id) = id;
    }
    // Gives the failed search below an existing selection that it must leave alone.
    Select(Top("Кино"));
    ASSERT_TRUE(WaitForFill(List));
    EXPECT_FALSE(View->FindItem(ddt)); // the page filter leaves it out: the selection stays
    EXPECT_TRUE(Top("Кино")->Selected());

    ASSERT_TRUE(View->FindItem(acdc));
    const TKXTreeNode* album = View->Tree().Nodes().FocusedNode();
    ASSERT_TRUE(album);
    // The artist's own title contains the path separator, so this path has three backslashes but
    // only two levels.
    EXPECT_EQ(TreeNodePath(album), "AC\\DC\\Back in Black\\");
    EXPECT_EQ(View->Tree().Nodes().SelectedCount(), 1);
    EXPECT_TRUE(View->selectionModel()->isSelected(View->IndexOfNode(album)));
    EXPECT_TRUE(View->isExpanded(View->IndexOfNode(album->Parent())));
    EXPECT_EQ(Filled(), TDBFieldIDList{acdc});
    EXPECT_EQ(List.GetFocusedID(), acdc);
    EXPECT_EQ(List.Title(), "Back in Black");
}

TEST_F(KXTreeViewTest, PathFindFillsOnlyWhenAskedAndRestoresTheInternalFlag)
{
    Show(ArtistPage());
    EXPECT_FALSE(View->FindAndSelectKXTPathInTree("Нет такого\\Кино", true, true));
    // The first title is found and the second is not, yet the call succeeds and focuses the
    // deepest node it reached. With the last argument false, the list stays empty.
    EXPECT_TRUE(View->FindAndSelectKXTPathInTree("Кино\\Нет такого", true, false));
    EXPECT_TRUE(Filled().empty());
    EXPECT_EQ(View->Tree().Nodes().FocusedNode(), Top("Кино"));
    EXPECT_FALSE(View->Tree().IsInternalChange);
    // Splitting the path at each backslash would look for an artist "AC" and fail. The search has
    // to match "AC\DC" as one title.
    EXPECT_TRUE(View->FindAndSelectKXTPathInTree("AC\\DC\\Back in Black", false, true));
    EXPECT_EQ(Filled().size(), 1u);
    EXPECT_EQ(List.Title(), "Back in Black");
}

TEST_F(KXTreeViewTest, ExpandingARowBuildsItAndRestoredStatesShowInTheView)
{
    Show(ArtistPage());
    TKXTreeNode* kino = Top("Кино");
    TKXTreeNode* album = kino->Child(0);
    // The album node exists before its parent is expanded, but its own children are built only by
    // that expansion.
    ASSERT_FALSE(album->HasChildren());
    View->expand(View->IndexOfNode(kino));
    EXPECT_TRUE(kino->Expanded());
    EXPECT_TRUE(album->HasChildren());
    // Selects in the node tree rather than in the view, to check that the change reaches the
    // selection model.
    View->Tree().Nodes().SetSelected(album, true);
    EXPECT_TRUE(View->selectionModel()->isSelected(View->IndexOfNode(album)));
    // The title is copied because the rebuild frees the node, and the new one is then found by
    // this text.
    const QString albumTitle = album->Data.Title;
    // A rebuild keeps the expanded and selected nodes, in the view too (the old nodes go).
    View->Tree().RebuildTree();
    TKXTreeNode* again = ChildTitled(Top("Кино"), albumTitle);
    ASSERT_TRUE(again);
    EXPECT_TRUE(View->isExpanded(View->IndexOfNode(Top("Кино"))));
    EXPECT_TRUE(View->selectionModel()->isSelected(View->IndexOfNode(again)));
}

TEST_F(KXTreeViewTest, CopyPutsTheSelectedRecordsOnTheClipboards)
{
    Show(ArtistPage());
    EXPECT_FALSE(View->cbCanCopy());
    Select(Top("Кино"));
    EXPECT_TRUE(View->cbCanCopy());
    View->cbCopy();
    EXPECT_EQ(Doc.DB().ClipBrd()->List, Top("Кино")->Data.Item);
    // One file for each of the artist's 4 records.
    EXPECT_EQ(SharedDropFileSource().Files.size(), 4);
    EXPECT_FALSE(View->cbCanPaste()); // no play list is selected
    EXPECT_EQ(View->GetFocusedID(), nullptr);
    // Counts nodes, not records: one artist is selected, though it holds 4 records.
    EXPECT_EQ(View->GetSelCount(), 1);
    EXPECT_EQ(View->GetItemsCount(), 4);
}

TEST_F(KXTreeViewTest, ImagesFollowTheLevelAndPageFlags)
{
    TKXTreeLevels levels{Level(fkxArtist), Level(fkxAlbum)};
    // Only the album level loses its images, so the artist above it must still show its own.
    levels[1].ViewFlags = lvfNoImage;
    Show(Doc.AddPage(levels));
    TKXTreeNode* kino = Top("Кино");
    EXPECT_EQ(View->Model().data(View->IndexOfNode(kino), TKXTreeModel::ImageIndexRole).toInt(), kino->Data.ImgIdx);
    EXPECT_EQ(View->NodeImageIndex(*kino->Child(0)), -1);
    // Here the flag is on the page and the level has none, yet every top node must report -1.
    const int plain = Doc.AddPage({Level(fkxArtist)}, TKXTreeView::pvfNoImages);
    View->Tree().KXReindex(plain);
    View->SetItems(Doc.Items, false);
    for (int row = 0; row < View->Tree().Nodes().TopCount(); ++row)
        EXPECT_EQ(View->NodeImageIndex(*View->Tree().Nodes().Root()->Child(row)), -1);
}

TEST_F(KXTreeViewTest, CoverRowsAreTallAndWideEnoughForTheirTexts)
{
    TKXTreeLevels levels{Level(fkxAlbum)};
    levels[0].ViewFlags = lvfCoverRow;
    Show(Doc.AddPage(levels));
    TKXTreeNode* album = Top("Группа крови");
    ASSERT_TRUE(album);
    // The level's flag has to reach the node's own data. Without it the size checks below would
    // measure an ordinary row.
    ASSERT_TRUE(album->Data.LevelViewFlags & lvfCoverRow);
    auto* delegate = static_cast<TKXTreeDelegate*>(View->itemDelegate());
    QStyleOptionViewItem option;
    // The size hint must use the same font as the text measured below, or the two widths could not
    // be compared.
    option.font = View->font();
    const QSize size = delegate->sizeHint(option, View->IndexOfNode(album));
    EXPECT_EQ(size.height(), View->CoverRowHeight());
    // The row must be wider than the cover with its shadow plus the record count line, which reads
    // 2 for this album.
    EXPECT_GT(size.width(), View->CoverCashe()->WidthWShadow()
                                + QFontMetrics(View->font()).horizontalAdvance("Композиций - 2"));
    EXPECT_FALSE(delegate->GreyedImage(*album)); // only disc drives go grey
    EXPECT_FALSE(View->Model().data(View->IndexOfNode(album), Qt::ToolTipRole).isValid());
}

} // namespace
