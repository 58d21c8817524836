/*
 * Drives the dual list helper through its button handlers and its drop calls on two real tree
 * lists, and reads the resulting order back as names. The fixture fills and shows both lists anew
 * for each test and counts the data change calls, so a test can tell whether a move was reported.
 */
#include "controls/DualVlistHelper.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class DualVlistHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (QTreeWidget* list : {&Allow, &Visible}) {
            list->setHeaderHidden(true);
            // Tall enough that y 280 lies below the last row, which one drop relies on.
            list->resize(200, 300);
        }
        for (const char* name : {"Исполнитель", "Альбом", "Год", "Жанр"})
            new QTreeWidgetItem(&Allow, {QString::fromUtf8(name)});
        for (const char* name : {"Название", "Длительность"})
            new QTreeWidgetItem(&Visible, {QString::fromUtf8(name)});
        Helper.OnDataChange = [this](TDualVlistHelper*) { ++DataChanges; };
        Allow.show();
        Visible.show();
    }

    static QStringList Names(QTreeWidget& list)
    {
        QStringList names;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            names << list.topLevelItem(row)->text(0);
        return names;
    }
    static void Select(QTreeWidget& list, std::initializer_list<int> rows)
    {
        list.clearSelection();
        for (int row : rows)
            list.topLevelItem(row)->setSelected(true);
    }
    // A point just above the row's bottom edge, which a drop reads as after that row. The list
    // must be shown and laid out for the rectangle to be real.
    static QPoint LowerHalfOf(QTreeWidget& list, int row)
    {
        const QRect rect = list.visualItemRect(list.topLevelItem(row));
        return QPoint(rect.center().x(), rect.bottom() - 1);
    }

    QTreeWidget Allow;
    QTreeWidget Visible;
    // Declared after the lists, as it takes their addresses, and so destroyed before them.
    TDualVlistHelper Helper{&Allow, &Visible};
    int DataChanges = 0;
};

} // namespace

TEST_F(DualVlistHelperTest, AddingAppendsInOrderAndLeavesTheChangedMarkDraggingSetsIt)
{
    Select(Allow, {1, 3});
    Helper.AddToVisButtonClick();
    EXPECT_EQ(Names(Visible), QStringList({"Название", "Длительность", "Альбом", "Жанр"}));
    EXPECT_EQ(Names(Allow), QStringList({"Исполнитель", "Год"}));
    EXPECT_FALSE(Helper.DataIsChanged());

    Select(Allow, {0});
    ASSERT_TRUE(Helper.CanDrop(&Allow, &Visible, QPoint(5, 5)));
    // Row 0 is the first name, so its lower half puts the item at index 1.
    Helper.Drop(&Allow, &Visible, LowerHalfOf(Visible, 0));
    EXPECT_EQ(Names(Visible), QStringList({"Название", "Исполнитель", "Длительность", "Альбом", "Жанр"}));
    EXPECT_TRUE(Helper.DataIsChanged());
    EXPECT_EQ(DataChanges, 1);
}

TEST_F(DualVlistHelperTest, DragRulesRefuseTheAvailableListOntoItselfAndOntoSelectedItems)
{
    Select(Visible, {1});
    EXPECT_TRUE(Helper.CanDrop(&Visible, &Allow, QPoint(5, 5)));
    EXPECT_FALSE(Helper.CanDrop(&Allow, &Allow, QPoint(5, 5)));
    EXPECT_FALSE(Helper.CanDrop(nullptr, &Visible, QPoint(5, 5)));
    // Row 1 is selected and refuses the drop; row 0 is not and takes it.
    EXPECT_FALSE(Helper.CanDrop(&Visible, &Visible, LowerHalfOf(Visible, 1)));
    EXPECT_TRUE(Helper.CanDrop(&Visible, &Visible, LowerHalfOf(Visible, 0)));

    Helper.Drop(&Visible, &Allow, QPoint(5, 280)); // below every item: to the end
    EXPECT_EQ(Names(Allow).last(), QStringLiteral("Длительность"));
    EXPECT_EQ(Names(Visible), QStringList({"Название"}));
}

TEST_F(DualVlistHelperTest, MoveButtonsReorderAndReportAndKeepTheListAtItsEnds)
{
    Select(Visible, {1});
    QTreeWidgetItem* reported = nullptr;
    Helper.OnVisibleListChange = [&](QTreeWidgetItem* item) { reported = item; };
    Helper.MoveUpBtnClick();
    EXPECT_EQ(Names(Visible), QStringList({"Длительность", "Название"}));
    EXPECT_EQ(reported->text(0), QStringLiteral("Длительность"));
    EXPECT_EQ(DataChanges, 1);
    Helper.MoveUpBtnClick(); // already first
    EXPECT_EQ(Names(Visible), QStringList({"Длительность", "Название"}));
    // The moved item is still the selected one, so a single step down restores the first order.
    // The count of 2 covers one move up and one down; the try at the top added none.
    Helper.MoveDownBtnClick();
    EXPECT_EQ(Names(Visible), QStringList({"Название", "Длительность"}));
    EXPECT_EQ(DataChanges, 2);
}
