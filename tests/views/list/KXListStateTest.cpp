/*
 * Tests what a song list can save and bring back: undo and redo steps, states that hold a link to
 * a play list, and settings kept in the registry. An undo step stores rows, selection and focus,
 * and may carry old field values as well. Restoring has to cope with a catalogue that changed in
 * the meantime. The filter setting is reached through a free function rather than a list, so tests
 * that touch it change state outside their own list.
 */
#include "SongListFixture.h"

#include "catalogue/KXDBUndoList.h"
#include "platform/Registry.h"

#include <QHeaderView>
#include <QUuid>

namespace {

using ListStateTest = SongListTest;

TEST_F(ListStateTest, UndoOfADeletionBringsTheRowsBackWithTheSelectionAndRedoDeletesThemAgain)
{
    FillAll();
    Select({1, 3}, 3);
    list->DeleteSelection(true);
    ASSERT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    ASSERT_TRUE(list->CanUndoPlayListChange());
    EXPECT_FALSE(list->CanRedoPlayListChange());
    list->UndoPlayListChange();
    EXPECT_EQ(list->Items(), ids);
    EXPECT_EQ(list->SelectedIndexs(), (TBaseList{1, 3}));
    EXPECT_EQ(list->GetFocusedID(), ids[3]);
    // After an undo the current item is the step just taken back, the one redo would repeat.
    EXPECT_EQ(list->PlayListUndo().CurItem()->Action, "Удаление элементов");
    ASSERT_TRUE(list->CanRedoPlayListChange());
    list->RedoPlayListChange();
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_FALSE(list->CanRedoPlayListChange());
}

TEST_F(ListStateTest, UndoOfAValueEditRestoresTheOldValuesAndRedoTheNewOnes)
{
    FillAll();
    auto old = std::make_unique<TKXDBUndoList>(db());
    // The old title has to be read before SetTitle overwrites it. The list then takes over the
    // object that holds it.
    old->AddCurValueOf(fkxTitle, ids[1]);
    list->AddCurStateToUndo("Вставка", std::move(old));
    db().SetTitle(ids[1], "Зима");
    list->UndoPlayListChange();
    EXPECT_EQ(db().FieldAsString(fkxTitle, ids[1], true), "Осень");
    list->RedoPlayListChange();
    EXPECT_EQ(db().FieldAsString(fkxTitle, ids[1], true), "Зима");
    // A second undo after the redo shows that a step can be walked in both directions repeatedly,
    // not just once.
    list->UndoPlayListChange();
    EXPECT_EQ(db().FieldAsString(fkxTitle, ids[1], true), "Осень");
}

TEST_F(ListStateTest, ANewFillingEmptiesTheHistoryAndThe301stStepDropsTheOldest)
{
    FillAll();
    // One step more than the limit: steps 0 to UndoSteps, of which step 0 is pushed out. Undoing
    // to the end then takes exactly UndoSteps calls and stops at step 1.
    for (int step = 0; step < TKXList::UndoSteps + 1; ++step)
        list->AddCurStateToUndo(QString::number(step));
    EXPECT_EQ(list->PlayListUndo().Count(), TKXList::UndoSteps);
    int back = 0;
    while (list->CanUndoPlayListChange()) {
        list->UndoPlayListChange();
        ++back;
    }
    EXPECT_EQ(back, TKXList::UndoSteps);
    EXPECT_EQ(list->PlayListUndo().CurItem()->Action, "1") << "step 0 fell out";
    list->SetItems({ids[0]}, kxlkFound, nullptr, "Найдено");
    EXPECT_FALSE(list->CanUndoPlayListChange());
    EXPECT_FALSE(list->CanRedoPlayListChange());
}

TEST_F(ListStateTest, RecordsDeletedAfterAStepAreMissingWhenItIsUndone)
{
    FillAll();
    Select({0, 4}, 4);
    list->DeleteSelection(true);
    db().Del(ids[2]); // the deletion is broadcast at once: the list drops the row
    ASSERT_EQ(list->Items(), (TDBFieldIDList{ids[1], ids[3]}));
    // The step stored five rows with rows 0 and 4 selected. Without ids[2] the song of row 4 comes
    // back in row 3, so the stored index has to shift from 4 to 3 to stay on its record.
    list->UndoPlayListChange();
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[1], ids[3], ids[4]}));
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[0], ids[4]})) << "the indexes follow their records";
    EXPECT_EQ(list->GetFocusedID(), ids[4]);
}

