// The page control of trees: switching pages and its events, deleting pages (the active one
// too), buttons that keep opening their own page, menu mode, and opening a page by holding
// dragged files over its button.
#include "views/tree/ui/ListVTree.h"

#include "views/list/FixVirtualStringTree.h"
#include "views/tree/ui/PageSwitcherFlow.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ListVTreeTest : public ::testing::Test
{
protected:
    QStringList Events; // outlives the panel, which tells of its pages as it goes
    TListVTree Panel;

    void SetUp() override
    {
        Panel.OnSetActivePage = [this](TListVTree*, const TListVTreePage& page) {
            Events << QStringLiteral("set %1").arg(page.Tag);
        };
        Panel.OnPageChange = [this](TListVTree*) { Events << QStringLiteral("change %1").arg(Panel.ActivePageIndex()); };
        Panel.OnPageDestroy = [this](TListVTree*, const TListVTreePage& page) {
            Events << QStringLiteral("destroy %1").arg(page.Tag);
        };
        for (int tag : {10, 11, 12})
            Panel.AddPage(tag, -1, QStringLiteral("Страница %1").arg(tag), nullptr);
    }
};

TEST_F(ListVTreeTest, SwitchingPagesShowsOneTreeAndTellsTheOwner)
{
    EXPECT_EQ(Panel.ActivePageIndex(), -1);
    EXPECT_EQ(Panel.ActivePage(), nullptr);
    Panel.SetActivePage(0); // from no page: no OnSetActivePage
    EXPECT_EQ(Events, QStringList{"change 0"});
    Panel.SetActivePage(2);
    EXPECT_EQ(Events, (QStringList{"change 0", "set 12", "change 2"}));
    EXPECT_EQ(Panel.ActivePageName(), "Страница 12");
    EXPECT_FALSE(Panel.GetPage(0)->Tree->isVisibleTo(&Panel));
    EXPECT_TRUE(Panel.GetPage(2)->Tree->isVisibleTo(&Panel));
    EXPECT_TRUE(Panel.PageButton(2)->isChecked());
    // The active page again only checks its button; bad indexes do nothing.
    Events.clear();
    Panel.PageButton(2)->setChecked(false);
    Panel.SetActivePage(2);
    EXPECT_TRUE(Panel.PageButton(2)->isChecked());
    Panel.SetActivePage(3);
    Panel.SetActivePage(-1);
    EXPECT_TRUE(Events.isEmpty());
    EXPECT_EQ(Panel.ActivePageIndex(), 2);
}

TEST_F(ListVTreeTest, PagesAreFoundByRecordDataAndRange)
{
    int owner = 0;
    TListVTreePage& page = Panel.AddPage(13, 5, "Папки", &owner);
    EXPECT_EQ(Panel.IndexOfPage(&page), 3);
    EXPECT_EQ(Panel.IndexOfData(&owner), 3);
    EXPECT_EQ(Panel.IndexOfData(&Events), -1);
    EXPECT_EQ(Panel.GetPage(4), nullptr);
    EXPECT_EQ(Panel.ImageIndex(3), 5);
    EXPECT_EQ(Panel.ImageIndex(9), -1);
    Panel.SetImageIndex(9, 1); // ignored
    EXPECT_EQ(Panel.Captions(9), QString());
    // The newest button comes first on the switcher.
    EXPECT_EQ(Panel.PageControl()->actions().front(), Panel.PageButton(3));
}

TEST_F(ListVTreeTest, ButtonsKeepOpeningTheirPageAfterADelete)
{
    Panel.SetActivePage(0);
    Panel.Delete(1);
    ASSERT_EQ(Panel.PageCount(), 2);
    Panel.PageButton(1)->trigger(); // the former page 2
    EXPECT_EQ(Panel.ActivePageIndex(), 1);
    EXPECT_EQ(Panel.ActivePage()->Tag, 12);
    // A page before the active one goes: the index follows it.
    Panel.Delete(0);
    EXPECT_EQ(Panel.ActivePageIndex(), 0);
    EXPECT_EQ(Panel.ActivePage()->Tag, 12);
}

TEST_F(ListVTreeTest, DeletingTheActivePageLeavesAValidOneOrNone)
{
    Panel.SetActivePage(2);
    Panel.Delete(2); // the last one: the page before takes over
    EXPECT_EQ(Panel.ActivePageIndex(), 1);
    EXPECT_TRUE(Panel.ActivePage()->Tree->isVisibleTo(&Panel));
    Panel.SetActivePage(0);
    Panel.Delete(0); // the next page moves into its place
    EXPECT_EQ(Panel.ActivePageIndex(), 0);
    EXPECT_EQ(Panel.ActivePage()->Tag, 11);
    Panel.Delete(0);
    EXPECT_EQ(Panel.ActivePageIndex(), -1);
    EXPECT_EQ(Panel.ActivePage(), nullptr);
    Panel.Delete(0); // nothing left to delete
    EXPECT_EQ(Panel.PageCount(), 0);
}

