/*
 * Gives each derived test a visible list inside a host widget and a fresh document with five
 * songs, two of them by the same artist. SetUp leaves the list empty: a test calls FillAll or its
 * own SetItems before it selects rows or reads columns. The filter setting and the duplicate mode
 * are global, so SetUp resets both before anything is built.
 */
#pragma once
// A shown catalogue list of five songs (artist and title columns) for the filter, editing,
// state and history tests. The settings every list shares start from their defaults.

#include "ListTestSupport.h"

#include "catalogue/KXPlayLists.h"
#include "views/list/KXListFilter.h"

#include <QApplication>
#include <gtest/gtest.h>

class SongListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ListFilterSetting() = TListFilterSetting{DefaultListFilterFields(), fmoContains, false};
        DefaultPlayListDupMode = pldupAcept;
        document = NewListDocument(dir);
        ids = AddSongs(db(), {{"Кино", "Звезда по имени Солнце"},
                              {"ДДТ", "Осень"},
                              {"Аквариум", "Город золотой"},
                              {"Кино", "Группа крови"},
                              {"Ария", "Беспечный ангел"}});
        host.resize(600, 400);
        list = new TKXList(document.get(), &host);
        list->SetColumnSet({{fkxArtist, 150}, {fkxTitle, 250}});
        list->setGeometry(0, 0, 600, 400);
        host.show();
        QApplication::processEvents();
    }
    void TearDown() override { DefaultPlayListDupMode = pldupUserQuery; }

    TKXDataBase& db() { return document->DataBase(); }
    QModelIndex Row(int row) { return list->Model().index(row, 0); }
    // Replaces the selection with the given rows. A focus of -1 leaves the current index alone;
    // otherwise NoUpdate moves it without touching the selection, so focus may lie on an
    // unselected row.
    void Select(std::initializer_list<int> rows, int focus = -1)
    {
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(Row(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (focus >= 0)
            list->selectionModel()->setCurrentIndex(Row(focus), QItemSelectionModel::NoUpdate);
    }
    QStringList Artists() { return Column(*list, 0); }
    QStringList Titles() { return Column(*list, 1); }
    void FillAll() { list->SetItems(ids, kxlkAll, nullptr, "Все"); }

    QTemporaryDir dir;
    std::unique_ptr<TKXDataSet> document;
    TDBFieldIDList ids;
    QWidget host;
    TKXList* list = nullptr; // owned by host
};
