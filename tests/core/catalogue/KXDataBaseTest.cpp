/*
 * Exercises the catalogue's main table, the broadcasts it sends and the merging of child
 * catalogues into it. Tests add files by path, keep the returned IDs and then change, delete, move
 * or merge the items, while a recorder copies what listeners are told. Rows stay in case-folded
 * path order, so a position shifts with additions and deletions but an ID goes on naming the same
 * item. Between BeginUpdate and the outermost EndUpdate, deletions only mark items and field
 * changes only collect; the closing call broadcasts them and packs the table. A child is built
 * over its parent, filled separately and then emptied into it by Append.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "util/KXError.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Records every broadcast, with what the listener could read at that moment.
class TRecorder : public TKXDBControlsNotificator
{
public:
    // Holds copies of what the broadcast showed, because the changed marks are already cleared
    // when EndUpdate returns and a test could no longer count them.
    struct Call
    {
        uint32_t Reason;
        TDBFieldIDList Ids;     // reason 1: the deleted IDs
        QStringList Paths;      // reason 1: their paths, read during the broadcast
        intptr_t Count = 0;     // reason 1: Data2
        TFieldSet Fields;       // reason 2
        int Changed = 0;        // reason 2: items carrying the changed mark
    };

    // The type behind data1 depends on the reason: an ID list for deletions, a field set for
    // changes. For other reasons only the number is recorded and the pointers stay untouched.
    // Creating a recorder is enough to receive broadcasts; it is not tied to one catalogue, so
    // where a test creates it decides which calls it sees.
    void KXDB_Notify(TKXDataBase* db, uint32_t reason, void* data1, void* data2) override
    {
        Call call{reason, {}, {}, 0, {}, 0};
        if (reason == kxnItemsDeleted) {
            call.Ids = *static_cast<TDBFieldIDList*>(data1);
            for (TDBFieldID id : call.Ids) {
                // During the broadcast a deleted item is already marked as gone, yet its strings
                // can still be read. This is the listener's chance to take the path.
                EXPECT_FALSE(id->BinData.Exist);
                call.Paths << id->GetStr(dsFilePath);
            }
            call.Count = NotifyNumberOf(data2);
        }
        if (reason == kxnFieldsChanged) {
            call.Fields = *static_cast<TFieldSet*>(data1);
            // The broadcast names fields and not items, so the items concerned are found by their
            // marks over the whole table.
            for (int i = 0; i < db->Count(); ++i)
                call.Changed += db->Items(i)->HasCustMark(CustMarkChanged);
        }
        Calls.push_back(call);
    }

    std::vector<uint32_t> Reasons() const
    {
        std::vector<uint32_t> r;
        for (const Call& c : Calls)
            r.push_back(c.Reason);
        return r;
    }

    std::vector<Call> Calls;
};

// Each call gets its own query parameter, so a skip or abort answer from one file cannot affect
// the next. The result is null for a path that is already catalogued.
TDBFieldID Add(TKXDataBase& db, const QString& path)
{
    TKXMultiQueryParam q;
    return db.AddFile(path, q);
}

QStringList Paths(const TKXDataBase& db)
{
    QStringList paths;
    for (int i = 0; i < db.Count(); ++i)
        paths << db.Items(i)->GetStr(dsFilePath);
    return paths;
}

// AbsIndex has to be the inverse of Items on every row. A failing ASSERT leaves only this helper,
// so the calling test still runs on after a mismatch.
void ExpectPositionsMatch(const TKXDataBase& db)
{
    for (int i = 0; i < db.Count(); ++i)
        ASSERT_EQ(db.AbsIndex(db.Items(i)), i);
}

} // namespace

TEST(KXDataBase, MainTableIsInCaseFoldedOrderAndFindsAnyLetterCase)
{
    TKXDataBase db;
    const QStringList added{
        QStringLiteral("C:\\Music\\b.mp3"), QStringLiteral("c:\\music\\A.mp3"),
        QStringLiteral("C:\\Музыка\\Ёлка.mp3"), QStringLiteral("C:\\Музыка\\ель.mp3"),
        QStringLiteral("\\\\server\\share\\x.mp3"), QStringLiteral("C:\\Music_\\c.mp3"),
        QStringLiteral("C:\\Music\\[1].mp3"),
    };
    for (const QString& p : added)
        ASSERT_NE(Add(db, p), nullptr) << p.toStdString();
    // Folded ordinal: letters compare as lower case, so "_" (0x5F) and "[" (0x5B) sort before
    // them, and the backslash (0x5C) of a network path before "c".
    EXPECT_EQ(Paths(db), (QStringList{
        QStringLiteral("\\\\server\\share\\x.mp3"), QStringLiteral("C:\\Music\\[1].mp3"), QStringLiteral("c:\\music\\A.mp3"),
        QStringLiteral("C:\\Music\\b.mp3"), QStringLiteral("C:\\Music_\\c.mp3"),
        QStringLiteral("C:\\Музыка\\ель.mp3"), QStringLiteral("C:\\Музыка\\Ёлка.mp3")}));
    ExpectPositionsMatch(db);

    // Already catalogued, in any letter case: nil, and the table stays as it was.
    const QStringList before = Paths(db);
    for (const char16_t* again : {u"C:\\MUSIC\\B.MP3", u"c:\\музыка\\ёлка.mp3", u"\\\\SERVER\\Share\\X.mp3"}) {
        EXPECT_EQ(Add(db, QString::fromUtf16(again)), nullptr);
        EXPECT_NE(db.FindFile(QString::fromUtf16(again)), nullptr);
        // Starts out false, and true further down, so that the call itself has to set the flag in
        // both directions.
        bool found = false;
        const int index = db.FindFileEx(QString::fromUtf16(again), found);
        EXPECT_TRUE(found);
        EXPECT_EQ(db.Items(index), db.FindFile(QString::fromUtf16(again)));
    }
    EXPECT_EQ(Paths(db), before);
    bool found = true;
    // For a missing path the result is the place where it would go in. "a0.mp3" follows "A.mp3" in
    // row 2, since "0" (0x30) is above "." (0x2E), and precedes "b.mp3" in row 3, hence 3.
    EXPECT_EQ(db.FindFileEx(QStringLiteral("C:\\Music\\a0.mp3"), found), 3);
    EXPECT_FALSE(found);
    EXPECT_EQ(db.FindFile(QStringLiteral("C:\\Music\\a0.mp3")), nullptr);
    TKXDataBase empty;
    EXPECT_EQ(empty.FindFileEx(QStringLiteral("C:\\a"), found), 0);
}

TEST(KXDataBase, RandomOrderAddsKeepPositionsAndOrder)
{
    TKXDataBase db;
    // The fixed seed gives the same paths on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QStringList paths;
    // The folder is one of 300, but the file name carries the loop counter, so no path repeats and
    // all 5000 must be added.
    for (int i = 0; i < 5000; ++i)
        paths << QStringLiteral("D:\\M\\%1\\%2.mp3").arg(random.bounded(300)).arg(i);
    for (const QString& p : paths)
        Add(db, p);
    ASSERT_EQ(db.Count(), 5000);
    // Strictly less, so two rows with equal folded paths would fail here too.
    for (int i = 1; i < db.Count(); ++i)
        ASSERT_LT(TKXDataBase::CompareByFilePathWOCase(db.Items(i - 1), db.Items(i)), 0);
    ExpectPositionsMatch(db);
    for (int i = 0; i < 5000; i += 97)
        EXPECT_EQ(db.FindFile(paths[i].toUpper())->GetStr(dsFilePath), paths[i]);
}

TEST(KXDataBase, DeleteOutsideABatch)
{
    TKXDataBase db;
    TRecorder recorder;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a.mp3"));
    const TDBFieldID b = Add(db, QStringLiteral("C:\\b.mp3"));
    const TDBFieldID c = Add(db, QStringLiteral("C:\\c.mp3"));
    // Asking for a position before the deletion makes sure that later answers are not left over
    // from it: c has to go from 2 to 1 while a stays at 0.
    ASSERT_EQ(db.AbsIndex(b), 1);
    db.Del(b);
    EXPECT_EQ(db.Count(), 2);
    EXPECT_EQ(db.AbsIndex(c), 1);
    EXPECT_EQ(db.AbsIndex(a), 0);
    ASSERT_EQ(recorder.Calls.size(), 1u);
    EXPECT_EQ(recorder.Calls[0].Reason, kxnItemsDeleted);
    // From here on b is compared as a pointer and not read, since packing frees deleted items.
    EXPECT_EQ(recorder.Calls[0].Ids, TDBFieldIDList{b});
    EXPECT_EQ(recorder.Calls[0].Paths, QStringList{QStringLiteral("C:\\b.mp3")});
    EXPECT_EQ(recorder.Calls[0].Count, 0); // nil from a single deletion
    EXPECT_EQ(db.FindFile(QStringLiteral("C:\\b.mp3")), nullptr);
    EXPECT_TRUE(db.DataIsChanged());
}

TEST(KXDataBase, DeleteInsideABatchPacksOnceAtTheEnd)
{
    TKXDataBase db;
    TRecorder recorder;
    std::vector<TDBFieldID> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(Add(db, QStringLiteral("C:\\%1.mp3").arg(i)));
    db.BeginUpdate();
    db.Del(ids[1]);
    db.Del(ids[4]);
    db.Del(ids[4]); // counts as a call even for an item already marked
    // Inside the batch the rows stay where they are: count, positions and path lookup still
    // include the deleted items, and only the Exist flag tells them apart. Code that runs within a
    // batch has to check that flag.
    EXPECT_EQ(db.Count(), 6);
    EXPECT_EQ(db.Items(1), ids[1]);
    EXPECT_EQ(db.FindFile(QStringLiteral("C:\\1.mp3")), ids[1]);
    EXPECT_FALSE(ids[1]->BinData.Exist);
    EXPECT_TRUE(recorder.Calls.empty());
    db.EndUpdate();
    // The play-list collection's batch closes with the catalogue's, after it.
    ASSERT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnItemsDeleted, kxnPlayListsBatchEmpty}));
    // The list names each item once, while the number beside it counts the calls to Del: two
    // items, three calls.
    EXPECT_EQ(recorder.Calls[0].Ids, (TDBFieldIDList{ids[1], ids[4]}));
    EXPECT_EQ(recorder.Calls[0].Count, 3);
    EXPECT_EQ(db.Count(), 4);
    EXPECT_EQ(db.DeletedCount(), 0);
    EXPECT_EQ(db.AllItem(), (TDBFieldIDList{ids[0], ids[2], ids[3], ids[5]}));
    ExpectPositionsMatch(db);
}

TEST(KXDataBase, DeletedItemsGiveBackOnlySomeDictionaryReferences)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a.mp3"));
    db.StoreListedValue(a, dkGenres, QStringLiteral("Rock"));
    db.StoreListedValue(a, dkArtists, QStringLiteral("Кино"));
    db.StoreListedValue(a, dkAlbums, QStringLiteral("Группа крови"));
    // The comment serves as a tracer. If the artist's entry were dropped with its last item,
    // adding the name again would make a fresh entry and the comment would read empty.
    db.Artists().SetArtistComment(a->BinData.ArtistID, QStringLiteral("Ленинград"));
    db.Del(a);
    // The genre's single reference is given back, and an entry whose count reaches zero is
    // removed.
    EXPECT_EQ(db.Genres().Count(), 0);
    EXPECT_EQ(db.Artists().Count(), 1); // album, artist and their data stay
    EXPECT_EQ(db.Dictionary(dkAlbums).Count(), 1);
    const TDBFieldID b = Add(db, QStringLiteral("C:\\b.mp3"));
    db.StoreListedValue(b, dkArtists, QStringLiteral("Кино"));
    EXPECT_EQ(db.Artists().GetArtistComment(b->BinData.ArtistID), QStringLiteral("Ленинград"));
}

TEST(KXDataBase, BatchesBroadcastChangedFieldsOnce)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a.mp3"));
    const TDBFieldID b = Add(db, QStringLiteral("C:\\b.mp3"));
    TRecorder recorder;
    db.BeginUpdate();
    // The second call takes the depth to 2. The inner EndUpdate only brings it back to 1, so
    // nothing goes out until the outer one.
    db.BeginUpdate();
    db.FieldChanged(fkxRate, a);
    db.FieldChanged(fkxPlayCount, b);
    db.EndUpdate();
    EXPECT_TRUE(recorder.Calls.empty());
    db.FieldChanged(fkxRate, b);
    db.EndUpdate();
    ASSERT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnFieldsChanged, kxnPlayListsBatchEmpty}));
    // Three changes on two items end up as one set of two fields, since rate was changed twice.
    EXPECT_EQ(recorder.Calls[0].Fields, FieldSetFromArray({fkxRate, fkxPlayCount}));
    EXPECT_EQ(recorder.Calls[0].Changed, 2); // marked while listeners look
    EXPECT_FALSE(a->HasCustMark(CustMarkChanged));
    EXPECT_FALSE(b->HasCustMark(CustMarkChanged));

    // An EndUpdate without BeginUpdate leaves the depth at 0 and still broadcasts.
    recorder.Calls.clear();
    db.BeginUpdate();
    db.FieldChanged(fkxRate, a);
    db.EndUpdate();
    db.EndUpdate();
    // A depth of -1 would only be raised to 0 by the next BeginUpdate, and that batch would not
    // really be open.
    EXPECT_EQ(db.UpdateDepth(), 0);
    db.NullDataChangeFlag = false;
    db.BeginUpdate();
    db.FieldChanged(fkxRotation, a);
    // Three EndUpdate calls give five broadcasts: fields and play lists, play lists alone from the
    // unmatched call, then fields and play lists again.
    db.EndUpdate();
    // Each EndUpdate also closes a batch of the (empty) play-list collection.
    EXPECT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnFieldsChanged, kxnPlayListsBatchEmpty, kxnPlayListsBatchEmpty,
                                                         kxnFieldsChanged, kxnPlayListsBatchEmpty}));
}

// The end of a batch clears the changed marks of what the batch changed, also after an item
// changed in it was deleted (and freed by the packing) and for marks set by hand.
TEST(KXDataBase, BatchEndsClearTheMarksOfTheirItems)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a.mp3"));
    const TDBFieldID b = Add(db, QStringLiteral("C:\\b.mp3"));
    const TDBFieldID c = Add(db, QStringLiteral("C:\\c.mp3"));
    db.BeginUpdate();
    db.FieldChanged(fkxRate, a);
    db.FieldChanged(fkxRate, b);
    db.FieldChanged(fkxPlayCount, b);
    // b was changed twice and is now deleted in the same batch. Clearing the marks must not touch
    // b once the packing has freed it, and must still reach a.
    db.Del(b);
    db.EndUpdate();
    EXPECT_EQ(db.Count(), 2);
    EXPECT_FALSE(a->HasCustMark(CustMarkChanged));

    // Created after the first batch, so that the first recorded call belongs to the second one.
    TRecorder recorder;
    db.BeginUpdate();
    // This mark is set without a FieldChanged call. It has to count for listeners and be cleared
    // at the end just like the mark of a, which makes 2.
    db.SetIsChanged(c, true);
    db.FieldChanged(fkxRate, a);
    EXPECT_TRUE(a->HasCustMark(CustMarkChanged));
    db.EndUpdate();
    EXPECT_EQ(recorder.Calls.at(0).Changed, 2); // both marked while listeners look
    EXPECT_FALSE(a->HasCustMark(CustMarkChanged));
    EXPECT_FALSE(c->HasCustMark(CustMarkChanged));
}

TEST(KXDataBase, ChangesOutsideABatchAndWhatTheyDragAlong)
{
    // What a single change should cause: the whole set broadcast, the field itself included,
    // whether the item then counts as differing from its tag, and whether its change time moves.
    struct Case { TFields field; TFieldSet broadcast; bool differsFromTag; bool timeMoves; };
    // The rows fall into three groups. Title, BPM and album artist bring along both the state and
    // the change time; rotation and the flag bring the time only; rate, play count, path and track
    // list travel alone.
    const Case cases[] = {
        {fkxTitle, {fkxTitle, fkxState, fkxLastChangeListTime}, true, true},
        {fkxRate, {fkxRate}, false, false},
        {fkxPlayCount, {fkxPlayCount}, false, false},
        {fkxFilePath, {fkxFilePath}, false, false},
        {fkxTrackList, {fkxTrackList}, false, false},
        {fkxBPM, {fkxBPM, fkxState, fkxLastChangeListTime}, true, true},
        {fkxAlbumArtist, {fkxAlbumArtist, fkxState, fkxLastChangeListTime}, true, true},
        {fkxRotation, {fkxRotation, fkxLastChangeListTime}, false, true},
        {fkxFlag8, {fkxFlag8, fkxLastChangeListTime}, false, true},
    };
    for (const Case& c : cases) {
        // Each case starts with a new catalogue, because the state bit and the change time would
        // otherwise carry over from the previous field.
        TKXDataBase db;
        const TDBFieldID a = Add(db, QStringLiteral("C:\\a.mp3"));
        TRecorder recorder;
        db.FieldChanged(c.field, a);
        ASSERT_EQ(recorder.Calls.size(), 1u) << int(c.field);
        EXPECT_EQ(recorder.Calls[0].Fields, c.broadcast) << int(c.field);
        EXPECT_EQ((a->State() & KXStateDiffersFromTag) != 0, c.differsFromTag) << int(c.field);
        EXPECT_EQ(a->BinData.LastChangeListTime > 40000, c.timeMoves) << int(c.field);
        EXPECT_FALSE(a->HasCustMark(CustMarkChanged));
        // The collected fields are emptied after the broadcast; otherwise the next change would
        // announce them again.
        EXPECT_TRUE(db.ChangedFieldSet().empty());
    }
    TKXDataBase db;
    TRecorder recorder;
    db.NullDataChangeFlag = true;
    db.FieldChanged(fkxTitle, nullptr);
    EXPECT_TRUE(recorder.Calls.empty());
}

TEST(KXDataBase, AppendMergesAChildKeepingIDsAndExtraData)
{
    TKXDataBase db;
    const TDBFieldID m = Add(db, QStringLiteral("C:\\m.mp3"));
    db.StoreListedValue(m, dkArtists, QStringLiteral("Кино"));
    const int32_t kino = m->BinData.ArtistID;
    // Both sides attach their own comment to the same artist, which later shows whose data
    // survives the merge.
    db.Artists().SetArtistComment(kino, QStringLiteral("ours"));

    TKXDataBaseUpdates child(db);
    EXPECT_EQ(Add(child, QStringLiteral("c:\\M.mp3")), nullptr); // the parent holds it
    const TDBFieldID z = Add(child, QStringLiteral("C:\\z.mp3"));
    const TDBFieldID a = Add(child, QStringLiteral("C:\\a.mp3"));
    child.StoreListedValue(z, dkArtists, QStringLiteral("Кино"));
    child.Artists().SetArtistComment(z->BinData.ArtistID, QStringLiteral("theirs"));
    // The parent does not know this artist, so its entry has to arrive together with its language.
    child.StoreListedValue(a, dkArtists, QStringLiteral("ДДТ"));
    child.Artists().SetArtistLang(a->BinData.ArtistID, QStringLiteral("Россия"));
    child.StoreListedValue(a, dkGenres, QStringLiteral("Rock"));

    TRecorder recorder;
    db.Append(child);
    // the child's (empty) play-list collection hands over its lists first; the catalogue's
    // own closes its batch last
    EXPECT_EQ(recorder.Reasons(),
              (std::vector<uint32_t>{kxnPlayListsBatchEmpty, kxnItemsAppended, kxnPlayListsBatchEmpty}));
    // The same pointers now stand in the parent's table and the child is empty: the items
    // themselves have moved, and IDs obtained from the child stay usable.
    EXPECT_EQ(db.AllItem(), (TDBFieldIDList{a, m, z}));
    EXPECT_EQ(child.Count(), 0);
    ExpectPositionsMatch(db);
    EXPECT_EQ(z->BinData.ArtistID, kino); // a known artist gains a reference
    // One reference from m and one from z.
    EXPECT_EQ(db.Artists().GetCnt(db.Artists().IndexOfID(kino)), 2);
    EXPECT_EQ(db.Artists().GetArtistComment(kino), QStringLiteral("ours"));
    EXPECT_EQ(db.ListedValue(a, dkArtists), QStringLiteral("ДДТ"));
    EXPECT_EQ(db.Artists().GetArtistLang(a->BinData.ArtistID), QStringLiteral("Россия"));
    EXPECT_EQ(db.ListedValue(a, dkGenres), QStringLiteral("Rock"));
    // An item without an album keeps -1, which must not be translated into some entry of the
    // parent.
    EXPECT_EQ(a->BinData.AlbumID, -1);
    EXPECT_TRUE(db.DataIsChanged());
}

// Many items of a merge share an entry, one the catalogue knows and one it does not: each
// item holds the catalogue's entry, and every item counts.
TEST(KXDataBase, AppendCountsEveryItemOfASharedEntry)
{
    TKXDataBase db;
    const TDBFieldID m = Add(db, QStringLiteral("C:\\m.mp3"));
    db.StoreListedValue(m, dkArtists, QStringLiteral("Кино"));
    const int32_t kino = m->BinData.ArtistID;

    TKXDataBaseUpdates child(db);
    TDBFieldIDList known, fresh;
    // Items with the known and the unknown artist alternate, so each shared entry comes up again
    // after a different one.
    for (int i = 0; i < 3; ++i) {
        known.push_back(Add(child, QStringLiteral("C:\\k%1.mp3").arg(i)));
        child.StoreListedValue(known.back(), dkArtists, QStringLiteral("Кино"));
        fresh.push_back(Add(child, QStringLiteral("C:\\f%1.mp3").arg(i)));
        child.StoreListedValue(fresh.back(), dkArtists, QStringLiteral("ДДТ"));
        child.StoreListedValue(fresh.back(), dkGenres, QStringLiteral("Rock"));
    }
    db.Append(child);
    for (TDBFieldID id : known)
        EXPECT_EQ(id->BinData.ArtistID, kino);
    // Read only after the merge, because an item's artist ID may be replaced by the parent's.
    const int32_t ddt = fresh[0]->BinData.ArtistID;
    for (TDBFieldID id : fresh) {
        EXPECT_EQ(id->BinData.ArtistID, ddt);
        EXPECT_EQ(db.ListedValue(id, dkGenres), QStringLiteral("Rock"));
    }
    // The parent's own item and three from the child make 4. The artist that is new to the parent
    // has its three child items only.
    EXPECT_EQ(db.Artists().GetCnt(db.Artists().IndexOfID(kino)), 4);
    EXPECT_EQ(db.Artists().GetCnt(db.Artists().IndexOfID(ddt)), 3);
    EXPECT_EQ(db.ListedValue(fresh[2], dkArtists), QStringLiteral("ДДТ"));
}

// A merge into an empty catalogue, beside one of about its size and into a far larger one
// puts the items where adding them one by one would, and finds each of them after.
TEST(KXDataBase, AppendKeepsTheTableInPathOrderForEverySizeOfChild)
{
    // Multiplying by 7919, which shares no factor with 10000, scatters the numbers without
    // repeating one: 1, 2 and 3 give 7919, 5838 and 3757. The indexes used, below 400 and from
    // 1000 to 1059, therefore give distinct files.
    const auto path = [](const char* folder, int i) {
        // Letter case and digits mixed, so that folded and ordinal orders differ.
        return QStringLiteral("C:\\%1\\%2 Трек %3.mp3").arg(QString::fromUtf8(folder)).arg(i % 2 ? "b" : "B").arg(i * 7919 % 10000);
    };
    // The nine combinations include an empty parent, one close to the child's size (30 and 25) and
    // one far larger (400 and 1).
    for (const int held : {0, 30, 400}) {
        for (const int added : {1, 25, 60}) {
            TKXDataBase db, expected;
            for (int i = 0; i < held; ++i) {
                Add(db, path(i % 3 ? "Музыка" : "музыка\\Альбом", i));
                Add(expected, path(i % 3 ? "Музыка" : "музыка\\Альбом", i));
            }
            TKXDataBaseUpdates child(db);
            for (int i = 0; i < added; ++i) {
                // "МУЗЫКА" folds to the same folder as the rows already held, so these files fall
                // in between them, while "Другое" sorts ahead of them all. The merge thus has to
                // handle both scattered rows and a solid run.
                const QString file = path(i % 2 ? "МУЗЫКА" : "Другое", 1000 + i);
                ASSERT_NE(Add(child, file), nullptr);
                // The reference catalogue takes the same file directly, so its order comes from
                // single additions and not from a merge.
                Add(expected, file);
            }
            db.Append(child);
            ASSERT_EQ(Paths(db), Paths(expected)) << held << " " << added;
            ExpectPositionsMatch(db);
            for (int i = 0; i < db.Count(); ++i)
                EXPECT_EQ(db.FindFile(db.Items(i)->GetStr(dsFilePath)), db.Items(i));
        }
    }
}

TEST(KXDataBase, IDsStayStableAcrossDeletePackAndMerge)
{
    TKXDataBase db;
    QRandomGenerator random(3);
    std::vector<std::pair<TDBFieldID, QString>> live;
    for (int round = 0; round < 4; ++round) {
        TKXDataBaseUpdates child(db);
        for (int i = 0; i < 300; ++i) {
            // The round times 1000 plus the counter keeps file names distinct over all rounds,
            // whatever folder is drawn.
            const QString path = QStringLiteral("E:\\r%1\\%2.flac").arg(random.bounded(50)).arg(round * 1000 + i);
            if (const TDBFieldID id = Add(child, path))
                live.emplace_back(id, path);
        }
        db.Append(child);
        db.BeginUpdate();
        // Every fifth item goes, starting with the first. Round one leaves 240 of 300; round two
        // begins with 540, deletes 108 and leaves 432.
        for (size_t i = 0; i < live.size(); i += 5)
            db.Del(live[i].first);
        db.EndUpdate();
        std::vector<std::pair<TDBFieldID, QString>> kept;
        // Applies the same rule to the expected list, keeping its IDs as they were. They have to
        // go on working after later merges and packings.
        for (size_t i = 0; i < live.size(); ++i)
            if (i % 5 != 0)
                kept.push_back(live[i]);
        live.swap(kept);
        ASSERT_EQ(db.Count(), int(live.size()));
        for (const auto& [id, path] : live) {
            ASSERT_EQ(db.FindFile(path), id);
            ASSERT_EQ(id->GetStr(dsFilePath), path);
        }
        ExpectPositionsMatch(db);
    }
}

TEST(KXDataBase, ListsOfIDs)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a"));
    const TDBFieldID b = Add(db, QStringLiteral("C:\\b"));
    const TDBFieldID c = Add(db, QStringLiteral("C:\\c"));
    // The first occurrence of each ID stays, in the order of the input. The mark used for this has
    // to be off again afterwards, or the next call would take a for a repeat.
    EXPECT_EQ(db.UnicList({a, b, a, c, b}), (TDBFieldIDList{a, b, c}));
    EXPECT_FALSE(a->HasCustMark(CustMarkUnique));

    TDBFieldIDList result;
    // The result follows the order of the first list, not that of the second.
    IDListIntersect({c, a, b}, {b, c}, result);
    EXPECT_EQ(result, (TDBFieldIDList{c, b}));
    TDBFieldIDList self{a, b, c};
    // The same list is both target and argument, so the function has to cope with its input
    // changing under it.
    IDListExclude(self, self);
    EXPECT_TRUE(self.empty());
    TDBFieldIDList some{a, b, a, c};
    // Excluding an ID removes all its occurrences, here both entries of a.
    IDListExclude(some, {a});
    EXPECT_EQ(some, (TDBFieldIDList{b, c}));
    TDBFieldIDList sub{a, b, a, c};
    // Subtracting uses up one occurrence per entry and leaves null in its place, so positions hold
    // and the second a survives. IDListPack then closes the gaps.
    IDListSubtract(sub, {a, c});
    EXPECT_EQ(sub, (TDBFieldIDList{nullptr, b, a, nullptr}));
    IDListPack(sub);
    EXPECT_EQ(sub, (TDBFieldIDList{b, a}));
    EXPECT_EQ(FindPathInIDList({a, b, c}, QStringLiteral("c:\\B"), 2), 1);
    EXPECT_EQ(FindPathInIDList({a, b, c}, QStringLiteral("C:\\bb"), 2), -1);

    TDBFieldIDList sorted{b, c, a, c};
    // A direction of -1 reverses the path order; the repeated c is kept.
    db.CustomSortIDList(sorted, TKXDataBase::CompareByFilePathWOCase, -1);
    EXPECT_EQ(sorted, (TDBFieldIDList{c, c, b, a}));

    // The open batch keeps the deleted b in memory, so the list functions can still read its mark.
    db.BeginUpdate();
    db.Del(b);
    TDBFieldIDList withDeleted{a, b, c, b};
    EXPECT_TRUE(IDListHasDeleted(withDeleted));
    // The second argument limits how many entries go: 1 drops the first b only, -1 drops the rest.
    // The result tells whether something was removed.
    EXPECT_TRUE(IDListRemoveDeleted(withDeleted, 1));
    EXPECT_EQ(withDeleted, (TDBFieldIDList{a, c, b}));
    EXPECT_TRUE(IDListRemoveDeleted(withDeleted, -1));
    EXPECT_FALSE(IDListRemoveDeleted(withDeleted, -1));
    db.EndUpdate();
}

TEST(KXDataBase, PositionConversions)
{
    TKXDataBase db;
    QStringList warnings;
    db.OnWarning = [&](TKXDataBase*, const QString& text, const QString& title) {
        warnings << title + QStringLiteral(": ") + text;
    };
    const TDBFieldID a = Add(db, QStringLiteral("C:\\b"));
    const TDBFieldID b = Add(db, QStringLiteral("C:\\a")); // goes before a
    EXPECT_EQ(db.GetIndexsList({a, b}), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(db.ConvertIndexsListToIDList({1, 0, 1}), (TDBFieldIDList{a, b, a}));
    EXPECT_TRUE(warnings.isEmpty());
    // One bad position voids the whole list. Count() is 2 here, one past the last row, and
    // although 5 is wrong as well there is a single warning.
    EXPECT_TRUE(db.ConvertIndexsListToIDList({0, db.Count(), 5}).empty());
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
        "Ошибка Korvex: Korvex - ошибка преобразования индексного массива: недопустимое значение индекса")});
    warnings.clear();
    // In this direction the list keeps its length: a null ID becomes -1 in its place and the other
    // positions stay valid.
    EXPECT_EQ(db.GetIndexsList({a, nullptr}), (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(warnings.size(), 1);
}

namespace {

// A catalogue that sees "R:" as a removable drive holding the disc with serial 77.
class TDiscCatalogue : public TKXDataBase
{
public:
    bool RemovableDriveOfPath(const QString& path, uint32_t& serial) const override
    {
        if (!path.startsWith(QStringLiteral("R:")))
            return false;
        serial = 77;
        return true;
    }
    // One name is enough, since this catalogue sees a single disc. While the name is empty the
    // disc counts as unnamed, and AddFile has to ask.
    QString DiskName(uint32_t) override { return Name; }
    void NameDisc(uint32_t, const QString& name) override { Name = name; }
    QString Name;
};

} // namespace

TEST(KXDataBase, FilesOnARemovableDiscAreStoredUnderTheDiscName)
{
    TDiscCatalogue db;
    TKXMultiQueryParam q;
    EXPECT_EQ(db.AddFile(QStringLiteral("R:\\a.mp3"), q), nullptr); // nobody to ask
    EXPECT_TRUE(q.SkipCurrent);

    int asked = 0;
    // DiskName works both ways: it arrives holding the path of the file and leaves holding the
    // name chosen for the disc.
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam&, void* data) {
        ++asked;
        EXPECT_EQ(reason, kxqNameNewDisc);
        auto* query = static_cast<TDiskNameQueryData*>(data);
        EXPECT_EQ(query->DiskName, QStringLiteral("R:\\a.mp3"));
        query->DiskName = QStringLiteral("Диск 1");
    };
    // The parameter still carries SkipCurrent from the refused file, so AddFile has to reset it
    // for each file.
    const TDBFieldID a = db.AddFile(QStringLiteral("R:\\a.mp3"), q);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(q.SkipCurrent);
    EXPECT_EQ(a->GetStr(dsFilePath), QStringLiteral("[Диск 1]:\\a.mp3"));
    EXPECT_EQ(a->BinData.DiscSN, 77u);
    ASSERT_NE(db.AddFile(QStringLiteral("R:\\b.mp3"), q), nullptr);
    EXPECT_EQ(asked, 1); // the disc has its name now

    // A handler that throws counts as a refusal to name the disc. The thrown value is a plain int,
    // so catching only EKXError would not be enough.
    db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void*) { throw 1; };
    // Forgetting the name makes the disc unknown again; otherwise the handler would not be called.
    db.Name.clear();
    EXPECT_EQ(db.AddFile(QStringLiteral("R:\\c.mp3"), q), nullptr);
    EXPECT_TRUE(q.SkipCurrent);
    q.SkipAll = true;
    EXPECT_EQ(db.AddFile(QStringLiteral("R:\\d.mp3"), q), nullptr);
    EXPECT_NE(db.AddFile(QStringLiteral("C:\\d.mp3"), q), nullptr); // other drives still go in
    // Aborting reaches further than SkipAll: even a file on an ordinary drive is refused.
    q.AbortAction = true;
    EXPECT_EQ(db.AddFile(QStringLiteral("C:\\e.mp3"), q), nullptr);
}

TEST(KXDataBase, ClearAndVisibility)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a"));
    db.StoreListedValue(a, dkAlbums, QStringLiteral("x"));
    db.DataBaseComment = QStringLiteral("note");
    TRecorder recorder;
    db.SetShowHiden(true); // unchanged: nothing
    db.SetShowHiden(false);
    db.Clear();
    // the play history empties itself (44, 45), then the play lists are cleared (48)
    EXPECT_EQ(recorder.Reasons(), (std::vector<uint32_t>{kxnVisibilityChanged, kxnCleared, kxnPlayListChanging,
                                                         kxnPlayListChanged, kxnPlayListsBatchEmpty}));
    EXPECT_EQ(db.Count(), 0);
    EXPECT_EQ(db.Dictionary(dkAlbums).Count(), 0);
    EXPECT_TRUE(db.DataBaseComment.isEmpty());
    EXPECT_FALSE(db.ShowHiden()); // Clear leaves the show flags alone
}

TEST(KXDataBase, RelocatedItemsKeepTheirIDAndTheTableItsOrder)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, QStringLiteral("C:\\a.mp3"));
    const TDBFieldID b = Add(db, QStringLiteral("C:\\b.mp3"));
    // The new path moves the item from row 0 to row 1 and is longer than the old one, so both the
    // table order and the stored text have to change under an unchanged ID.
    db.RelocateItem(a, QStringLiteral("C:\\z\\a much longer name than before.mp3"));
    EXPECT_EQ(db.AllItem(), (TDBFieldIDList{b, a}));
    EXPECT_EQ(db.FindFile(QStringLiteral("c:\\Z\\A much longer name than before.mp3")), a);
    EXPECT_EQ(db.FindFile(QStringLiteral("C:\\a.mp3")), nullptr);
    ExpectPositionsMatch(db);
}

namespace {

// A worker's catalogue that sees "R:" as a removable drive with serial 5.
class TDiscChild : public TKXDataBaseUpdates
{
public:
    using TKXDataBaseUpdates::TKXDataBaseUpdates;
    // Unlike the catalogue above, this writes the serial even when it returns false, so a caller
    // has to go by the result and not by the number.
    bool RemovableDriveOfPath(const QString& path, uint32_t& serial) const override
    {
        serial = 5;
        return path.startsWith(QStringLiteral("R:"));
    }
};

} // namespace

TEST(KXDataBase, AChildStoresPathsOnRemovableDrivesUnderTheDiscName)
{
    TKXDataBase db;
    TDiscChild child(db);
    const TDBFieldID a = Add(child, QStringLiteral("C:\\a.mp3"));
    TRecorder recorder;
    // With no handler to supply a disc name the path cannot be stored. The exception has to come
    // before the item or the table is touched.
    EXPECT_THROW(child.SetFilePath(a, QStringLiteral("R:\\x\\a.mp3")), EKXError);
    EXPECT_EQ(a->GetStr(dsFilePath), QStringLiteral("C:\\a.mp3")); // nothing changed
    child.OnGetDiskName = [](TKXDataBase*, QString& name) { name = QStringLiteral("Сборник"); };
    child.SetFilePath(a, QStringLiteral("R:\\x\\a.mp3"));
    EXPECT_EQ(a->GetStr(dsFilePath), QStringLiteral("[Сборник]:\\x\\a.mp3"));
    // Lookup works on the stored form, with the disc name in brackets instead of the drive letter,
    // and folds its case too.
    EXPECT_EQ(child.FindFile(QStringLiteral("[сборник]:\\X\\A.mp3")), a);
    // Moving back to an ordinary drive stores the path as given, with nothing left of the disc
    // name.
    child.SetFilePath(a, QStringLiteral("D:\\b.mp3"));
    EXPECT_EQ(a->GetStr(dsFilePath), QStringLiteral("D:\\b.mp3"));
}
