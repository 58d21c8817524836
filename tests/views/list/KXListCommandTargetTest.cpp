/*
 * Checks the list as a target of menu commands: what it reports about its rows, how saved filters
 * pick or select rows, and how it is cloned. Queries go partly through the IKXControlWithDBItems
 * pointer, which refers to the same object as the list. A filter command either replaces the rows
 * shown, sends its result to a redirect list or changes the selection, and it leaves everything
 * alone when it finds nothing to apply. The clone test copies a list in a rich state and then
 * changes the copy to show that the two are separate.
 */
#include "views/list/KXList.h"

#include "ListTestSupport.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "views/list/KXControlWithDBItems.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A list of five songs and a saved filter "Кино" (artist equal to "Кино"), acted on through
// the command interface as menus do.
class ListCommandTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = NewListDocument(dir);
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце"},
                              {"ДДТ", "Осень"},
                              {"Кино", "Группа крови"},
                              {"Ария", "Беспечный ангел"},
                              {"Кино", "Кукушка"}});
        TKXFilter* filter = document->FilterList()->Add("Кино");
        filter->AddFrame(fkxArtist, "Кино", 0, 0, 0, 0, 5, false, false);
        list = std::make_unique<TKXList>(document.get());
        list->SetColumnSet({{fkxArtist, 120}, {fkxTitle, 200}});
        list->SetItems(ids, kxlkAll, nullptr, "Все");
        target = list.get();
    }
    TKXDataBase& db() { return document->DataBase(); }

    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    std::unique_ptr<TKXList> list;
    // Does not own anything: it points into the object held by list.
    IKXControlWithDBItems* target = nullptr;
};

TEST_F(ListCommandTargetTest, TheInterfaceAnswersForTheRowsAndTheSelection)
{
    EXPECT_EQ(target->KXControl(), list.get());
    EXPECT_EQ(target->GetDataSet(), document.get());
    EXPECT_EQ(target->GetItemsCount(), 5);
    EXPECT_EQ(target->AllStoredItems(), ids);
    EXPECT_FALSE(target->ControlElIsMultiBaseEl());
    // Without a selection there is nothing to copy or to crop to, so both commands are off.
    EXPECT_FALSE(target->cbCanCopy());
    EXPECT_FALSE(target->cbCanCrop());
    list->selectionModel()->setCurrentIndex(list->Model().index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // select() does not move the current index, so the focus stays on row 3 although row 1 was
    // selected later. The selected items come back in row order, 1 before 3, not in the order of
    // selection.
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(target->GetSelCount(), 2);
    EXPECT_EQ(target->GetSelectedItems(), (TDBFieldIDList{ids[1], ids[3]}));
    EXPECT_EQ(target->GetFocusedID(), ids[3]);
    EXPECT_TRUE(target->cbCanCopy());
    EXPECT_TRUE(target->cbCanCrop());
}

TEST_F(ListCommandTargetTest, SelectedPlayListsNamesOnlyAShownPlayList)
{
    // A search result is not a play list, so the answer is empty even though the list has rows.
    list->SetItems(ids, kxlkFound, nullptr, "Результаты");
    EXPECT_TRUE(target->SelectedPlayLists().empty());
    TCustomDBPlayList shown(&db(), idumDelete, nullptr, ids);
    list->SetItems(ids, kxlkPlayList, &shown, "Любимое");
    EXPECT_EQ(target->SelectedPlayLists(), std::vector<TCustomDBPlayList*>{&shown});
}

TEST_F(ListCommandTargetTest, FiltrateListsThePassingVisibleRowsAsAFilterResult)
{
    db().SetHiden(ids[4], true);
    db().SetShowHiden(false);
    list->ApplyFilter(false);
    // Hiding a record does not remove it from the stored rows, so the count is still 5. This makes
    // sure that the filter itself leaves record 4 out below, and not an earlier loss of the row.
    ASSERT_EQ(list->GetItemsCount(), 5);
    EXPECT_TRUE(list->Filtrate("Кино"));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2]}));
    EXPECT_EQ(list->ItemType(), kxlkFound);
    EXPECT_EQ(list->Title(), "Фильтр \"Кино\"");
    EXPECT_EQ(list->ImageIndex(), 104);
}

TEST_F(ListCommandTargetTest, FiltrateSendsItsResultToTheRedirectList)
{
    TKXList redirect(document.get());
    list->InternalSerchRedirect = &redirect;
    EXPECT_TRUE(list->Filtrate("Кино"));
    // Nothing is hidden here, so record 4 passes too. The list that ran the filter keeps all its
    // rows.
    EXPECT_EQ(redirect.Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(list->Items(), ids);
}

TEST_F(ListCommandTargetTest, AFilterNameTheDocumentLacksChangesNothing)
{
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // An unknown name is reported by the return value alone; rows and selection stay as they were.
    EXPECT_FALSE(list->Filtrate("Нет такого"));
    EXPECT_FALSE(list->SelForFilter("Нет такого"));
    EXPECT_EQ(list->Items(), ids);
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[1]});
}

TEST_F(ListCommandTargetTest, FilterNamesMatchIgnoringTheCaseOfCyrillicLetters)
{
    document->FilterList()->Add("Ёлки Ария")->AddFrame(fkxArtist, "Ария", 0, 0, 0, 0, 5, false, false);
    // The case differs in both directions, on Ё as well, which a comparison that folds only Latin
    // letters would miss.
    EXPECT_TRUE(list->SelForFilter("ёлки арИЯ"));
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[3]});
    EXPECT_TRUE(list->Filtrate("КИНО"));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    // The whole name has to match; the beginning of Кино is not enough.
    EXPECT_FALSE(list->Filtrate("Кин"));
}

