// The tree of tree pages: its pages follow the document's tree pages (shown, hidden, deleted,
// reset, the owner's choice of the play-lists page), each page keeps its tree and state while
// another is shown, catalogue changes rebuild the shown page and empty the others, a record
// is found on its page, and the letter filter bar survives a rebuild in the background.
#include "views/tree/ui/KXListTree.h"

#include "views/tree/ui/KXTreeSelection.h"

#include "views/models/KXTreeModel.h"

#include "../../list/ListTestSupport.h"
#include "../TreeTestSupport.h"

#include "catalogue/KXNotifications.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QToolBar>
#include <QtTest/QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

class ListTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Artists = Doc.AddPage({Level(fkxArtist), Level(fkxAlbum)});
        Years = Doc.AddPage({Level(fkxDate), Level(fkxArtist)});
        // AddPage() gives its pages the same name, so this one is renamed to tell the two apart in
        // the captions.
        Doc.Pages().GetItem(Years)->Name = "Годы";
        Doc.Pages().SetVisibleList({Artists, 0, 1, Years});
        Trees = std::make_unique<TKXListTree>();
        Trees->resize(300, 500);
        Trees->SetKXList(&List);
        Trees->SetDataSet(Doc.Document.get());
        Trees->SetItems(Doc.Items);
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Trees->PageCount(); ++i)
            captions << Trees->PageName(i);
        return captions;
    }
    // Turns a page's number in the document into its place among the tabs, which differ: with the
    // order set in SetUp(), page 0 sits on tab 1. The page must be shown for this to work.
    TKXTreeView* TreeOfPage(int kxIndex) const
    {
        return Trees->PageTree(Trees->IndexOfPage(Trees->FindPageByKXIndex(kxIndex)));
    }
    static TKXTreeNode* Top(TKXTreeView* tree, const QString& title)
    {
        return ChildTitled(tree->Tree().Nodes().Root(), title);
    }
    // Goes through the view's selection model, so the view reacts as it does when a user picks a
    // node.
    static void Select(TKXTreeView* tree, TKXTreeNode* node)
    {
        tree->selectionModel()->setCurrentIndex(tree->IndexOfNode(node), QItemSelectionModel::ClearAndSelect);
    }
    // A worker hands its nodes over through this thread's queue, so the loop has to run events;
    // merely sleeping would never see the build end. After ten seconds it gives up and returns
    // false. The last call takes in what is still queued when the build is over.
    static bool WaitForBuild(TKXTreeView* tree)
    {
        QDeadlineTimer deadline(10000);
        while (tree->Tree().BuildRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return !tree->Tree().BuildRunning();
    }

    // The order of these members matters: List is constructed from Doc's document, and Trees,
    // which points to both, comes last so that it is destroyed first.
    TTreeTestDocument Doc;
    TKXList List{Doc.Document.get()};
    int Artists = -1, Years = -1;
    std::unique_ptr<TKXListTree> Trees;
};

TEST_F(ListTreeTest, PagesFollowTheVisibleTreePagesAndTheOwnersChoiceOfPlayLists)
{
    EXPECT_EQ(Captions(), (QStringList{"Исполнители", "Дерево каталогов", "Списки воспроизведения", "Годы"}));
    EXPECT_EQ(Trees->ActivePageIndex(), 0);
    EXPECT_GT(Trees->ActiveTree()->Tree().Nodes().TopCount(), 0) << "the shown page is built";
    EXPECT_EQ(TreeOfPage(0)->Tree().Nodes().TopCount(), 0) << "the others when they are shown";
    EXPECT_TRUE(Trees->PageButton(1)->toolTip().endsWith("Отображает реальное расположение файлов."));

    Trees->SetShowPlayLists(false);
    EXPECT_EQ(Captions(), (QStringList{"Исполнители", "Дерево каталогов", "Годы"}));
    // A reset of the pages keeps the choice; showing all pages too.
    TKXTreePagesList copy;
    copy.Assign(Doc.Pages());
    // Assigning an equal copy changes no page but counts as a reset of the whole list, so the
    // control has to make its tabs again.
    Doc.Pages().Assign(copy);
    EXPECT_EQ(Captions(), (QStringList{"Исполнители", "Дерево каталогов", "Годы"}));
    Trees->SetShowAllPages(true);
    // With all pages shown the tabs follow the document's own order, not the visible list, and
    // "Фильтры" appears though it was never in that list. The play lists stay out because the
    // owner turned them off.
    EXPECT_EQ(Captions(), (QStringList{"Дерево каталогов", "Фильтры", "Исполнители", "Годы"}));

    // Hiding the shown page removes it; the page that takes its place keeps its tree.
    Trees->SetShowAllPages(false);
    // The folders page is visited once so that its tree is built, then the artists page is shown
    // again to be the one that gets hidden.
    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(0));
    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Artists));
    TKXTreeView* folders = TreeOfPage(0);
    const int folderNodes = folders->Tree().Nodes().TopCount();
    ASSERT_GT(folderNodes, 0);
    Doc.Pages().RemoveFromVisible(Artists);
    EXPECT_EQ(Captions(), (QStringList{"Дерево каталогов", "Годы"}));
    EXPECT_EQ(Trees->ActiveTree(), folders);
    // An unchanged count after the page became the shown one means that its nodes were neither
    // dropped nor lost in the renumbering of the tabs.
    EXPECT_EQ(folders->Tree().Nodes().TopCount(), folderNodes);
    Doc.Pages().AddToVisible(Artists);
    // A page made visible again goes to the end, not back to its old place.
    EXPECT_EQ(Captions(), (QStringList{"Дерево каталогов", "Годы", "Исполнители"}));
}

