/*
 * Checks the binary form in which the main window's state is kept, by writing it to memory and
 * reading it back. TKXMainBlock carries the tree states, page numbers and update time; TKXTabState
 * carries the tabs with their lists and needs a catalogue to find linked play lists again. Helpers
 * build the bytes by hand or through Write, and the tests then cut or alter them to see what the
 * readers keep, replace or refuse.
 */
#include "mainwindow/KXMainBlock.h"
#include "catalogue/KXDataBase.h"
#include "util/BroxStreamUtils.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Appends the four bytes lowest first, so 12 becomes 0C 00 00 00. The cast to unsigned keeps the
// shift well defined for negative values.
void Int(QByteArray& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((uint32_t(value) >> (8 * i)) & 0xFF));
}

// One page's tree state: "Рок" (focused) with the child "Кино" (selected).
QByteArray SelectionStates()
{
    QByteArray bytes;
    Int(bytes, 1); // one page
    Int(bytes, 3); // its index
    Int(bytes, 0); // the scroll offset, X and Y
    Int(bytes, 12);
    QBuffer level(&bytes);
    level.open(QIODevice::WriteOnly | QIODevice::Append);
    Int(bytes, 1);
    // Int appended to the array behind the buffer's back, so the buffer's position has to be moved
    // to the new end; otherwise the string would overwrite the count.
    level.seek(bytes.size());
    WriteStreamString(QStringLiteral("Рок"), level);
    // The length is given because the bytes contain zeros, at which a plain string would end.
    level.write(QByteArray("\x00\x01\x02", 3));
    level.close();
    Int(bytes, 1);
    // Opening with Append puts the position at the end, behind the count just added, so no seek is
    // needed this time.
    level.open(QIODevice::WriteOnly | QIODevice::Append);
    WriteStreamString(QStringLiteral("Кино"), level);
    level.write(QByteArray("\x01\x00\x01", 3));
    return bytes;
}

QByteArray Written(const TKXMainBlock& block)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    block.Write(stream);
    return stream.data();
}

// Takes the bytes by value because QBuffer works on an array it may change. The block is returned
// even if reading failed, so that a test can look at what it then holds; ok may be null.
TKXMainBlock Read(QByteArray bytes, bool* ok = nullptr)
{
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TKXMainBlock block;
    const bool read = block.Read(stream);
    if (ok)
        *ok = read;
    return block;
}

TEST(KXMainBlockTest, WhatTheViewsKeepRoundTripsUnchanged)
{
    TKXMainBlock block;
    block.SelectionStates = SelectionStates();
    block.ActiveTreePage = 4;
    block.AddTreeState = QByteArray("папки добавления");
    block.CMTreeState = QByteArray("папки копирования");
    block.LastDBUpdate = 46000.25;
    block.StructTreePage = 2;
    const QByteArray bytes = Written(block);

    bool ok = false;
    const TKXMainBlock read = Read(bytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.SelectionStates, block.SelectionStates);
    EXPECT_EQ(read.ActiveTreePage, 4);
    EXPECT_EQ(read.AddTreeState, block.AddTreeState);
    EXPECT_EQ(read.CMTreeState, block.CMTreeState);
    EXPECT_DOUBLE_EQ(read.LastDBUpdate, 46000.25);
    EXPECT_EQ(read.StructTreePage, 2);
    // Writing the read block again must give the same bytes, which also covers whatever the single
    // comparisons above leave out.
    EXPECT_EQ(Written(read), bytes);
}

