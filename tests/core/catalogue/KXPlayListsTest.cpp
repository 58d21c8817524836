/*
 * Checks lists of catalogue items, the play lists and the collection that owns them: how they
 * react to deleted items, duplicates, batches and damaged streams. Items are made through Add and
 * compared by ID, so a test can state the full expected content of a list. TPlayListRecorder
 * listens beside the catalogue and keeps the reasons it hears, which the batch tests compare in
 * order. Stream tests put records together by hand from StreamString and Bytes, which pins the
 * stored layout and not just a round trip.
 */
#include "catalogue/KXPlayLists.h"

#include "catalogue/KXDataBase.h"
#include "util/BroxStreamUtils.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <atomic>
#include <thread>

namespace {

// Decodes the literal as UTF-8, as the Cyrillic names need. The text ends at the first zero byte,
// so strings with embedded zeros have to be made another way.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

TDBFieldID Add(TKXDataBase& db, const char* path)
{
    // A fresh parameter for each call keeps an answer given for one file from carrying over to the
    // next.
    TKXMultiQueryParam q;
    return db.AddFile(S(path), q);
}

// Records the play-list broadcasts: the reason and the names in a pointer-list Data1.
class TPlayListRecorder : public TKXDBControlsNotificator
{
public:
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void* data1, void*) override
    {
        // Relies on the play-list reasons being numbered in one run from kxnPlayListsRead to
        // kxnPlayListImage.
        if (reason < kxnPlayListsRead || reason > kxnPlayListImage)
            return;
        QStringList names;
        // Data1 is cast to a pointer list for these four reasons alone; for the others the call is
        // recorded with no names. Names are copied as text because a list may be gone by the time
        // the test looks.
        if (data1 && (reason == kxnPlayListsAdded || reason == kxnPlayListsDeleted ||
                      reason == kxnPlayListsAttributes || reason == kxnPlayListsBatchEmpty))
            for (TCustomDBPlayList* list : *static_cast<TPlayListPtrList*>(data1))
                names << list->Name(); // the lists are alive while they are broadcast
        Calls.push_back({reason, names});
    }
    std::vector<uint32_t> Reasons(bool withContents = false) const
    {
        std::vector<uint32_t> r;
        // Content changes of single lists are left out unless asked for, so the expectations can
        // name just the reasons of the collection.
        for (const auto& c : Calls)
            if (withContents || (c.first != kxnPlayListChanging && c.first != kxnPlayListChanged))
                r.push_back(c.first);
        return r;
    }
    std::vector<std::pair<uint32_t, QStringList>> Calls;
};

QByteArray Bytes(const char* text, int size)
{
    // The size is passed explicitly because the literals hold zero bytes, at which a plain C
    // string would end.
    return QByteArray(text, size);
}

QByteArray StreamString(const QString& text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Uses the program's own string writer, so the expected records pin the order of the fields
    // and not the encoding of a string.
    WriteStreamString(text, buffer);
    return buffer.data();
}

} // namespace

TEST(IDLists, DeletedItemsLeaveEveryPlaceOrBecomeNil)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "C:\\a.mp3"), b = Add(db, "C:\\b.mp3"), c = Add(db, "C:\\c.mp3");
    TDBIDList dropping(&db, idumDelete, {a, b, a, c, a});
    TDBIDList nulling(&db, idumSetToNull, {a, b, a, c});
    TKXDataBase other;
    TDBIDList foreign(&other, idumDelete, {a}); // bound to another catalogue: not touched
    int before = 0, after = 0;
    dropping.OnBeforeChange = [&](TCustomDBIDList*) { ++before; };
    dropping.OnChange = [&](TCustomDBIDList*) { ++after; };

    // The item stands in three places of the first list, yet its removal is one change:
    // OnBeforeChange and OnChange run once each.
    db.Del(a);
    EXPECT_EQ(dropping.List, (TDBFieldIDList{b, c}));
    EXPECT_EQ(nulling.List, (TDBFieldIDList{nullptr, b, nullptr, c})); // both places of a
    EXPECT_EQ(foreign.Count(), 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // Two items in one call again make one change, which brings the count of OnChange calls to the
    // 2 expected further down.
    db.DelItems({b, c});
    EXPECT_TRUE(dropping.List.empty());
    EXPECT_EQ(nulling.List, (TDBFieldIDList(4, nullptr)));

    // a deletion of items the list does not hold changes nothing
    const TDBFieldID d = Add(db, "C:\\d.mp3");
    db.Del(Add(db, "C:\\e.mp3"));
    EXPECT_EQ(after, 2);
    dropping.Add(d);
    db.Clear();
    EXPECT_EQ(dropping.Count(), 0);
    EXPECT_EQ(db.ClipBrd()->Count(), 0);
}