TEST_F(ListTreeTest, DeletingAPageBeforeTheShownOneKeepsItShownWithItsStateRenumbered)
{
    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Years));
    TKXTreeView* years = Trees->ActiveTree();
    years->Tree().ExpandNode(Top(years, "1988"));
    ASSERT_GE(Trees->SelStateList().IndexOf(Years), 0);

    // The artists page stands before the years page in the document, so the years page moves down
    // by one. The fixture's Years keeps the old number, hence Years - 1 from here on.
    Doc.Pages().Delete(Artists);
    EXPECT_EQ(Trees->ActiveTree(), years);
    EXPECT_EQ(years->Tree().KXPageIndex(), Years - 1);
    EXPECT_EQ(Trees->PageName(Trees->ActivePageIndex()), "Годы");
    TTreeSelectionStatesList& states = Trees->SelStateList();
    // Nothing may remain under the old number, or a page that later gets it would take over the
    // state of the years.
    EXPECT_LT(states.IndexOf(Years), 0);
    const int stored = states.IndexOf(Years - 1);
    ASSERT_GE(stored, 0);
    EXPECT_EQ(states.GetItems(stored).SelSatte->StorageList().GetItems(0).Path, "1988")
        << "the years' state, not the deleted artists' one";

    // The states go into the catalogue file and come back onto a new control's trees.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ASSERT_TRUE(states.SaveToStream(stream));
    stream.seek(0);
    TKXListTree again;
    again.SetDataSet(Doc.Document.get());
    again.SetItems(Doc.Items);
    ASSERT_TRUE(again.SelStateList().LoadFromStream(stream));
    // The control already has its pages and records and the states have been read; this call takes
    // them from the list to the trees. The expanded node is looked at once the page is shown.
    again.RestoreSelStates();
    again.SetActivePagePtr(again.FindPageByKXIndex(Years - 1));
    EXPECT_TRUE(Top(again.ActiveTree(), "1988")->Expanded());
}

TEST_F(ListTreeTest, SwitchingPagesKeepsEachTreeAndRefillsTheListFromTheSameNode)
{
    TKXTreeView* artists = Trees->ActiveTree();
    TKXTreeNode* kino = Top(artists, "Кино");
    Select(artists, kino);
    ASSERT_TRUE(WaitForFill(List));
    EXPECT_EQ(List.Title(), "Кино");

    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Years));
    // Leaving the page notes the chosen node as its titles, each followed by a backslash.
    EXPECT_EQ(artists->PreversusSelectedPath(), "Кино\\");
    TKXTreeView* years = Trees->ActiveTree();
    Select(years, Top(years, "1992"));
    ASSERT_TRUE(WaitForFill(List));
    EXPECT_EQ(List.Title(), "1992");

    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Artists));
    // Comparing the pointers is what proves it: a rebuild would have made a new node with the same
    // title.
    EXPECT_EQ(Top(artists, "Кино"), kino) << "not rebuilt";
    EXPECT_TRUE(kino->Selected());
    // Clicking the focused node of the page shown again fills the list from it once more.
    artists->FocusChanging(kino, kino);
    ASSERT_TRUE(WaitForFill(List));
    EXPECT_EQ(List.Title(), "Кино");
    // Four of the sample tracks are by "Кино", two on each of its two albums.
    EXPECT_EQ(List.Items().size(), 4u);
}

