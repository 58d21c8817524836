#include "views/list/KXList.h"

#include "ListTestSupport.h"

#include "browse/KXFilterList.h"
#include "browse/KXFilters.h"
#include "views/list/KXControlWithDBItems.h"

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
    IKXControlWithDBItems* target = nullptr;
};

TEST_F(ListCommandTargetTest, TheInterfaceAnswersForTheRowsAndTheSelection)
{
    EXPECT_EQ(target->KXControl(), list.get());
    EXPECT_EQ(target->GetDataSet(), document.get());
    EXPECT_EQ(target->GetItemsCount(), 5);
    EXPECT_EQ(target->AllStoredItems(), ids);
    EXPECT_FALSE(target->ControlElIsMultiBaseEl());
    EXPECT_FALSE(target->cbCanCopy());
    EXPECT_FALSE(target->cbCanCrop());
    list->selectionModel()->setCurrentIndex(list->Model().index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(target->GetSelCount(), 2);
    EXPECT_EQ(target->GetSelectedItems(), (TDBFieldIDList{ids[1], ids[3]}));
    EXPECT_EQ(target->GetFocusedID(), ids[3]);
    EXPECT_TRUE(target->cbCanCopy());
    EXPECT_TRUE(target->cbCanCrop());
}

TEST_F(ListCommandTargetTest, SelectedPlayListsNamesOnlyAShownPlayList)
{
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
    EXPECT_EQ(redirect.Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(list->Items(), ids);
}

TEST_F(ListCommandTargetTest, AFilterNameTheDocumentLacksChangesNothing)
{
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_FALSE(list->Filtrate("Нет такого"));
    EXPECT_FALSE(list->SelForFilter("Нет такого"));
    EXPECT_EQ(list->Items(), ids);
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[1]});
}

TEST_F(ListCommandTargetTest, FilterNamesMatchIgnoringTheCaseOfCyrillicLetters)
{
    document->FilterList()->Add("Ёлки Ария")->AddFrame(fkxArtist, "Ария", 0, 0, 0, 0, 5, false, false);
    EXPECT_TRUE(list->SelForFilter("ёлки арИЯ"));
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[3]});
    EXPECT_TRUE(list->Filtrate("КИНО"));
    EXPECT_EQ(list->Items(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_FALSE(list->Filtrate("Кин"));
}

TEST_F(ListCommandTargetTest, SelectingByFilterOrFlagReplacesTheSelectionOnlyWhenARowPasses)
{
    list->selectionModel()->select(list->Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_FALSE(list->SelForUserFlag());
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[1]});

    EXPECT_TRUE(list->SelForFilter("Кино"));
    EXPECT_EQ(list->SelectedItems(), (TDBFieldIDList{ids[0], ids[2], ids[4]}));
    EXPECT_EQ(list->GetFocusedID(), ids[0]);

    db().SetUserFlag(ids[3], true);
    EXPECT_TRUE(list->SelForUserFlag());
    EXPECT_EQ(list->SelectedItems(), TDBFieldIDList{ids[3]});
}

} // namespace