TEST(IDLists, EditingOperations)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "C:\\a.mp3"), b = Add(db, "C:\\b.mp3");
    TDBIDList list(&db, idumDelete);
    int changes = 0;
    list.OnChange = [&](TCustomDBIDList*) { ++changes; };
    list.AddList({a, b, a});
    list.Delete(a);
    EXPECT_EQ(list.List, (TDBFieldIDList{b}));
    // AddList and Delete gave the two changes counted below.
    list.DeleteItems({a}); // nothing removed: no change reported
    EXPECT_EQ(changes, 2);
    list.SetItems({a, b});
    list.DeleteIndex(0);
    EXPECT_EQ(list.List, (TDBFieldIDList{b}));
    // One entry is left, so index 1 is the first invalid one and must throw.
    EXPECT_THROW(list.DeleteIndex(1), EKXError);
    EXPECT_EQ(list.IndexOf(b), 0);
    EXPECT_EQ(list.IndexOf(a), -1);
}

TEST(PlayLists, AddingFollowsTheDuplicateRule)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "C:\\a.mp3"), b = Add(db, "C:\\b.mp3");
    int questions = 0;
    TKXMultiQueryParam answer;
    // Stands in for the user: it counts the question and hands back the reply chosen for the
    // current case.
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void*) {
        EXPECT_EQ(reason, uint32_t(kxqPlayListDuplicates));
        ++questions;
        param = answer;
    };
    // Starts from a list holding {a} and adds {a, a, b}. Under pldupIgnore both new copies of a
    // are dropped and b is appended, giving {a, b}; under pldupAcept everything goes in, giving
    // {a, a, a, b}.
    const auto added = [&](TPlayListDupMode mode, TKXMultiQueryParam reply) {
        TCustomDBPlayList list(&db, idumDelete, nullptr, {a});
        list.SetDuplicates(mode);
        answer = reply;
        list.AddList({a, a, b}, nullptr);
        return list.List;
    };
    EXPECT_EQ(added(pldupIgnore, {}), (TDBFieldIDList{a, b}));
    EXPECT_EQ(added(pldupAcept, {}), (TDBFieldIDList{a, a, a, b}));
    EXPECT_EQ(questions, 0);
    // Cancelling drops the whole addition, b included. Of the other two replies, the one with
    // NotifyNumber(1) ends like pldupIgnore and the empty one like pldupAcept.
    EXPECT_EQ(added(pldupUserQuery, {false, false, true}), (TDBFieldIDList{a})); // cancelled
    EXPECT_EQ(added(pldupUserQuery, {false, false, false, NotifyNumber(1)}), (TDBFieldIDList{a, b}));
    EXPECT_EQ(added(pldupUserQuery, {}), (TDBFieldIDList{a, a, a, b}));
    EXPECT_EQ(questions, 3);
    DefaultPlayListDupMode = pldupIgnore; // the default stands for pldupDefault
    EXPECT_EQ(added(pldupDefault, {}), (TDBFieldIDList{a, b}));
    // The default is a global, so tests running later in this process would otherwise inherit
    // pldupIgnore.
    DefaultPlayListDupMode = pldupUserQuery;

    TCustomDBPlayList fresh(&db, idumDelete, nullptr, {a});
    fresh.SetDuplicates(pldupUserQuery);
    fresh.AddList({b}, nullptr); // nothing in common: no question
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(fresh.List, (TDBFieldIDList{a, b}));
    EXPECT_TRUE(fresh.DiffFromM3U());
}