TEST(KXMainBlockTest, DamagedOrUnknownPartsEndTheReadingWithinTheBytes)
{
    TKXMainBlock block;
    block.SelectionStates = SelectionStates();
    block.LastDBUpdate = 1.0;
    const QByteArray whole = Written(block);

    // A reading that fails sets the update time to the current time. The stored time is 1.0, far
    // below this value, so the comparisons tell a replaced time from a stored one.
    const double before = NowAsDateTime();
    // Three bytes do not even hold one 32-bit number; the other cuts end the block further in.
    for (const qsizetype cut : {qsizetype(3), qsizetype(20), qsizetype(40)}) {
        bool ok = true;
        const TKXMainBlock read = Read(whole.left(cut), &ok);
        EXPECT_FALSE(ok) << cut;
        EXPECT_GE(read.LastDBUpdate, before) << cut;
    }

    // A count far beyond the bytes, and levels nested deeper than any tree.
    QByteArray huge;
    // Four bytes that announce 2 147 483 647 entries with nothing behind them.
    Int(huge, 0x7FFFFFFF);
    EXPECT_GE(Read(huge).LastDBUpdate, before);
    QByteArray deep;
    Int(deep, 1);
    Int(deep, 0);
    for (int level = 0; level < 200; ++level) {
        Int(deep, 1);
        deep.append(QByteArray("\x02\x00\x00\x00\xFF\xFE", 6)).append(QByteArray("\x00\x00\x02", 3));
    }
    bool ok = true;
    Read(deep, &ok);
    EXPECT_FALSE(ok);

    // Tabs with records of lists are left as they are; the time becomes now.
    QByteArray tabs = whole.left(whole.size() - 12 - 8); // up to the tabs' version
    Int(tabs, 1); // one tab
    Int(tabs, 0);
    tabs.append(QByteArray(40, '\0'));
    EXPECT_GE(Read(tabs).LastDBUpdate, before);
}

// Two tabs: a private list of two items and one of the catalogue's play lists, locked.
TKXTabState TwoTabs(TKXDataBase& db, TCustomDBPlayList* catalogueList, const TDBFieldIDList& items)
{
    TKXTabState state;
    state.ActiveTab = 1;
    for (int i = 0; i < 2; ++i) {
        auto record = std::make_unique<TKXTabRecord>();
        record->Fill.ListData = std::make_unique<TPlayListHistoryData>();
        TPlayListHistoryData& list = *record->Fill.ListData;
        if (i == 0) {
            // A list made for this tab alone, with IsLink left unset. The other tab points to a
            // list that the catalogue owns, and its IsLink says that the tab only shows it.
            list.PlayList = new TCustomDBPlayList(&db, idumDelete, nullptr, items);
            list.ItemType = 'S';
            list.Title = QStringLiteral("Найдено: «Кино»");
            list.SelectedIdxs = {1};
        } else {
            list.PlayList = catalogueList;
            list.IsLink = true;
            list.ItemType = 'T';
            list.Title = QStringLiteral("Любимые");
            record->Locked = true;
        }
        list.Sorted = true;
        list.SortDirection = -1;
        list.SortField = fkxTitle;
        record->Columns = {{fkxArtist, 180}, {fkxTitle, 260}};
        record->ViewType = 1;
        record->GroupField = fkxAlbum;
        // Moving the pointer does not move the record, so the reference list stays good up to
        // here.
        state.Tabs.push_back(std::move(record));
    }
    return state;
}