TEST_F(ListVTreeTest, ClearFreesThePagesLastFirst)
{
    Panel.SetActivePage(1);
    Events.clear();
    Panel.Clear();
    EXPECT_EQ(Events, (QStringList{"destroy 12", "destroy 11", "destroy 10"}));
    EXPECT_EQ(Panel.PageCount(), 0);
    EXPECT_EQ(Panel.ActivePageIndex(), -1);
    EXPECT_TRUE(Panel.PageControl()->actions().isEmpty());
}

TEST_F(ListVTreeTest, ClearPagesEmptiesEveryPageAndKeepsThem)
{
    Panel.OnBeginClear = [this](TListVTree*) { Events << "begin"; };
    Panel.OnPageClear = [this](TListVTree*, const TListVTreePage& page) {
        Events << QStringLiteral("clear %1").arg(page.Tag);
    };
    Panel.ClearPages();
    EXPECT_EQ(Events, (QStringList{"begin", "clear 10", "clear 11", "clear 12"}));
    EXPECT_EQ(Panel.PageCount(), 3);
}

TEST_F(ListVTreeTest, MenuModeListsThePagesInOrder)
{
    Panel.show();
    Panel.SetPageSwitherMenu(true);
    EXPECT_TRUE(Panel.PageMenuControl()->isVisible());
    EXPECT_FALSE(Panel.PageControl()->isVisible());
    Panel.SetActivePage(1);
    EXPECT_EQ(Panel.PageMenuControl()->text(), "Страница 11");
    Q_EMIT Panel.PageMenu()->aboutToShow();
    const QList<QAction*> entries = Panel.PageMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), "Страница 10");
    EXPECT_TRUE(entries[1]->isChecked());
    entries[2]->trigger();
    EXPECT_EQ(Panel.ActivePageIndex(), 2);
    Panel.SetPageControlVisible(false);
    EXPECT_FALSE(Panel.PageMenuControl()->isVisible());
}

TEST_F(ListVTreeTest, FilesHeldOverAButtonForASecondOpenItsPage)
{
    Panel.SetActivePage(0);
    Panel.DragRestsOn(Panel.PageButton(2));
    QTest::qWait(600);
    // Moving on to another button before the second is over restarts the wait.
    Panel.DragRestsOn(Panel.PageButton(1));
    QTest::qWait(600);
    EXPECT_EQ(Panel.ActivePageIndex(), 0);
    QTest::qWait(600);
    EXPECT_EQ(Panel.ActivePageIndex(), 1);
}

TEST_F(ListVTreeTest, TheWrapModeLaysTheButtonsOutInRowsThatSwitchPages)
{
    Panel.SetActivePage(0);
    Panel.SetPageControlShrinkMode(smWrap);
    Panel.resize(900, 400);
    Panel.show();
    EXPECT_FALSE(Panel.PageControl()->isVisibleTo(&Panel));
    TPageSwitcherFlow& flow = *Panel.PageFlow();
    ASSERT_TRUE(flow.isVisibleTo(&Panel));
    const int oneRow = flow.heightForWidth(900);
    EXPECT_GT(flow.heightForWidth(60), 2 * oneRow) << "a narrow switcher wraps every button";
    // Rows that would take more than half of the panel leave the buttons to the chevron.
    Panel.resize(60, 2 * oneRow);
    EXPECT_TRUE(Panel.PageControl()->isVisibleTo(&Panel));
    EXPECT_FALSE(flow.isVisibleTo(&Panel));
    Panel.resize(900, 400);
    ASSERT_TRUE(flow.isVisibleTo(&Panel));

    // The buttons stand in the toolbar's order (the last page first) and switch pages.
    QAction* last = flow.ActionAt(QPoint(5, 5));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, Panel.PageButton(2));
    last->trigger();
    EXPECT_EQ(Panel.ActivePageIndex(), 2);
    Panel.Delete(1);
    Panel.SetPageControlShrinkMode(smChevron);
    EXPECT_TRUE(Panel.PageControl()->isVisibleTo(&Panel));
    EXPECT_FALSE(flow.isVisibleTo(&Panel));
    EXPECT_EQ(Panel.PageControl()->actions().size(), 2);
}

} // namespace