TEST_F(ListTreeTest, CatalogueChangesRebuildTheShownPageAndEmptyTheOthers)
{
    // Showing the years page once builds its tree. Without that its count would be 0 from the
    // start and the check for emptying would prove nothing.
    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Years));
    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Artists));
    TKXTreeView* artists = Trees->ActiveTree();
    TKXTreeView* years = TreeOfPage(Years);
    ASSERT_GT(years->Tree().Nodes().TopCount(), 0);
    // The id is taken now because the node goes with the rebuild. "ДДТ" has a single record, so
    // renaming that one makes the title disappear.
    const TDBFieldID ddt = Top(artists, "ДДТ")->Data.Item.front();

    Doc.DB().ChangeFieldValue(fkxArtist, ddt, "Алиса");
    // Checked before any event is processed: the page in the background is emptied within the
    // change itself, while the shown one is rebuilt by a worker and has to be waited for.
    EXPECT_EQ(years->Tree().Nodes().TopCount(), 0);
    ASSERT_TRUE(WaitForBuild(artists));
    EXPECT_NE(Top(artists, "Алиса"), nullptr);
    EXPECT_EQ(Top(artists, "ДДТ"), nullptr);

    Doc.DB().Del(ddt);
    ASSERT_TRUE(WaitForBuild(artists));
    // Doc.Items is not updated by the deletion and still counts the seven sample tracks, while the
    // control's own list is down to six.
    EXPECT_EQ(Trees->Items().size(), Doc.Items.size() - 1);
    EXPECT_EQ(Top(artists, "Алиса"), nullptr);

    // A record is found on the page asked for, which is then shown.
    const TDBFieldID year1980 = Top(TreeOfPage(Artists), "AC\\DC")->Data.Item.front();
    // The years tree was emptied by the changes above, so finding the record there also needs its
    // nodes built again.
    EXPECT_TRUE(Trees->FindItem(year1980, Years));
    EXPECT_EQ(Trees->ActiveTree(), years);
    EXPECT_EQ(years->GetFocusedID(), year1980);
    EXPECT_FALSE(Trees->FindItem(year1980, 2)) << "a page that is not shown";
}

TEST_F(ListTreeTest, TheLetterFilterStaysChosenWhenItsTreeIsRebuiltInTheBackground)
{
    QToolBar bar;
    Trees->SetFilterBar(&bar);
    QStringList letters;
    for (QAction* button : bar.actions())
        letters << button->text();
    // One button for each first letter among the titles: the Latin A comes from "AC\DC", the
    // Cyrillic one from "Аквариум". The last button shows everything and is the one checked at
    // first.
    EXPECT_EQ(letters, (QStringList{"A", "А", "Д", "К", "Все"}));
    EXPECT_TRUE(bar.actions().last()->isChecked());

    TKXTreeView* artists = Trees->ActiveTree();
    // The model hides the nodes itself; it stays a sound model through every change below.
    QAbstractItemModelTester tester(&artists->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAction* k = bar.actions()[3];
    k->trigger();
    // Asks the tree again at each call, because a rebuild replaces the nodes. The row counts
    // hidden nodes too, so it is a row of the tree and not of the model.
    const auto shown = [&] {
        QStringList titles;
        const TKXTreeNode* root = artists->Tree().Nodes().Root();
        for (int row = 0; row < root->ChildCount(); ++row)
            if (!artists->TopLevelHidden(row))
                titles << root->Child(row)->Data.Title;
        return titles;
    };
    EXPECT_EQ(shown(), QStringList{"Кино"});
    EXPECT_EQ(artists->Model().rowCount(), 1);
    // Children built below a shown node are rows; below a hidden one they wait for it.
    artists->expand(artists->IndexOfNode(Top(artists, "Кино")));
    // The two rows are the albums of "Кино".
    EXPECT_EQ(artists->Model().rowCount(artists->IndexOfNode(Top(artists, "Кино"))), 2);
    // Expanded in the tree itself, since a hidden node has no index through which the view could
    // do it.
    artists->Tree().ExpandNode(Top(artists, "Аквариум"));
    EXPECT_FALSE(artists->IndexOfNode(Top(artists, "Аквариум")).isValid());

    // The only record of "ДДТ" moves to a name with К. That letter now covers two titles and Д
    // none, so the bar shrinks from five buttons to four and К slides from position 3 to 2.
    Doc.DB().ChangeFieldValue(fkxArtist, Top(artists, "ДДТ")->Data.Item.front(), "Калинов мост");
    ASSERT_TRUE(WaitForBuild(artists));
    EXPECT_EQ(shown(), (QStringList{"Калинов мост", "Кино"}));
    ASSERT_EQ(bar.actions().size(), 4) << "Д went with ДДТ";
    EXPECT_TRUE(bar.actions()[2]->isChecked());
    EXPECT_EQ(bar.actions()[2]->text(), "К");

    bar.actions().last()->trigger();
    EXPECT_EQ(shown().size(), 4);
    // This node was opened while hidden, and the tree has been rebuilt since. Its one album shows
    // up as a row as soon as the filter lets the node through.
    EXPECT_EQ(artists->Model().rowCount(artists->IndexOfNode(Top(artists, "Аквариум"))), 1);
    // Another page brings its own letters.
    Trees->SetActivePagePtr(Trees->FindPageByKXIndex(Years));
    // The titles on this page are years, and those of the sample tracks begin with 1.
    EXPECT_EQ(bar.actions().first()->text(), "1");
}

} // namespace
