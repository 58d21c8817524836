/*
 * Tests a song list from its filling to the visible rows: order, sorting, selection, undo steps,
 * grouping, hidden records and its reaction to catalogue changes. An unsorted list shows a filling
 * at once. After a header click has sorted it, later fillings are sorted by a worker and arrive
 * through the event loop, so tests call WaitForFill before they read the rows; play lists are
 * excepted and keep their own order. Changes to records, play lists and the history reach the list
 * as notifications. A derived list whose filter throws covers the failure path.
 */
#include "views/list/KXList.h"

#include "ListTestSupport.h"

#include "catalogue/KXPlayLists.h"
#include "util/KXError.h"
#include "templates/KXTemplateList.h"
#include "views/models/KXListModel.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

class ListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = NewListDocument(dir);
        // The tests address songs by this order. ids[0] and ids[3] share an artist, which gives
        // sorting a tie and grouping a group of two rows.
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце"},
                              {"ДДТ", "Осень"},
                              {"Аквариум", "Город золотой"},
                              {"Кино", "Группа крови"},
                              {"Ария", "Беспечный ангел"}});
        list = std::make_unique<TKXList>(document.get());
        list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 200}});
        list->resize(500, 300);
    }

    TKXDataBase& db() { return document->DataBase(); }
    QModelIndex Row(int row) { return list->Model().index(row, 0); }
    void SelectRow(int row)
    {
        list->selectionModel()->select(Row(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList Artists() { return Column(*list, 0); }

    // A sorted list by artist ascending, filled with all songs.
    void FillSortedByArtist()
    {
        list->SetItems(ids, kxlkAll, nullptr, "Все");
        list->HeaderClick(0);
        // A fatal assertion in a helper ends only the helper; the calling test goes on.
        ASSERT_TRUE(WaitForFill(*list));
    }

    // Members are destroyed in reverse order: the list goes before the document it points to, and
    // the document before its directory.
    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<TKXList> list;
};

TEST_F(ListTest, DirectFillingShowsTheRowsInTheirOrder)
{
    int changes = 0;
    list->OnFullItemsChange = [&](TKXList*) { ++changes; };
    list->SetItems(ids, kxlkFound, nullptr, "Результаты", false, 104);
    EXPECT_EQ(Artists(), (QStringList{"Кино", "ДДТ", "Аквариум", "Кино", "Ария"}));
    EXPECT_EQ(list->ItemType(), kxlkFound);
    EXPECT_EQ(list->Title(), "Результаты");
    EXPECT_EQ(list->ImageIndex(), 104);
    EXPECT_FALSE(list->SortGlyphShown());
    // Only that the event fires is fixed here, not how often.
    EXPECT_GE(changes, 1);
}

TEST_F(ListTest, HeaderClicksSortAscendingThenDescendingAndAnotherColumnAscending)
{
    FillSortedByArtist();
    EXPECT_EQ(Artists(), (QStringList{"Аквариум", "Ария", "ДДТ", "Кино", "Кино"}));
    EXPECT_TRUE(list->SortGlyphShown());
    EXPECT_EQ(list->header()->sortIndicatorSection(), 0);
    list->HeaderClick(0);
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->SortDirection(), -1);
    EXPECT_EQ(Artists(), (QStringList{"Кино", "Кино", "ДДТ", "Ария", "Аквариум"}));
    list->HeaderClick(1);
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->SortDirection(), 1);
    EXPECT_EQ(Column(*list, 1).front(), "Беспечный ангел");
    EXPECT_EQ(list->header()->sortIndicatorSection(), 1);
}

TEST_F(ListTest, OnlyTheSecondOfTwoQuickFillingsIsShown)
{
    FillSortedByArtist();
    int applied = 0;
    // Attached after the first filling, so that only the two quick ones are counted.
    list->OnFullItemsChange = [&](TKXList*) { ++applied; };
    // Both fillings go to the worker because the list is sorted. The second call has to invalidate
    // the result of the first, or older rows could arrive late and replace the newer ones.
    list->SetItems({ids[0], ids[1]}, kxlkFound, nullptr, "Первое");
    list->SetItems({ids[2], ids[4]}, kxlkFound, nullptr, "Второе");
    ASSERT_TRUE(WaitForFill(*list));
    for (int round = 0; round < 20; ++round) // let a stale result arrive, if one were sent
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(Artists(), (QStringList{"Аквариум", "Ария"}));
    EXPECT_EQ(list->Title(), "Второе");
    EXPECT_EQ(applied, 1);
}

