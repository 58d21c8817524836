/*
 * Checks the list model's cell texts, hiding, removal and group marks against a small catalogue.
 * Two numberings matter here: an entry is a position in the full item list, a row is a position
 * among the visible entries. Visibility and marks go by entry, while model indexes and RowItem go
 * by row, so hiding shifts rows but leaves entries and their marks in place.
 */
#include "views/models/KXListModel.h"

#include "ModelsTestSupport.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

class ListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ids = AddSongs(db, {{"Кино", "Группа крови", 255},
                            {"ДДТ", "Осень", 128},
                            {"Аквариум", "Город золотой", 0}});
        // The third column has no field, only a template, and takes -1 as its field; the others
        // show a field and leave the template empty.
        model.SetColumns({{fkxArtist, {}, "Исполнитель", Qt::AlignLeft},
                          {fkxRate, {}, "Рейтинг", Qt::AlignHCenter},
                          {-1, "%2 — %1", "Исполнитель — Название", Qt::AlignLeft},
                          {fkxComment, {}, "Комментарий", Qt::AlignLeft}});
        db.SetComment(ids[0], "Первая строка\r\nвторая строка");
        model.SetItems(ids);
    }

    QString Text(int row, int column, int role = Qt::DisplayRole)
    {
        return model.data(model.index(row, column), role).toString();
    }

    TKXDataBase db;
    TDBFieldIDList ids;
    TKXListModel model{&db};
    // Declared after the model it watches, and the model after its catalogue, since each is
    // initialised with the address of the one before. Fatal mode aborts the run at the first
    // inconsistent model signal.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ListModelTest, CellsAskTheCatalogueByColumnKind)
{
    EXPECT_EQ(Text(0, 0), "Кино");
    EXPECT_EQ(Text(0, 2), "Кино — Группа крови");
    EXPECT_EQ(Text(0, 3), "Первая строка") << "cells show the first line only";
    EXPECT_EQ(Text(0, 3, Qt::ToolTipRole), "Первая строка\r\nвторая строка");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Исполнитель — Название");
    // The catalogue's texts are read when painted: a changed value shows without a refill.
    db.SetArtist(ids[1], "Наутилус");
    EXPECT_EQ(Text(1, 0), "Наутилус");
}

TEST_F(ListModelTest, ControlColumnsShowTextOnlyInEditorMode)
{
    EXPECT_EQ(Text(0, 1), "");
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid()) << "the rating has no tooltip";
    model.SetControlColumnsShowText(true);
    EXPECT_EQ(Text(0, 1), RateToStars(255));
    EXPECT_EQ(Text(0, 0, Qt::ToolTipRole), "Кино");
}

TEST_F(ListModelTest, TemplateThatCannotRenderGivesAnEmptyCell)
{
    model.SetColumns({{-1, "%Ж", "плохой", Qt::AlignLeft}});
    EXPECT_EQ(Text(0, 0), "");
}

TEST_F(ListModelTest, HidingEntriesKeepsPersistentIndexesOnTheirEntries)
{
    const QPersistentModelIndex last = model.index(2, 0);
    const QPersistentModelIndex middle = model.index(1, 0);
    // Hiding entry 1 moves entry 2 from row 2 to row 1. The index on the hidden entry becomes
    // invalid and does not come back when everything is shown again.
    model.SetVisibility([&](int, TDBFieldID item) { return item != ids[1]; });
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(last.row(), 1);
    EXPECT_FALSE(middle.isValid());
    EXPECT_EQ(model.RowOfEntry(1), -1);
    EXPECT_EQ(model.RowItem(1), ids[2]);
    model.SetVisibility([](int, TDBFieldID) { return true; });
    EXPECT_TRUE(model.AllVisible());
    EXPECT_EQ(last.row(), 2);
}

TEST_F(ListModelTest, RemovingEntriesKeepsTheOthersMarksAndIndexes)
{
    model.SetGroupMarks({kxgmGroupEnd, kxgmGroupStart | kxgmOddGroup, kxgmGroupStart});
    const QPersistentModelIndex last = model.index(2, 3);
    model.SetVisibility([&](int entry, TDBFieldID) { return entry != 1; });
    // Entry 0 goes, so the hidden entry 1 becomes entry 0 and the visible entry 2 becomes entry 1.
    // The latter is now the only row, which is why the persistent index reads row 0.
    EXPECT_TRUE(model.RemoveEntries([&](TDBFieldID item) { return item == ids[0]; }));
    EXPECT_EQ(model.EntryCount(), 2);
    EXPECT_EQ(model.rowCount(), 1) << "the hidden entry stays hidden";
    // The argument is an entry: this is the mark of the hidden one, moved down together with it.
    EXPECT_EQ(model.GroupMark(0), kxgmGroupStart | kxgmOddGroup);
    EXPECT_EQ(last.row(), 0);
    EXPECT_EQ(last.column(), 3);
    // False means that nothing matched.
    EXPECT_FALSE(model.RemoveEntries([](TDBFieldID) { return false; }));
}

TEST_F(ListModelTest, RowsCarryIDsAndMarksForTheView)
{
    model.SetGroupMarks({0, kxgmGroupStart | kxgmOddGroup, kxgmGroupStart});
    EXPECT_EQ(model.data(model.index(1, 0), TKXListModel::ItemIDRole).value<quintptr>(), quintptr(ids[1]));
    EXPECT_EQ(model.data(model.index(1, 0), TKXListModel::GroupMarkRole).toInt(), kxgmGroupStart | kxgmOddGroup);
    model.SetItems(ids);
    EXPECT_EQ(model.GroupMark(1), 0) << "a new filling starts without marks";
}

} // namespace