TEST_F(ListCommandTargetTest, SelectingByFilterOrFlagReplacesTheSelectionOnlyWhenARowPasses)
{
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // No record carries the flag yet, so the call fails and row 1 stays selected.
    EXPECT_FALSE(list->SelForUserFlag());
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[1]});

    EXPECT_TRUE(list->SelForFilter("Кино"));
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    // The focus moves to the first row that passed, and the earlier selection of row 1 is gone.
    EXPECT_EQ(list->GetFocusedID(), ids[0]);

    db().SetUserFlag(ids[3], true);
    EXPECT_TRUE(list->SelForUserFlag());
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[3]});
}

TEST_F(ListCommandTargetTest, ACloneShowsTheSameRowsInTheSameStateAndGoesItsOwnWay)
{
    // Odd numbers get Кино, so 30 of the 60 new songs match the text filter. With the three from
    // the fixture that makes 33 rows out of 65, enough to scroll.
    std::vector<TSong> more;
    for (int i = 0; i < 60; ++i)
        more.push_back({i % 2 ? "Кино" : "Аквариум", QStringLiteral("Песня %1").arg(i)});
    const TDBFieldIDList added = AddSongs(db(), more);
    TDBFieldIDList all = ids;
    all.insert(all.end(), added.begin(), added.end());
    // Declared before the clone, so the clone is destroyed first and the host no longer has it as
    // a child when it goes itself.
    QWidget host;
    host.resize(520, 300);
    list->setParent(&host);
    list->setGeometry(0, 0, 500, 300);
    host.show();
    TCustomDBPlayList shown(&db(), idumDelete, nullptr, all);
    list->SetItems(all, kxlkPlayList, &shown, "Любимое", false, 7);
    list->SetWorkMode(wmEditor);
    list->AddUndoStep("Удаление");
    list->SetFilterStr("кино");
    list->CompleteFilter();
    list->HeaderClick(1); // sorted by title
    // The rows have to be filled before row numbers mean anything; selecting earlier could pick
    // other songs.
    ASSERT_TRUE(WaitForFill(*list));
    list->selectionModel()->select(list->Model().index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The current cell is in column 1, not 0, so that copying only the row would be noticed below.
    list->selectionModel()->setCurrentIndex(list->Model().index(20, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->verticalScrollBar()->setValue(7);
    QApplication::processEvents();

    // The caller owns the clone. It has a parent as well, which is harmless as long as it is
    // deleted before that parent.
    std::unique_ptr<TKXList> clone(list->MakeClone(&host));
    EXPECT_EQ(clone->parentWidget(), &host);
    EXPECT_TRUE(clone->objectName().isEmpty());
    EXPECT_EQ(clone->DataSet(), document.get());
    EXPECT_EQ(clone->Items(), list->Items());
    EXPECT_EQ(Column(*clone, 1), Column(*list, 1));
    EXPECT_EQ(clone->ColumnSet().size(), list->ColumnSet().size());
    EXPECT_EQ(clone->FilterStr(), "кино");
    EXPECT_EQ(clone->ItemType(), kxlkPlayList);
    EXPECT_EQ(clone->Data(), &shown);
    EXPECT_EQ(clone->Title(), "Любимое");
    EXPECT_EQ(clone->ImageIndex(), 7);
    EXPECT_EQ(clone->WorkMode(), wmEditor);
    EXPECT_EQ(clone->Sorted(), list->Sorted());
    EXPECT_EQ(clone->SortColumn(), list->SortColumn());
    EXPECT_EQ(clone->SortDirection(), list->SortDirection());
    EXPECT_EQ(clone->SortGlyphShown(), list->SortGlyphShown());
    // Group marks belong to entries, not rows, so each row is first turned into its entry, in each
    // list with its own model.
    for (int row = 0; row < list->Model().rowCount(); ++row)
        EXPECT_EQ(clone->Model().GroupMark(clone->Model().EntryOfRow(row)), list->Model().GroupMark(list->Model().EntryOfRow(row)));
    EXPECT_EQ(clone->SelectedItems(), list->SelectedItems());
    EXPECT_EQ(clone->GetFocusedID(), list->GetFocusedID());
    EXPECT_EQ(clone->currentIndex().column(), 1);
    EXPECT_EQ(clone->verticalScrollBar()->value(), 7);
    EXPECT_TRUE(clone->CanUndoPlayListChange());
    EXPECT_EQ(clone->FillHistory(), nullptr);

    // Its own way: its filter, sort and undo history are its own (the play list both show
    // is one, so edits of its rows show in both).
    clone->SetFilterStr("");
    // The original is sorted by column 1. Sorting the clone by column 0 would show up in the
    // original if they shared their sort state.
    clone->HeaderClick(0);
    ASSERT_TRUE(WaitForFill(*clone));
    clone->PlayListUndo().Clear();
    // Without the filter the clone shows all 65 songs, while the original stays at the 33 that
    // match.
    EXPECT_EQ(clone->Model().rowCount(), 65);
    EXPECT_EQ(list->FilterStr(), "кино");
    EXPECT_EQ(list->Model().rowCount(), 33);
    EXPECT_EQ(list->SortColumn(), 1);
    EXPECT_TRUE(list->CanUndoPlayListChange());
    // The fixture owns the list. Left as a child, it would be deleted by the host at the end of
    // this test and again by the fixture.
    list->setParent(nullptr);
}

} // namespace