TEST_F(ListTest, APlayListKeepsItsOrderInASortedList)
{
    FillSortedByArtist();
    TCustomDBPlayList playList(&db(), idumDelete, nullptr, {ids[3], ids[1], ids[0]});
    list->SetItems(playList.List, kxlkPlayList, &playList, "Вечер");
    // There is nothing to sort, so the rows are present without a wait. The sort indicator has to
    // go as well, since the rows do not follow a sort column.
    EXPECT_FALSE(list->FillPending());
    EXPECT_EQ(Artists(), (QStringList{"Кино", "ДДТ", "Кино"}));
    EXPECT_FALSE(list->SortGlyphShown());
    EXPECT_FALSE(list->header()->isSortIndicatorShown());
}

TEST_F(ListTest, RefillKeepsSelectionAndFocusWhenRowsMove)
{
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    // Rows 1 and 4 are "ДДТ" and "Ария"; after the sort they stand in rows 2 and 1. The selection
    // has to travel with the records, because the old row 4 now holds "Кино".
    SelectRow(1);
    SelectRow(4);
    list->selectionModel()->setCurrentIndex(Row(4), QItemSelectionModel::NoUpdate);
    list->HeaderClick(0); // the rows move
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[4], ids[1]})); // Ария, ДДТ in row order
    EXPECT_EQ(list->GetFocusedID(), ids[4]);
    // The mark sits on the record and not in the list, so one left behind would outlast the refill
    // that set it.
    for (TDBFieldID id : ids)
        EXPECT_FALSE(id->HasCustMark(CustMarkSelection)) << "the selection mark never stays behind";
}

TEST_F(ListTest, AnItemTwiceInTheFillingIsSelectedInBothRowsAfterARefill)
{
    list->SetItems({ids[0], ids[1], ids[0]}, kxlkFound, nullptr, "Дважды"); // Кино, ДДТ, Кино
    // Only the last row is selected, but the selection is carried over by record, and both "Кино"
    // rows hold the same record.
    SelectRow(2);
    list->HeaderClick(0); // ДДТ, Кино, Кино
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->SelectedIndexs(), (TBaseList{1, 2}));
}

TEST_F(ListTest, DeletingItemsWhileAFillingIsPendingDropsTheFilling)
{
    FillSortedByArtist();
    list->SetItems({ids[2], ids[3]}, kxlkFound, nullptr, "Ожидает");
    // The waiting filling was requested before the deletion, so it is given up as a whole. The
    // list on display merely loses its row and keeps its title.
    db().Del(ids[1]); // ДДТ, shown now
    EXPECT_FALSE(list->FillPending());
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(Artists(), (QStringList{"Аквариум", "Ария", "Кино", "Кино"}));
    EXPECT_EQ(list->Title(), "Все");
}

TEST_F(ListTest, AShownPlayListThatIsDeletedLeavesAnEmptyEditedList)
{
    TCustomDBPlayList playList(&db(), idumDelete, nullptr, {ids[0], ids[1]});
    playList.SetName("Дорога");
    // Add returns an index, through which the stored play list is fetched. The list is filled from
    // that object because it is the one deleted below.
    TCustomDBPlayList* stored = db().PlayLists()->GetItem(db().PlayLists()->Add(playList));
    list->SetItems(stored->List, kxlkPlayList, stored, "Дорога");
    db().PlayLists()->DeleteList(stored);
    EXPECT_EQ(list->ItemType(), kxlkEdited);
    EXPECT_EQ(list->Title(), "Удаленный список воспроизведения");
    // The pointer has to be cleared, since the play list it named is gone.
    EXPECT_EQ(list->Data(), nullptr);
    EXPECT_EQ(list->GetItemsCount(), 0);
}

TEST_F(ListTest, AListOfTheHistoryFollowsTheHistory)
{
    TCustomDBPlayList* history = db().PlayHistory();
    history->SetItems({ids[0], ids[1]});
    // The play list argument is null, so kxlkHistory alone ties the list to the play history.
    list->SetItems(history->List, kxlkHistory, nullptr, "История", false, 44);
    history->Add(ids[2]);
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[1], ids[2]}));
    EXPECT_EQ(list->ItemType(), kxlkHistory);
}