TEST(PlayLists, RecordFieldsAndTheirReading)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "D:\\Music\\a.mp3"), b = Add(db, "D:\\Music\\b.mp3");
    // Begins with a zero character, so it comes from a literal that carries its length; S would
    // return an empty string here.
    const QString sep = QStringLiteral(u"\u0000\u0001\u0002");

    TCustomDBPlayList blank(&db, idumDelete, nullptr);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    blank.WriteToStream(buffer, QString());
    // Three strings come first: name with icon number, group with comment, and the linked file.
    // Ten bytes follow, the last four being the item count. It is zero, so no item indexes come
    // after it.
    const QByteArray expected = StreamString(sep + S("35")) + StreamString(sep) + StreamString(QString()) +
                                Bytes("\0\0\0\0" "\0" "\0" "\0\0\0\0", 10);
    EXPECT_EQ(buffer.data(), expected);

    TCustomDBPlayList list(&db, idumSetToNull, nullptr, {b, a});
    list.SetName(S("Рок\\Лучшее"));
    list.SetGroup(S("Группа"));
    list.SetComment(S("Комментарий"));
    list.SetImageIndex(7);
    list.SetDiskSN(0x12345678);
    list.IsInternalChange = true;
    // The record of the blank list is still in the buffer. It has to go, since the returned size
    // is compared with the size of the whole buffer.
    buffer.buffer().clear();
    buffer.seek(0);
    // the linked file is stored relative to the catalogue file
    TCustomDBPlayList linked(&db, idumDelete, nullptr);
    linked.Assign(list);
    EXPECT_EQ(linked.Name(), list.Name());
    EXPECT_EQ(linked.List, list.List);
    EXPECT_EQ(linked.AutoUpdateMode(), idumSetToNull);
    EXPECT_EQ(linked.ImageIndex(), 7);

    // Items are stored by their place in the catalogue, so {b, a} must come back in the list's own
    // order and not in that of the catalogue.
    const int written = list.WriteToStream(buffer, S("D:\\Music\\cat.dkb"));
    EXPECT_EQ(written, buffer.size());
    buffer.seek(0);
    TCustomDBPlayList read(&db, idumDelete, nullptr);
    EXPECT_EQ(read.ReadFromStream(buffer, S("D:\\Music\\cat.dkb")), written);
    EXPECT_EQ(read.Name(), S("Рок\\Лучшее"));
    EXPECT_EQ(read.Group(), S("Группа"));
    EXPECT_EQ(read.Comment(), S("Комментарий"));
    EXPECT_EQ(read.ImageIndex(), 7);
    EXPECT_EQ(read.DiskSN(), 0x12345678u);
    EXPECT_EQ(read.AutoUpdateMode(), idumSetToNull);
    EXPECT_EQ(read.List, (TDBFieldIDList{b, a}));
    EXPECT_FALSE(read.DiffFromM3U()); // restored from the record, not set by the read

    // older data: a name without the separator keeps the icon; an icon text that is no number too
    const QByteArray old = StreamString(S("Старый")) + StreamString(sep + S("x")) + StreamString(S("lists\\a.m3u")) +
                           Bytes("\0\0\0\0" "\1" "\0" "\1\0\0\0" "\1\0\0\0", 14);
    QBuffer oldBuffer;
    oldBuffer.setData(old);
    oldBuffer.open(QIODevice::ReadOnly);
    // The value 9 is neither the 7 read before nor the 35 written for a blank list, so the check
    // below passes only if the read leaves the icon alone.
    read.SetImageIndex(9);
    // The stored link lists\a.m3u is joined to the folder of cat.dkb, giving D:\Music\lists\a.m3u.
    // The one stored index is 1, which is b.
    read.ReadFromStream(oldBuffer, S("D:\\Music\\cat.dkb"));
    EXPECT_EQ(read.Name(), S("Старый"));
    EXPECT_EQ(read.ImageIndex(), 9);
    EXPECT_EQ(read.Group(), QString());
    EXPECT_EQ(read.Comment(), S("x"));
    EXPECT_EQ(read.M3UFileName(), S("D:\\Music\\lists\\a.m3u"));
    EXPECT_EQ(read.List, (TDBFieldIDList{b}));
    EXPECT_TRUE(read.DiffFromM3U());

    // a count larger than the rest: an error, and the list is empty
    QBuffer cut;
    // The count bytes, lowest first, make 0x0FFFFFFF, about 268 million entries, while a single
    // 4-byte index follows. The list held b until now, so a count of 0 afterwards shows that the
    // failed read emptied it.
    cut.setData(StreamString(S("x")) + StreamString(S("")) + StreamString(S("")) +
                Bytes("\0\0\0\0" "\0" "\0" "\xff\xff\xff\x0f" "\0\0\0\0", 14));
    cut.open(QIODevice::ReadOnly);
    EXPECT_THROW(read.ReadFromStream(cut, QString()), EKXError);
    EXPECT_EQ(read.Count(), 0);
}

