/*
 * Checks back and forward navigation between the fillings of a song list. SetUp attaches the
 * history to the list; from then on a new filling, or the first edit of a view, stores the state
 * being left, and GoPrev and GoNext put stored states back with their rows, selection and undo
 * queue. An empty list or a multiple tree selection leaves no entry, and certain catalogue
 * notifications empty the history.
 */
#include "SongListFixture.h"

#include "views/list/KXListHistory.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

class ListHistoryTest : public SongListTest
{
protected:
    void SetUp() override
    {
        SongListTest::SetUp();
        // Attached before a test fills the list, so entries are counted from the empty list on.
        history = new TKXListHistory(&host);
        list->SetFillHistory(history);
    }

    TKXListHistory* history = nullptr;
};

TEST_F(ListHistoryTest, BackShowsTheListExactlyAsItWasAndForwardComesBack)
{
    FillAll();
    list->HeaderClick(0);
    ASSERT_TRUE(WaitForFill(*list));
    // In sorted order row 1 is "Ария" (ids[4]) and row 2 is "ДДТ" (ids[1]), which gets the focus.
    // The restored state is checked against these two records.
    Select({1, 2}, 2);
    list->SetItems({ids[4], ids[3]}, kxlkFound, nullptr, "Найдено");
    ASSERT_TRUE(WaitForFill(*list));
    ASSERT_TRUE(history->CanGoPrev());
    history->GoPrev();
    EXPECT_FALSE(list->FillPending()) << "restored, not filled again";
    EXPECT_EQ(Artists(), (QStringList{"Аквариум", "Ария", "ДДТ", "Кино", "Кино"}));
    EXPECT_EQ(list->Title(), "Все");
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[4], ids[1]}));
    EXPECT_EQ(list->GetFocusedID(), ids[1]);
    EXPECT_TRUE(list->SortGlyphShown());
    EXPECT_TRUE(list->CanUndoPlayListChange()) << "the undo queue of that filling came back";
    ASSERT_TRUE(history->CanGoNext());
    history->GoNext();
    EXPECT_EQ(list->Title(), "Найдено");
    EXPECT_EQ(list->Items().size(), 2u);
}

TEST_F(ListHistoryTest, FillingAfterGoingBackTwiceDropsTheForwardEntries)
{
    FillAll();
    list->SetItems({ids[0]}, kxlkFound, nullptr, "Первое");
    list->SetItems({ids[1]}, kxlkFound, nullptr, "Второе");
    // Three fillings give two entries, because the first one replaced an empty list.
    EXPECT_EQ(history->FillListHistory().Count(), 2);
    history->GoPrev();
    history->GoPrev();
    EXPECT_EQ(list->Title(), "Все");
    list->SetItems({ids[2]}, kxlkFound, nullptr, "Третье");
    EXPECT_FALSE(history->CanGoNext());
    // Only "Все", the list on display when the new filling came, lies behind it now.
    EXPECT_EQ(history->FillListHistory().Count(), 1);
    history->GoPrev();
    EXPECT_EQ(list->Title(), "Все");
}

TEST_F(ListHistoryTest, ManyNodesOfATreeOrAnEmptyListLeaveNoEntry)
{
    list->SetItems(ids, kxlkAll, nullptr, "Все"); // the list was empty
    EXPECT_TRUE(history->Empty());
    QStandardItemModel nodes(3, 1);
    QTreeView tree;
    tree.setModel(&nodes);
    tree.setSelectionMode(QAbstractItemView::MultiSelection);
    // Two nodes selected at the time of the filling suppress the entry. Once the selection is
    // cleared, the next filling is recorded.
    tree.selectionModel()->select(nodes.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tree.selectionModel()->select(nodes.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->SetItems({ids[0]}, kxlkBranch, nullptr, "Ветви", false, -1, nullptr, &tree);
    EXPECT_TRUE(history->Empty());
    tree.selectionModel()->clearSelection();
    list->SetItems({ids[1]}, kxlkBranch, nullptr, "Ветвь", false, -1, nullptr, &tree);
    EXPECT_FALSE(history->Empty());
}

TEST_F(ListHistoryTest, AChangeOfTheTreePagesEmptiesTheHistory)
{
    FillAll();
    list->SetItems({ids[0]}, kxlkFound, nullptr, "Найдено");
    ASSERT_FALSE(history->Empty());
    for (uint32_t reason : {20u, 21u, 24u, 25u}) {
        // Each round needs a new filling, since the reason before it has already emptied the
        // history.
        list->SetItems({ids[1]}, kxlkFound, nullptr, "Ещё");
        ASSERT_FALSE(history->Empty());
        db().Notify(reason);
        EXPECT_TRUE(history->Empty()) << reason;
        EXPECT_EQ(list->ListFillFromTree(), nullptr);
    }
}

TEST_F(ListHistoryTest, TheBoundDropsTheOldestFilling)
{
    history->SetMaxHistoryCount(250);
    // These are 252 fillings, 0 to 251. Filling 0 replaces an empty list and leaves no entry, so
    // the states 0 to 250 are stored, one more than the bound, and state 0 is dropped. Going back
    // as far as possible therefore stops at "1".
    for (int filling = 0; filling <= 251; ++filling)
        list->SetItems({ids[size_t(filling % 5)]}, kxlkFound, nullptr, QString::number(filling));
    EXPECT_EQ(history->FillListHistory().Count(), 250);
    while (history->CanGoPrev())
        history->GoPrev();
    EXPECT_EQ(list->Title(), "1") << "the first filling fell out";
}

TEST_F(ListHistoryTest, MouseButtonsAndKeysGoBackAndForward)
{
    FillAll();
    list->SetItems({ids[0]}, kxlkFound, nullptr, "Найдено");
    QMouseEvent back(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::BackButton, Qt::BackButton, Qt::NoModifier);
    // A scroll area gets its mouse events through the viewport. sendEvent returns only after the
    // event was handled, so the title can be checked at once.
    QApplication::sendEvent(list->viewport(), &back);
    EXPECT_EQ(list->Title(), "Все");
    QTest::keyClick(list, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(list->Title(), "Найдено");
    QTest::keyClick(list, Qt::Key_Back);
    EXPECT_EQ(list->Title(), "Все");
    QMouseEvent forward(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::ForwardButton, Qt::ForwardButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &forward);
    EXPECT_EQ(list->Title(), "Найдено");
}

TEST_F(ListHistoryTest, TheFirstEditOfAViewRecordsTheUneditedFilling)
{
    FillAll();
    Select({0});
    list->DeleteSelection(true);
    ASSERT_FALSE(history->Empty());
    // The deletion did not go through SetItems, yet there is a way back to the full list with its
    // original item type.
    history->GoPrev();
    EXPECT_EQ(list->Items(), ids);
    EXPECT_EQ(list->ItemType(), kxlkAll);
}

} // namespace