TEST_F(ListTest, AListThatKeepsItsPlayListShowsThePlayersNewList)
{
    TCustomDBPlayList first(&db(), idumDelete, nullptr, {ids[0]});
    TCustomDBPlayList next(&db(), idumDelete, nullptr, {ids[3], ids[4]});
    next.SetName("Следующий");
    // The argument true makes the list follow the player. On the notification it takes over the
    // play list, its items and its name.
    list->SetItems(first.List, kxlkPlayList, &first, "Первый", true);
    db().Notify(kxnPlayerListReplaced, &next);
    EXPECT_EQ(list->Data(), &next);
    EXPECT_EQ(list->Items(), next.List);
    EXPECT_EQ(list->Title(), "Следующий");
}

TEST_F(ListTest, ALockedListPassesTheFillingOnAndKeepsItsRows)
{
    list->SetItems({ids[0]}, kxlkFound, nullptr, "Своё");
    TKXList other(document.get());
    list->SetLocked(true);
    // The handler names the target through its reference parameter. The locked list then hands on
    // items and title without changing its own.
    list->OnGetRedirectDectination = [&](TKXList*, TKXList*& destination) { destination = &other; };
    list->SetItems({ids[1], ids[2]}, kxlkFound, nullptr, "Чужое", false, 104);
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0]}));
    EXPECT_EQ(other.Items(), (TDBFieldIDList{ids[1], ids[2]}));
    EXPECT_EQ(other.Title(), "Чужое");
    list->OnGetRedirectDectination = nullptr;
    list->SetItems({ids[3]}, kxlkFound, nullptr, "Никуда");
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0]})) << "without a target the filling is dropped";
}

TEST_F(ListTest, NoSortItemsChangesTheSortFieldButNeitherSortsNorRecordsAStep)
{
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    // The header click only stores the sort field and column: no worker starts, no row moves and
    // the undo queue stays clear.
    list->SetNoSortItems(true);
    list->HeaderClick(1);
    EXPECT_EQ(list->SortField(), fkxTitle);
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_FALSE(list->FillPending());
    EXPECT_TRUE(list->PlayListUndo().IsClear());
    EXPECT_EQ(Artists().front(), "Кино");
}

TEST_F(ListTest, SortingIsAnUndoStep)
{
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    list->HeaderClick(0);
    ASSERT_TRUE(WaitForFill(*list));
    ASSERT_EQ(list->PlayListUndo().Count(), 1);
    EXPECT_TRUE(list->UndoStep());
    // The undone step stays current, and the list is back in the order of its filling, so it no
    // longer counts as sorted.
    EXPECT_EQ(list->PlayListUndo().CurItem()->Action, "Сортировка");
    EXPECT_EQ(Artists(), (QStringList{"Кино", "ДДТ", "Аквариум", "Кино", "Ария"}));
    EXPECT_FALSE(list->Sorted());
}

TEST_F(ListTest, AColumnSetWithADeletedTemplateShowsOneColumnLess)
{
    TDSFormatStrList& templates = *document->FormatStrList();
    templates.Add("%2 — %1");                   // ID -1
    const int second = templates.ListIdxToItemID(templates.Add("%1 (%2)")); // ID -2
    // A negative Field is a template ID, counted downwards from -1. An entry whose ID matches no
    // template is left out, so four entries give three columns.
    list->SetColumnSet({{fkxArtist, 100}, {-1, 150}, {-7, 80}, {second, 150}});
    EXPECT_EQ(list->ColumnSet().size(), 3u) << "ID -7 names no template";
    EXPECT_EQ(list->ColumnTemplate(1), "%2 — %1");
    // Deleting the first template removes its column and moves the later one's ID up.
    templates.Del(-1);
    ASSERT_EQ(list->ColumnSet().size(), 2u);
    // The ID stored in the column set has to change from -2 to -1 together with the template's, or
    // the column would lose its text.
    EXPECT_EQ(list->ColumnSet()[1].Field, -1);
    EXPECT_EQ(list->ColumnTemplate(1), "%1 (%2)");
}

TEST_F(ListTest, SeparatorGroupsMarkExactlyTheFirstRowOfEachLaterGroup)
{
    list->SetGroupHlType(hlSeparator);
    FillSortedByArtist(); // Аквариум, Ария, ДДТ, Кино, Кино
    std::vector<bool> starts;
    for (int row = 0; row < list->Model().rowCount(); ++row)
        starts.push_back((list->GetGroup(Row(row)) & kxgmGroupStart) != 0);
    // Row 0 opens the first group and has no group before it, so it is not marked. The last row
    // repeats "Кино" and belongs to the group that row 3 opened.
    EXPECT_EQ(starts, (std::vector<bool>{false, true, true, true, false}));
}