TEST(PlayLists, NilEntriesOfDeletedItemsCostTheListNothingElse)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "D:\\Music\\a.mp3"), b = Add(db, "D:\\Music\\b.mp3");
    // Keeps two items in the catalogue once a is deleted, so that index 1 in the record stored by
    // hand still finds one.
    Add(db, "D:\\Music\\c.mp3");
    TCustomDBPlayList list(&db, idumSetToNull, nullptr, {b, a, b});
    db.Del(a); // a's place becomes nil
    ASSERT_EQ(list.List, (TDBFieldIDList{b, nullptr, b}));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The nil entry is left out of the record, so {b, nil, b} comes back as {b, b} even though the
    // reading list would accept nil places.
    list.WriteToStream(buffer, QString());
    buffer.seek(0);
    TCustomDBPlayList read(&db, idumSetToNull, nullptr);
    read.ReadFromStream(buffer, QString());
    EXPECT_EQ(read.List, (TDBFieldIDList{b, b}));

    // What earlier writers stored for a nil entry, -1, is dropped alone.
    QBuffer stored;
    // The count is 3 and the indexes are 1, -1 and 0. The -1 uses up one of the three places
    // without shifting or ending the rest, so Items(1) and Items(0) remain.
    stored.setData(StreamString(S("x")) + StreamString(S("")) + StreamString(S("")) +
                   Bytes("\0\0\0\0" "\0" "\1" "\3\0\0\0" "\1\0\0\0" "\xff\xff\xff\xff" "\0\0\0\0", 22));
    stored.open(QIODevice::ReadOnly);
    read.ReadFromStream(stored, QString());
    EXPECT_EQ(read.List, (TDBFieldIDList{db.Items(1), db.Items(0)}));
}

TEST(PlayLists, ThePlayHistoryNeverHoldsMoreThanTenThousandEntries)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "D:\\Music\\a.mp3");
    TCustomDBPlayList& history = *db.PlayHistory();
    // One item repeated is enough to fill the history, because the history accepts duplicates.
    history.AddList(TDBFieldIDList(9999, a), nullptr);
    history.Add(a, nullptr);
    EXPECT_EQ(history.Count(), 10000);
    // The list is full at 10000, so 100 entries go and one is added: 10000 - 100 + 1 = 9901.
    history.Add(a, nullptr); // the oldest hundred go, as when the player adds
    EXPECT_EQ(history.Count(), 9901);
    // 9901 + 25000 entries would be 34901. The test asks just for a result from 9901 to 10000, not
    // for an exact number.
    history.AddList(TDBFieldIDList(25000, a), nullptr);
    EXPECT_LE(history.Count(), 10000);
    EXPECT_GT(history.Count(), 9900);
    history.SetItems(TDBFieldIDList(10001, a));
    EXPECT_LE(history.Count(), 10000);
    // Other lists have no bound.
    TCustomDBPlayList list(&db, idumDelete, nullptr, TDBFieldIDList(10000, a));
    // Duplicates are accepted here so that the duplicate rule cannot be what limits the count.
    list.SetDuplicates(pldupAcept);
    list.Add(a, nullptr);
    EXPECT_EQ(list.Count(), 10001);
}

TEST(PlayLists, CollectionBatchesItsNotifications)
{
    TKXDataBase db;
    TDBPlayLists& lists = *db.PlayLists();
    TPlayListRecorder recorder;
    TCustomDBPlayList pattern(&db, idumDelete, nullptr);
    pattern.SetName(S("Первый"));
    pattern.SetImageIndex(12);
    // Starts the record afresh, so that the expectations cover the collection's calls and not the
    // setup of the pattern.
    recorder.Calls.clear();

    // The collection stores its own copy: the pattern is renamed and added again below while p1
    // keeps its values.
    const int first = lists.Add(pattern);
    TCustomDBPlayList* p1 = lists.GetItem(first);
    EXPECT_EQ(p1->Name(), S("Первый"));
    EXPECT_EQ(p1->ImageIndex(), 12);
    EXPECT_EQ(p1->Duplicates(), pldupDefault);
    EXPECT_EQ(p1->Owner(), &lists);
    EXPECT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnPlayListsAdded}));
    EXPECT_TRUE(db.DataIsChanged());

    pattern.SetName(S("Второй"));
    recorder.Calls.clear();
    lists.BeginUpdate();
    lists.Add(pattern);
    p1->SetName(S("Переименован"));
    p1->SetGroup(S("Г"));
    // The list added in this batch is also deleted in it and is reported under both reasons. It
    // must stay alive until EndUpdate, when the recorder reads its name.
    lists.DeleteList(lists.GetItem(1));
    EXPECT_TRUE(recorder.Reasons().empty());
    lists.EndUpdate();
    // Held-back reasons come out in a fixed order, attributes, added, deleted, whatever the order
    // of the calls. The two edits of p1 merge into one report.
    ASSERT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnPlayListsAttributes, kxnPlayListsAdded, kxnPlayListsDeleted}));
    EXPECT_EQ(recorder.Calls.back().second, QStringList{S("Второй")});
    EXPECT_EQ(lists.Count(), 1);

    recorder.Calls.clear();
    // Leaving the collection empty is reported by kxnPlayListsBatchEmpty alone, with no separate
    // kxnPlayListsDeleted.
    lists.Clear(); // a batch that ends empty
    EXPECT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnPlayListsBatchEmpty}));
    EXPECT_EQ(lists.Count(), 0);
}