TEST_F(ListStateTest, ALinkedStateShowsThePlayListAsItIsNow)
{
    TCustomDBPlayList playList(&db(), idumDelete, nullptr, {ids[0], ids[1]});
    list->SetItems(playList.List, kxlkPlayList, &playList, "Вечер");
    TPlayListHistoryData state;
    // The last argument asks for a link: the state keeps the address of the play list, which must
    // therefore outlive the state.
    list->SaveCurStateTo(state, false, true);
    EXPECT_TRUE(state.IsLink);
    EXPECT_EQ(state.PlayList, &playList);
    // Changed after the save, so the restored list has to show these three songs and not the two
    // that were on display then.
    playList.SetItems({ids[2], ids[3], ids[4]});
    list->SetItems({ids[0]}, kxlkFound, nullptr, "Найдено");
    list->RestoreStateFrom(state, false);
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[2], ids[3], ids[4]}));
    EXPECT_EQ(list->ItemType(), kxlkPlayList);
    EXPECT_EQ(list->Title(), "Вечер");
}

TEST_F(ListStateTest, SaveThenLoadRestoresColumnsWidthsSortAndTheSharedFilter)
{
    // A fresh UUID keeps test runs from reading each other's values.
    const QString key = "Software\\BROX\\Korvex\\Тест\\" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    list->SetColumnSet({{fkxTitle, 210}, {fkxArtist, 130}, {fkxAlbum, 90}});
    FillAll();
    list->HeaderClick(1);
    ASSERT_TRUE(WaitForFill(*list));
    list->HeaderClick(1); // descending
    ASSERT_TRUE(WaitForFill(*list));
    ListFilterSetting() = TListFilterSetting{{fkxAlbum, fkxGenre}, fmoWholeWords, true};
    ASSERT_TRUE(list->SaveState(key));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    // Three columns at 8 bytes each. The filter fields below take one byte each.
    EXPECT_EQ(reg.ReadBinaryData("Columns").size(), 24);
    EXPECT_EQ(reg.ReadBinaryData("ColumnsToFiltrate"), QByteArray() + char(fkxAlbum) + char(fkxGenre));
    EXPECT_EQ(reg.ReadInteger("SortDirection"), -1);

    // Reset to the defaults, so that the values checked at the end can only come from LoadState.
    ListFilterSetting() = TListFilterSetting{};
    TKXList loaded(document.get(), &host);
    // Filled before loading, so that LoadState has rows to sort and their order can be checked.
    loaded.SetItems(ids, kxlkAll, nullptr, "Все");
    ASSERT_TRUE(loaded.LoadState(key));
    ASSERT_TRUE(WaitForFill(loaded));
    const TKXListColumns columns = loaded.ColumnSet();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].Field, fkxTitle);
    EXPECT_EQ(columns[0].Width, 210);
    EXPECT_EQ(columns[1].Field, fkxArtist);
    EXPECT_EQ(columns[2].Field, fkxAlbum);
    EXPECT_EQ(loaded.SortColumn(), 1);
    EXPECT_EQ(loaded.SortDirection(), -1);
    EXPECT_EQ(loaded.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Column(loaded, 1).front(), "Кино");
    EXPECT_EQ(ListFilterSetting().Fields, (TFieldSet{fkxAlbum, fkxGenre}));
    EXPECT_EQ(ListFilterSetting().Mode, fmoWholeWords);
    EXPECT_TRUE(ListFilterSetting().CaseSens);
}

TEST_F(ListStateTest, AMissingKeyGivesTheDefaultsSortedByArtist)
{
    FillAll();
    // False tells only that the key is missing. The defaults are applied all the same and start a
    // sort, hence the wait.
    EXPECT_FALSE(list->LoadState("Software\\BROX\\Korvex\\Нет такого ключа"));
    ASSERT_TRUE(WaitForFill(*list));
    EXPECT_EQ(list->ColumnSet().size(), TKXList::GetDefaultColumnSet().size());
    EXPECT_TRUE(list->Sorted());
    EXPECT_EQ(list->SortField(), fkxArtist);
    EXPECT_EQ(list->SortDirection(), 1);
    EXPECT_EQ(ListFilterSetting().Fields, (TFieldSet{fkxTitle, fkxArtist, fkxAlbum, fkxFilePath}));
    EXPECT_EQ(ListFilterSetting().Mode, fmoContains);
}

} // namespace