TEST_F(ListTest, HiddenRowsTakeNoPartInGrouping)
{
    db().SetShowHiden(false);
    db().SetHiden(ids[2], true); // Аквариум, which sorts first, is out of sight
    FillSortedByArtist();         // (Аквариум), Ария, ДДТ, Кино, Кино
    ASSERT_EQ(list->Model().rowCount(), 4);
    EXPECT_EQ(list->GetGroup(Row(0)), kxgmGroupEnd) << "the first visible row opens the first group";
    // Groups count from 0, so "ДДТ" forms group 1, an odd one. It is a single row and therefore
    // both starts and ends its group.
    EXPECT_EQ(list->GetGroup(Row(1)), kxgmGroupStart | kxgmOddGroup | kxgmGroupEnd);
    // Hiding a row of a sorted list regroups the rows that stay.
    db().SetHiden(ids[4], true); // Ария
    list->ApplyFilter(false);
    ASSERT_EQ(list->Model().rowCount(), 3);
    EXPECT_EQ(list->GetGroup(Row(0)), kxgmGroupEnd);
    // The two "Кино" rows are now group 1. Row 1 has no end mark because row 2 continues the
    // group.
    EXPECT_EQ(list->GetGroup(Row(1)), kxgmGroupStart | kxgmOddGroup);
}

TEST_F(ListTest, ChangingAFieldTheSortTemplateUsesHidesTheGlyph)
{
    document->FormatStrList()->Add("%2 — %1");
    list->SetColumnSet({{fkxArtist, 100}, {-1, 200}, {fkxComment, 100}});
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    list->HeaderClick(1);
    ASSERT_TRUE(WaitForFill(*list));
    // The order of a template column depends on the fields the template shows, so a change to one
    // of those, here the title, makes the glyph untrue.
    ASSERT_TRUE(list->ComplexColumnSort());
    db().SetComment(ids[0], "Неважно");
    EXPECT_TRUE(list->SortGlyphShown()) << "the template does not show the comment";
    db().SetTitle(ids[0], "Новое название");
    EXPECT_FALSE(list->SortGlyphShown());
}

TEST_F(ListTest, HidingHiddenRecordsInTheCatalogueHidesTheirRows)
{
    db().SetHiden(ids[1], true);
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    // While hidden records are shown, the hidden song still has its row.
    ASSERT_EQ(list->Model().rowCount(), 5);
    db().SetShowHiden(false);
    EXPECT_EQ(Artists(), (QStringList{"Кино", "Аквариум", "Кино", "Ария"}));
    EXPECT_EQ(list->GetItemsCount(), 5) << "the filling keeps the hidden record";
}

TEST_F(ListTest, ClearingTheCatalogueEmptiesTheList)
{
    list->SetItems(ids, kxlkAll, nullptr, "Все");
    db().Clear();
    EXPECT_EQ(list->GetItemsCount(), 0);
}

} // namespace

namespace {

// A list whose filter step fails, as a filter of the user's can.
class TFailingFilterList : public TKXList
{
public:
    using TKXList::TKXList;
    // Switched on only after the first filling, which needs a working filter.
    bool Fail = false;
    void ApplyFilter(bool scrollToFocus) override
    {
        // Throws before the base class has filtered anything.
        if (Fail)
            throw EKXError("Ошибка фильтра");
        TKXList::ApplyFilter(scrollToFocus);
    }
};

TEST_F(ListTest, AFailingRefillLeavesNoItemMarkedAndTheWholeFillingShown)
{
    TFailingFilterList failing(document.get());
    failing.SetColumnSet({{fkxArtist, 120}});
    failing.SetItems(ids, kxlkAll, nullptr, "Все");
    // Gives the refill a selected record to carry over, so that a mark could be left behind when
    // the filter throws.
    failing.selectionModel()->select(failing.Model().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    int changes = 0;
    failing.OnFullItemsChange = [&](TKXList*) { ++changes; };
    failing.Fail = true;
    failing.HeaderClick(0); // the sorted rows arrive from the worker and the refill fails
    // The filter throws after HeaderClick has returned, while the worker's result is being
    // handled. The refill has to deal with the exception itself, as no caller of the list could
    // catch it.
    ASSERT_TRUE(WaitForFill(failing));
    // All five rows appear in sorted order, because a failed filter must hide nothing.
    EXPECT_EQ(Column(failing, 0), (QStringList{"Аквариум", "Ария", "ДДТ", "Кино", "Кино"}));
    EXPECT_EQ(changes, 1) << "the closing events run after the failure";
    for (TDBFieldID id : ids)
        EXPECT_FALSE(id->HasCustMark(CustMarkSelection));
}

} // namespace