TEST(PlayLists, ACatalogueBatchHoldsBackThePlayListNotifications)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "C:\\a.mp3");
    TCustomDBPlayList made(&db, idumDelete, nullptr, {a});
    made.SetName(S("Рок"));
    TPlayListRecorder recorder;
    // Batches nest: two calls of BeginUpdate need two of EndUpdate, and the first EndUpdate must
    // release nothing.
    db.BeginUpdate();
    db.BeginUpdate();
    db.PlayLists()->Add(made);
    db.PlayLists()->GetItem(0)->SetName(S("Русский рок"));
    db.SetTitle(a, S("Звезда"));
    db.EndUpdate();
    EXPECT_TRUE(recorder.Reasons().empty());
    db.EndUpdate();
    EXPECT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnPlayListsAttributes, kxnPlayListsAdded}));
    EXPECT_FALSE(db.PlayLists()->InBatch());
}

TEST(PlayLists, CollectionLookupsAndMoves)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, "C:\\a.mp3");
    TDBPlayLists& lists = *db.PlayLists();
    for (const char* name : {"\\rock", "Pop", "Jazz"}) {
        TCustomDBPlayList pattern(&db, idumDelete, nullptr, {a});
        pattern.SetName(S(name));
        // Gives the groups "", "B" and "b" in this order. Groups() merges the last two without
        // regard to case and keeps the spelling met first.
        pattern.SetGroup(S(name[0] == 'J' ? "b" : name[0] == 'P' ? "B" : ""));
        lists.Add(pattern);
    }
    // Lookup ignores case and a leading backslash on either side: "Rock" finds "\rock", and "\POP"
    // finds "Pop".
    EXPECT_EQ(lists.IndexOfName(S("Rock")), 0);
    EXPECT_EQ(lists.IndexOfName(S("\\POP")), 1);
    EXPECT_EQ(lists.IndexOfName(S("Blues")), -1);
    EXPECT_EQ(lists.Groups(), (QStringList{S(""), S("B")}));
    EXPECT_FALSE(lists.HaveChangedPL());
    lists.GetItem(1)->Add(a);
    EXPECT_TRUE(lists.HaveChangedPL());

    // clearing notifications leave the collection's lists alone; clearing the catalogue does not
    db.Notify(kxnCleared);
    EXPECT_EQ(lists.GetItem(0)->Count(), 1);
    TCustomDBPlayList loose(&db, idumDelete, nullptr, {a});
    db.Notify(kxnCleared);
    EXPECT_EQ(loose.Count(), 0);

    // the block round trip, then a merge of a child catalogue's lists
    QBuffer block;
    block.open(QIODevice::ReadWrite);
    const int written = lists.WriteToStream(block, QString());
    block.seek(0);
    TPlayListRecorder recorder;
    // Reading replaces the content and does not append to it, so the count stays at 3 instead of
    // growing to 6.
    EXPECT_EQ(lists.ReadFronStream(block, QString()), written);
    EXPECT_EQ(recorder.Reasons().back(), uint32_t(kxnPlayListsRead));
    ASSERT_EQ(lists.Count(), 3);
    EXPECT_EQ(lists.GetItem(2)->Name(), S("Jazz"));
    EXPECT_EQ(lists.GetItem(2)->List, (TDBFieldIDList{a}));

    TDBPlayLists dest(&db);
    // Hands the list objects over and reverses their order: the last, Jazz, becomes the first.
    // Each moved list must name the new collection as its owner, and the source ends empty.
    lists.MoveTo(dest);
    ASSERT_EQ(dest.Count(), 3);
    EXPECT_EQ(dest.GetItem(0)->Name(), S("Jazz"));
    EXPECT_EQ(dest.GetItem(2)->Name(), S("\\rock"));
    EXPECT_EQ(dest.GetItem(0)->Owner(), &dest);
    EXPECT_EQ(lists.Count(), 0);

    // a damaged block: the collection is empty and the error goes on
    QBuffer damaged;
    // Ten bytes cannot hold a full record, since even a blank list takes ten bytes after its three
    // strings.
    damaged.setData(Bytes("\x02\0\0\0" "\x04\0\0\0\xff\xfe", 10));
    damaged.open(QIODevice::ReadOnly);
    // Fills the collection again, so that the count of 0 after the failed read proves it was
    // emptied.
    dest.MoveTo(lists);
    EXPECT_THROW(lists.ReadFronStream(damaged, QString()), EKXError);
    EXPECT_EQ(lists.Count(), 0);
}