// Writes two tabs once and then uses the bytes whole, turned into the older version and cut short.
// After that come a linked list unknown to the catalogue and bytes of another kind.
TEST(KXMainBlockTest, TabRecordsRoundTripInEveryVersionAndStopAtDamage)
{
    TKXDataBase db;
    TKXMultiQueryParam query;
    const TDBFieldIDList items{db.AddFile(QStringLiteral("C:\\Музыка\\Кино - Звезда.mp3"), query),
                               db.AddFile(QStringLiteral("C:\\Музыка\\Кино - Кукушка.mp3"), query)};
    TCustomDBPlayList favourites(&db, idumDelete, nullptr, {items[1]});
    favourites.SetName(QStringLiteral("Любимые"));
    // Add returns an index, and GetItem gives the catalogue's own list. That pointer, not the
    // local favourites, goes into the tab, and reading has to arrive at the same one.
    TCustomDBPlayList* inCatalogue = db.PlayLists()->GetItem(db.PlayLists()->Add(favourites));
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    TwoTabs(db, inCatalogue, items).Write(written, &db);
    const QByteArray bytes = written.data();

    // There are three outcomes: true for a state that was read, false for bytes that are no tab
    // state, and an exception for one that is damaged.
    auto read = [&db](QByteArray data, TKXTabState& state) {
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        return state.Read(stream, &db);
    };
    TKXTabState state;
    ASSERT_TRUE(read(bytes, state));
    ASSERT_EQ(state.Tabs.size(), 2u);
    EXPECT_EQ(state.ActiveTab, 1);
    const TPlayListHistoryData& found = *state.Tabs[0]->Fill.ListData;
    EXPECT_EQ(found.PlayList->List, items);
    EXPECT_FALSE(found.IsLink);
    EXPECT_EQ(found.ItemType, 'S');
    EXPECT_EQ(found.Title, QStringLiteral("Найдено: «Кино»"));
    EXPECT_EQ(found.SelectedIdxs, TBaseList{1});
    EXPECT_TRUE(found.Sorted);
    EXPECT_EQ(found.SortDirection, -1);
    EXPECT_EQ(found.SortField, fkxTitle);
    EXPECT_EQ(state.Tabs[0]->Columns, TKXListColumns({{fkxArtist, 180}, {fkxTitle, 260}}));
    EXPECT_EQ(state.Tabs[0]->ViewType, std::optional<uint8_t>(1));
    EXPECT_FALSE(state.Tabs[0]->Locked);
    const TPlayListHistoryData& linked = *state.Tabs[1]->Fill.ListData;
    // Compares addresses: the linked tab was resolved to the catalogue's list and did not get a
    // copy.
    EXPECT_EQ(linked.PlayList, inCatalogue);
    EXPECT_TRUE(linked.IsLink);
    EXPECT_EQ(linked.ItemType, 'T');
    EXPECT_TRUE(state.Tabs[1]->Locked);

    // Version 1 has no view type and group field.
    QByteArray older = bytes;
    // Byte 15 holds the version. Changing it keeps the length, so positions found in bytes are
    // also right in older.
    older[15] = 1;
    // The first record ends with its view type, 1, and its group field, so the position just
    // behind that pair is its end. The pair is removed there, and chop takes the same two bytes
    // from the second record, which ends the data.
    const qsizetype firstEnd = bytes.indexOf(QByteArray("\x01", 1) + char(fkxAlbum)) + 2;
    older.remove(firstEnd - 2, 2);
    older.chop(2);
    TKXTabState oldState;
    ASSERT_TRUE(read(older, oldState));
    ASSERT_EQ(oldState.Tabs.size(), 2u);
    EXPECT_FALSE(oldState.Tabs[0]->ViewType.has_value());
    EXPECT_TRUE(oldState.Tabs[1]->Locked);

    // A cut record ends the reading; the whole records before it stay.
    TKXTabState cut;
    // Ten bytes from the end lie inside the second record, so the first one is complete and is
    // kept although the reading throws.
    EXPECT_THROW(read(bytes.left(bytes.size() - 10), cut), ETabStateDamaged);
    EXPECT_TRUE(cut.Present);
    EXPECT_EQ(cut.Tabs.size(), 1u);
    // A linked play list that the catalogue does not have was the player's: it goes back into
    // the player's list, which the tab then shows without owning it.
    TCustomDBPlayList playerList(&db, idumDelete, nullptr);
    TKXTabState played;
    played.Tabs.push_back(std::make_unique<TKXTabRecord>());
    played.Tabs[0]->Fill.ListData = std::make_unique<TPlayListHistoryData>();
    TCustomDBPlayList shown(&db, idumDelete, nullptr, items);
    played.Tabs[0]->Fill.ListData->PlayList = &shown;
    // Marks the list as not owned by the tab; shown is a local variable that the record must not
    // delete.
    played.Tabs[0]->Fill.ListData->IsLink = true;
    played.Tabs[0]->Fill.ListData->ItemType = 'T';
    QBuffer playedBytes;
    playedBytes.open(QIODevice::WriteOnly);
    played.Write(playedBytes, &db);
    TKXTabState back;
    QBuffer playedStream;
    // setData does nothing on an open buffer, so it has to come before open.
    playedStream.setData(playedBytes.data());
    playedStream.open(QIODevice::ReadOnly);
    // The third argument is called with the stored list when the catalogue has no such list, and
    // the tab takes the list it returns. Here it copies the items into playerList and returns that
    // one.
    ASSERT_TRUE(back.Read(playedStream, &db, [&playerList](const TCustomDBPlayList& stored) {
        playerList.SetItems(stored.List);
        return &playerList;
    }));
    EXPECT_EQ(back.Tabs[0]->Fill.ListData->PlayList, &playerList);
    EXPECT_TRUE(back.Tabs[0]->Fill.ListData->IsLink);
    EXPECT_EQ(back.Tabs[0]->Fill.ListData->ItemType, 'T');
    EXPECT_EQ(playerList.List, items);

    // Something else than a tab state leaves the position and the tabs alone.
    TKXTabState none;
    // Foreign bytes give false and not an exception, and Present stays false, unlike after the cut
    // record above.
    EXPECT_FALSE(read(QByteArray("KXTabSetData_v1"), none));
    EXPECT_FALSE(none.Present);
}

} // namespace
