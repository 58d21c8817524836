/*
 * Exercises a bounded back-and-forward history, first with plain integers and then with records
 * that own or borrow play lists. Adding makes the new element current, stepping moves the current
 * one, and Records reads the whole queue by stepping through it and putting the current one back.
 * MaxCount is set before anything is added. The expected lists are one longer than Count, because
 * one older element stays in front as the place to step back to.
 */
#include "catalogue/KXDataBase.h"
#include "views/history/KXHistoryRecords.h"

#include <gtest/gtest.h>

namespace {

using TIntHistory = THistory<int>;

// The records from the oldest element to the newest, and the current one's.
std::vector<int> Records(TIntHistory& history)
{
    // Reading moves the current element, so its position is saved here and restored at the end.
    // The steps also fire OnChange, which matters to a test that counts changes.
    const TIntHistory::TDec current = history.Current();
    while (history.GoPrev()) {}
    // The oldest record is read before the loop, which starts by stepping forward and would miss
    // it. CurItem can be followed without a check because a history is never empty.
    std::vector<int> records{*history.CurItem()};
    while (history.GoNext())
        records.push_back(*history.CurItem());
    history.SetCurrent(current);
    return records;
}

void AddValues(TIntHistory& history, std::initializer_list<int> values)
{
    for (int value : values)
        *history.Add() = value;
}

} // namespace

TEST(History, BoundKeepsTheNewestAndOneOlderElement)
{
    TIntHistory history;
    history.MaxCount = 3;
    int changes = 0;
    history.OnChange = [&](TIntHistory*) { ++changes; };
    AddValues(history, {1, 2, 3, 4, 5});
    EXPECT_EQ(history.Count(), 3);
    // With a bound of 3, the elements 3, 4 and 5 are counted and 2 stays as the older one; 1 and
    // the initial 0 have dropped out.
    EXPECT_EQ(Records(history), std::vector<int>({2, 3, 4, 5}));
    EXPECT_EQ(*history.CurItem(), 5);
    // A lower limit and not an exact number, since Records has stepped through the queue by now
    // and its steps report too.
    EXPECT_GE(changes, 5);
}

TEST(History, AddingAfterGoingBackDropsTheNewerElements)
{
    TIntHistory history;
    history.MaxCount = 10;
    AddValues(history, {1, 2, 3, 4});
    EXPECT_TRUE(history.GoPrev());
    EXPECT_TRUE(history.GoPrev());
    EXPECT_TRUE(history.CanGoNext());
    AddValues(history, {9});
    // Two steps back from 4 lead to 2, so adding 9 drops 3 and 4. The leading 0 is the element the
    // history began with, and Count leaves it out.
    EXPECT_EQ(Records(history), std::vector<int>({0, 1, 2, 9}));
    EXPECT_EQ(history.Count(), 3);
    EXPECT_FALSE(history.CanGoNext());
}

TEST(History, MovesPastTheEndsFailButStillReport)
{
    TIntHistory history;
    history.MaxCount = 5;
    AddValues(history, {1});
    int changes = 0;
    history.OnChange = [&](TIntHistory*) { ++changes; };
    EXPECT_FALSE(history.GoNext());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(history.GoPrev());
    EXPECT_FALSE(history.GoPrev());
    // One report from the failed step forward, one from the step back to the initial element and
    // one from the failed step before it.
    EXPECT_EQ(changes, 3);
    history.GoEnd();
    EXPECT_EQ(*history.CurItem(), 1);
}

TEST(History, CurrentOfAnotherQueueIsIgnoredAndAssignKeepsTheCurrentPosition)
{
    TIntHistory history;
    history.MaxCount = 10;
    AddValues(history, {1, 2, 3});
    history.GoPrev();
    const TIntHistory::TDec middle = history.Current();

    TIntHistory copy;
    copy.Assign(&history);
    EXPECT_EQ(copy.MaxCount, 10);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(*copy.CurItem(), 2);
    EXPECT_EQ(Records(copy), std::vector<int>({0, 1, 2, 3}));
    *copy.CurItem() = 20;
    EXPECT_EQ(*history.CurItem(), 2); // the records are copies

    int changes = 0;
    copy.OnChange = [&](TIntHistory*) { ++changes; };
    // The position was taken from the other history, so the copy neither moves nor reports, even
    // though it has an element at the same place.
    copy.SetCurrent(middle);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(*copy.CurItem(), 20);

    copy.Assign(nullptr);
    EXPECT_TRUE(copy.IsClear());
    EXPECT_EQ(changes, 1);
}

TEST(History, StateRecordsCopyTheirListsDeeplyAndFreeOnlyWhatTheyOwn)
{
    TKXDataBase db;
    TKXMultiQueryParam query;
    const TDBFieldID a = db.AddFile(QStringLiteral("C:\\Музыка\\a.mp3"), query);
    const TDBFieldID b = db.AddFile(QStringLiteral("C:\\Музыка\\b.mp3"), query);
    ASSERT_TRUE(a && b);
    // Declared before the histories, so it outlives the record that will point to it.
    TCustomDBPlayList linked(&db, idumDelete, nullptr, {a});

    TListFillHistory fills;
    fills.MaxCount = 100;
    TListFillHistoryData* filling = fills.Add();
    filling->TreePath = QStringLiteral("Исполнители\\Кино");
    filling->Selected = std::make_unique<TDBIDList>(&db, idumDelete, TDBFieldIDList{b});
    filling->ListData = std::make_unique<TPlayListHistoryData>();
    // IsLink is left unset here, so the record owns this list and frees it.
    filling->ListData->PlayList = new TCustomDBPlayList(&db, idumDelete, nullptr, {a, b});
    filling->ListData->Title = QStringLiteral("Группа крови");
    filling->UndoList = std::make_unique<TPlayListHistory>();
    filling->UndoList->MaxCount = 300;
    TPlayListHistoryData* step = filling->UndoList->Add();
    step->PlayList = &linked;
    // Marks the list as borrowed. It lives on the stack, so a record that tried to free it would
    // corrupt memory.
    step->IsLink = true;

    TListFillHistory copy;
    copy.Assign(&fills);
    TListFillHistoryData* copied = copy.CurItem();
    ASSERT_TRUE(copied && copied->ListData && copied->Selected && copied->UndoList);
    EXPECT_EQ(copied->TreePath, filling->TreePath);
    EXPECT_NE(copied->ListData->PlayList, filling->ListData->PlayList);
    EXPECT_EQ(copied->ListData->PlayList->List, (TDBFieldIDList{a, b}));
    // The copied play list does not take over the source's idumDelete; it is given idumSetToNull.
    EXPECT_EQ(copied->ListData->PlayList->AutoUpdateMode(), idumSetToNull);
    EXPECT_EQ(copied->ListData->Title, QStringLiteral("Группа крови"));
    EXPECT_NE(copied->Selected.get(), filling->Selected.get());
    EXPECT_EQ(copied->Selected->List, TDBFieldIDList{b});
    EXPECT_EQ(copied->UndoList->MaxCount, 300);
    EXPECT_EQ(copied->UndoList->CurItem()->PlayList, &linked); // a link stays a link

    fills.Clear();
    copy.Clear(); // frees the copies, never the linked list
    EXPECT_EQ(linked.List, TDBFieldIDList{a});
    EXPECT_NE(copy.CurItem(), nullptr); // never empty
}