TEST(PlayLists, MergingAChildCatalogueBringsItsPlayLists)
{
    TKXDataBase db;
    TKXDataBaseUpdates child(db);
    const TDBFieldID x = Add(child, "C:\\x.mp3");
    TCustomDBPlayList pattern(&child, idumDelete, nullptr, {x});
    pattern.SetName(S("Из потока"));
    child.PlayLists()->Add(pattern);
    // Takes over the child's play lists together with its items, and the moved list must then name
    // db as its catalogue.
    db.Append(child);
    ASSERT_EQ(db.PlayLists()->Count(), 1);
    TCustomDBPlayList* moved = db.PlayLists()->GetItem(0);
    EXPECT_EQ(moved->ParentDatadaBase(), &db);
    db.Del(x); // the merged list follows the catalogue it now belongs to
    EXPECT_EQ(moved->Count(), 0);
    EXPECT_EQ(db.PlayHistory()->Name(), S("История воспроизведения"));
    EXPECT_EQ(db.PlayHistory()->Duplicates(), pldupAcept);
}

TEST(PlayLists, SelectionGroupDropsDeletedLists)
{
    TKXDataBase db;
    TCustomDBPlayList pattern(&db, idumDelete, nullptr);
    db.PlayLists()->Add(pattern);
    db.PlayLists()->Add(pattern);
    TDBPlayListGroup group;
    group.Add(db.PlayLists()->GetItem(0));
    group.Add(db.PlayLists()->GetItem(1));
    TCustomDBPlayList* gone = db.PlayLists()->GetItem(0);
    TPlayListPtrList deleted{gone};
    // The notification is passed in by hand while the list is still alive in its collection, so
    // the group has just the pointer to go by.
    group.DataBaseNotify(&db, kxnPlayListsDeleted, &deleted, nullptr);
    EXPECT_EQ(group.Count(), 1);
    EXPECT_EQ(group.IndexOf(gone), -1);
    group.Delete(gone); // absent: nothing
    EXPECT_THROW(group.GetItem(1), EKXError);
    // Delete takes a list or an index: a list that is absent is ignored, but an index out of range
    // throws.
    EXPECT_THROW(group.Delete(5), EKXError);
    group.Clear();
    EXPECT_EQ(group.Count(), 0);
}

// Workers make and free ID lists (and child catalogues with their own lists) while the main
// thread deletes items and so walks the registry of lists; the ThreadSanitizer run of this
// test must report no race (see KXDataBaseConcurrencyTest.cpp for the build).
TEST(IDLists, ListsComeAndGoOnWorkersDuringBroadcasts)
{
    TKXDataBase db;
    TDBIDList kept(&db, idumDelete);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            while (!stop.load()) {
                // Locals go in reverse order, so both lists leave the registry before the child
                // catalogue that one of them is bound to is destroyed.
                TKXDataBaseUpdates child(db);
                TDBIDList temporary(&child, idumSetToNull);
                TDBIDList onMain(&db, idumDelete);
            }
        });
    for (int i = 0; i < 300; ++i) {
        // The temporary byte array lives until the end of this statement, which keeps the pointer
        // valid for the whole call of Add.
        const TDBFieldID id = Add(db, QStringLiteral("C:\\%1.mp3").arg(i).toUtf8().constData());
        kept.Add(id);
        db.Del(id);
    }
    // Must come before the joins, as the workers loop until they see it. The joins in turn must
    // come before db and stop are destroyed, since the workers use both by reference.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(kept.Count(), 0);
}
