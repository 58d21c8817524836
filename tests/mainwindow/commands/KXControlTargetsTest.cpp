// The tree and the page tab strip as command targets of the shared popups.
#include "mainwindow/commands/KXControlTargets.h"

#include "mainwindow/commands/KXMenuHost.h"
#include "views/list/KXList.h"
#include "views/tree/ui/KXTreeView.h"

#include "../../views/tree/TreeTestSupport.h"
#include "CommandsTestSupport.h"
#include "ScriptedQuestions.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// One level only, so the nodes directly under the root are the artists and a node such as "Кино"
// can be found there by its title.
inline TKXTreeLevelPropertys ArtistLevel()
{
    return MakeTreeLevel(fkxArtist, 0, true, false, fkxNull, 1, -1, 0);
}

class ControlTargetsTest : public ::testing::Test
{
protected:
    TTreeTestDocument Doc;
    TMenuHost Host{*Doc.Document, nullptr};
    TScriptedQuestions Questions;
};

TEST_F(ControlTargetsTest, TheTreePopupActsOnTheTreesSelectionAndShowsTreeItems)
{
    TKXTreeView tree(Doc.Document.get(), nullptr);
    tree.Tree().KXReindex(Doc.AddPage({ArtistLevel()}));
    // SetItems comes after the page is set, so the items are sorted into artist nodes before the
    // target is asked for.
    tree.SetItems(Doc.Items, false);
    Host.AttachTree(&tree);
    IKXControlWithDBItems* target = ControlItems(&tree);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->KXControl(), &tree);
    TKXTreeNode* kino = ChildTitled(tree.Tree().Nodes().Root(), QStringLiteral("Кино"));
    ASSERT_NE(kino, nullptr);
    // What is selected is the artist's node, not songs. GetSelCount therefore gives 1 here, while
    // marking and copying below reach the four songs under that node.
    tree.selectionModel()->select(tree.IndexOfNode(kino), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(target->GetSelCount(), 1);

    Host.TreePopUp->SetPopupComponent(&tree);
    // The popup is never opened in this test, so the pass that sets its item states is run by hand
    // once the tree is its component.
    Host.ListPopUpUpdateItemsState(Host.TreePopUp);
    EXPECT_TRUE(Host.tpFullExpand->isVisible());
    EXPECT_FALSE(Host.FolderUpdate->isVisible()) << "only on the folders page";
    EXPECT_FALSE(Host.tpCloseTab->isVisible());
    EXPECT_FALSE(ItemNamed(Host.TreePopUp, QStringLiteral("Сохранить изменения всех списков"))->isVisible())
        << "only on the play-lists page";

    ItemNamed(Host.TreePopUp, QStringLiteral("Пометить"))->trigger();
    int marked = 0;
    // Flags are counted over the whole document and not just under the node, so a command that
    // marked songs of other artists would push the sum above 4.
    for (TDBFieldID id : Doc.Items)
        marked += Doc.DB().UserFlag(id) ? 1 : 0;
    EXPECT_EQ(marked, 4) << "the four songs of the selected artist";

    ItemNamed(Host.TreePopUp, QStringLiteral("Копировать"))->trigger();
    EXPECT_EQ(Doc.DB().ClipBrd()->List.size(), 4u);

    Questions.Answer(mrOk);
    // The crop runs from the editor popup, which has a component of its own. Over a tree it ends
    // in a message, whose answer has to be queued beforehand.
    Host.ListEditorPopUp->SetPopupComponent(&tree);
    Host.Run(&TMenuHost::_CropSelection, Host.ListEditorPopUp);
    EXPECT_EQ(Questions.Asked, QStringList{QStringLiteral("Невозможно выполнить операцию для данного контрола")});
}

TEST_F(ControlTargetsTest, APageTabCountsAsAWholeAndCanBeLockedClosedAndChosen)
{
    QTabWidget tabs;
    std::vector<TKXList*> lists;
    for (const QString& title : {QStringLiteral("Все"), QStringLiteral("Кино")}) {
        // The list has no parent yet. addTab below hands it to the tab widget, which deletes it,
        // so the vector holds plain pointers that must not be deleted.
        auto* list = new TKXList(Doc.Document.get());
        list->SetItems(title == QStringLiteral("Все") ? Doc.Items : TDBFieldIDList{Doc.Items[0], Doc.Items[1]}, kxlkFound,
                       nullptr, title);
        lists.push_back(list);
        tabs.addTab(list, title);
    }
    // Starts at -1 so that a callback that was not called can't pass for one that closed tab 0.
    int closed = -1;
    Host.CloseTab = [&closed](int tab) { closed = tab; };
    // The strip knows only tab numbers. The lists were pushed in the order of the tabs, so the
    // number serves as the index into the vector.
    Host.AttachTabStrip(&tabs, [&lists](int tab) { return lists[size_t(tab)]; });
    tabs.show();
    // Showing the tabs and processing the events lets the tab bar get its layout, without which
    // tabRect(1) would give no usable point.
    QApplication::processEvents();
    const QPoint onSecond = tabs.tabBar()->tabRect(1).center();
    // The menu is requested over the second tab while the first stays current. What follows must
    // act on the tab under the point, whereas the tick in the tabs' menu belongs to the current
    // one.
    Q_EMIT tabs.tabBar()->customContextMenuRequested(onSecond);
    QApplication::processEvents();
    EXPECT_TRUE(Host.tpCloseTab->isVisible());
    EXPECT_TRUE(Host.KXListLock->isVisible());
    EXPECT_FALSE(Host.KXListLock->isChecked());
    ASSERT_EQ(Host.tpTabsMenu->actions().size(), 2);
    EXPECT_TRUE(Host.tpTabsMenu->actions()[0]->isChecked()) << "the active tab";
    Host.TreePopUp->close();

    // The popup is already closed, yet its items must still find the tab it was opened over.
    // Nothing is selected in that list, and the count of 2 is simply its number of rows.
    IKXControlWithDBItems* target = Host.QueryKXControlInterface(Host.KXListLock);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetSelCount(), 2) << "everything in the tab's list counts as selected";
    EXPECT_EQ(target->GetSelectedItems(), (TDBFieldIDList{Doc.Items[0], Doc.Items[1]}));
    ItemNamed(Host.TreePopUp, QStringLiteral("Копировать"))->trigger();
    EXPECT_EQ(Doc.DB().ClipBrd()->List, (TDBFieldIDList{Doc.Items[0], Doc.Items[1]}));

    Host.KXListLock->trigger();
    EXPECT_TRUE(lists[1]->Locked());
    EXPECT_FALSE(lists[0]->Locked());
    Host.ListPopUpUpdateItemsState(Host.TreePopUp);
    EXPECT_TRUE(Host.KXListLock->isChecked());

    // The menu's items stand in tab order, so item 1 switches to the second tab. Closing then
    // reports that same tab through the callback.
    Host.tpTabsMenu->actions()[1]->trigger();
    EXPECT_EQ(tabs.currentIndex(), 1);
    Host.tpCloseTab->trigger();
    EXPECT_EQ(closed, 1);
}

} // namespace
