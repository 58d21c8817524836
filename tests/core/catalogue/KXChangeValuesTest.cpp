/*
 * Changes catalogue items through text values, file names, paths and copying, and checks both what
 * each call returns and what the item holds afterwards. Text goes in through ChangeFieldValue for
 * one item or ChangeFieldValueInList for several, and the two forms do not accept the same texts.
 * File names given to an item stay pending and are counted until they are withdrawn or the path
 * itself changes. Path changes may have to ask for a disc name through OnDataQuery, and the query
 * parameter passed along carries the skip answers from one call to the next. Within a test the
 * steps build on each other, so their order matters.
 */
#include "catalogue/KXDataBase.h"
#include "FieldChangeRecorder.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drive E: holds a removable disc with serial 77 whose name the test decides.
class TDiscCatalogue : public TKXDataBase
{
public:
    // The comparison is case-sensitive and serial is written only on a match, so callers must not
    // read it after false.
    bool RemovableDriveOfPath(const QString& path, uint32_t& serial) const override
    {
        if (!path.startsWith(u"E:"))
            return false;
        serial = 77;
        return true;
    }
    // An empty Name stands for a disc not named yet, which is what makes ChangeFilePath ask its
    // question.
    QString DiskName(uint32_t diskSN) override { return diskSN == 77 ? Name : QString(); }
    // Receives the answer to that question; other serials are dropped, so a wrong serial shows up
    // as a Name left unchanged.
    void NameDisc(uint32_t diskSN, const QString& name) override
    {
        if (diskSN == 77)
            Name = name;
    }
    // Set directly by the test to switch between a known and an unknown disc without going through
    // NameDisc.
    QString Name;
};

} // namespace

// All rows run in order against one item, so a refused text is checked against the value an
// earlier row left there.
TEST(ChangeValues, SingleItemTexts)
{
    TKXDataBase db;
    const TDBFieldID id = Add(db, u"C:\\m\\a.mp3"_qs);
    // A rating other than 0 lets the first row tell a refused text from one that resets the
    // rating.
    db.SetRate(id, 51);
    // The return value and the stored value are separate expectations: a call may return true and
    // still leave the old value, as the CUE shift row with "abc" does.
    struct Case {
        TFields field;
        const char16_t* text;
        bool result;
        std::function<bool()> check;
    };
    // Ratings map 0 to 5 onto 0 to 255, so "2,5" gives 2.5 × 51 = 127.5, cut to 127, while "6" is
    // refused. Counters keep the low 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. The
    // "many", "true" and "abc" rows depend on the row for the same field before them: 4464 and 1.5
    // must survive, whereas the flag set by "1" must be cleared by "true". A date without a time
    // means midnight.
    const Case cases[] = {
        {fkxRate, u"6", false, [&] { return db.Rate(id) == 51; }},
        {fkxRate, u"2,5", true, [&] { return db.Rate(id) == 127; }},
        {fkxRate, u"", true, [&] { return db.Rate(id) == 0; }},
        {fkxPlayCount, u"70000", true, [&] { return db.PlayCount(id) == 4464; }},
        {fkxRotation, u"-1", true, [&] { return db.Rotation(id) == 65535; }},
        {fkxPlayCount, u"many", false, [&] { return db.PlayCount(id) == 4464; }},
        {fkxSkipCount, u"3", false, [&] { return db.SkipCount(id) == 0; }},
        {fkxTrackList, u"x", false, [&] { return db.TrackList(id).isEmpty(); }},
        {fkxFileSize, u"100", false, [&] { return db.FileSize(id) == 0; }},
        {fkxTitle, u"Песня", true, [&] { return db.Title(id) == u"Песня"; }},
        {fkxArtist, u"Кино", true, [&] { return db.Artist(id) == u"Кино"; }},
        {fkxAlbumType, u"Сборники", true, [&] { return db.AlbumType(id).isEmpty(); }}, // no album: nowhere to keep it
        {fkxFullAlbumName, u"Группа крови (1988)", true, [&] { return db.FullAlbumName(id) == u"Группа крови (1988)"; }},
        {fkxUserFlag, u"1", true, [&] { return db.UserFlag(id); }},
        {fkxUserFlag, u"true", true, [&] { return !db.UserFlag(id); }},
        {fkxBrokenLink, u"1", true, [&] { return db.BrokenLink(id); }},
        {fkxBPM, u"120", true, [&] { return db.BPM(id) == u"120"; }},
        {fkxCUEShift, u"1,5", true, [&] { return db.CUEShift(id) == 1.5; }},
        {fkxCUEShift, u"abc", true, [&] { return db.CUEShift(id) == 1.5; }},
        {fkxKarma, u"5", true, [] { return true; }},
        {fkxAddedTime, u"01.03.2010 12:30", true,
         [&] { return db.AddedTime(id) == DateTimeFromQt(QDateTime(QDate(2010, 3, 1), QTime(12, 30))); }},
        {fkxLastPlayedTime, u"01.03.2010", true,
         [&] { return db.LastPlayedTime(id) == DateTimeFromQt(QDateTime(QDate(2010, 3, 1), QTime(0, 0))); }},
        {fkxHotPoint, u"yesterday", false, [] { return true; }},
        {fkxFilePath, u"C:\\x.mp3", false, [&] { return db.FilePath(id) == u"C:\\m\\a.mp3"; }},
    };
    // EXPECT lets the remaining rows run after a failure; since rows share the item, one failure
    // can cause others further down.
    for (const Case& c : cases) {
        EXPECT_EQ(db.ChangeFieldValue(c.field, id, QString::fromUtf16(c.text)), c.result)
            << int(c.field) << " " << QString::fromUtf16(c.text).toStdString();
        // Evaluated after a refusal too, because a refused text must leave the field as it was.
        EXPECT_TRUE(c.check()) << int(c.field) << " " << QString::fromUtf16(c.text).toStdString();
    }
    // Kept out of the table because this field raises an exception instead of returning false.
    EXPECT_THROW(db.ChangeFieldValue(fkxState, id, u"x"_qs), EKXError);
}

// Three items changed by one call must reach listeners as one set of changes, and several texts
// are judged differently from the single-item form.
TEST(ChangeValues, ListsInOneBatch)
{
    TKXDataBase db;
    const TDBFieldIDList items{Add(db, u"C:\\1.mp3"_qs), Add(db, u"C:\\2.mp3"_qs), Add(db, u"C:\\3.mp3"_qs)};
    // Created after the items are added, so that their addition cannot count among the sets
    // checked below.
    TFieldChangeRecorder changes(db);
    EXPECT_TRUE(db.ChangeFieldValueInList(fkxTitle, items, u"X"_qs));
    // One set for three items: without the batch there would be one for each title.
    ASSERT_EQ(changes.Sets.size(), 1u);
    EXPECT_TRUE(changes.Recorded(fkxTitle));
    for (TDBFieldID id : items)
        EXPECT_EQ(db.Title(id), u"X"_qs);

    EXPECT_TRUE(db.ChangeFieldValueInList(fkxFullAlbumName, items, u"Сборник (2001)"_qs));
    EXPECT_EQ(db.FullAlbumName(items[1]), u"Сборник (2001)"_qs);
    // The single-item form refuses the same field and text and leaves the skip count at 0.
    EXPECT_TRUE(db.ChangeFieldValueInList(fkxSkipCount, items, u"3"_qs));
    EXPECT_EQ(db.SkipCount(items[2]), 3);
    // For one item the same empty text is accepted and stores a rating of 0.
    EXPECT_FALSE(db.ChangeFieldValueInList(fkxRate, items, QString())); // the list form rejects no rating
    // Here the two forms differ the other way round: for one item this field returns true.
    EXPECT_FALSE(db.ChangeFieldValueInList(fkxKarma, items, u"1"_qs));
    EXPECT_FALSE(db.ChangeFieldValueInList(fkxPlayCount, items, u"x"_qs));
    // A shift other than 0 makes it visible that the unreadable text leaves the value alone,
    // although the call returns true.
    db.SetCUEShift(items[0], 2);
    EXPECT_TRUE(db.ChangeFieldValueInList(fkxCUEShift, items, u"no"_qs));
    EXPECT_EQ(db.CUEShift(items[0]), 2);
    EXPECT_THROW(db.ChangeFieldValueInList(fkxState, items, u"x"_qs), EKXError);
    // Checked after the throwing call, since a batch opened for the list has to be closed on that
    // way out as well.
    EXPECT_EQ(db.UpdateDepth(), 0);
}

// FileNamesChangedCnt counts items whose pending name differs from the name in their path. It goes
// 1, 2, 1, 0, 0 through the steps below, so each change must compare the old pending state with
// the new one.
TEST(ChangeValues, PendingFileNames)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, u"C:\\m\\song.mp3"_qs), b = Add(db, u"C:\\m\\other.mp3"_qs);
    // A colon cannot stand in a Windows file name, so it is stored as an underscore.
    db.SetFileName(a, u"a:b"_qs);
    EXPECT_EQ(db.FileName(a), u"a_b"_qs);
    EXPECT_EQ(db.FileNamesChangedCnt, 1);
    // The text route must keep the same count as calling SetFileName directly.
    db.ChangeFieldValue(fkxFileName, b, u"new"_qs);
    EXPECT_EQ(db.FileNamesChangedCnt, 2);
    EXPECT_EQ(db.GetFileNameChangedItems(), TDBFieldIDList({b, a})); // main-table order
    // Going back to the name in the path withdraws the pending change instead of storing an equal
    // one, so the count drops.
    db.SetFileName(a, u"song"_qs);
    EXPECT_EQ(db.FileName(a), u"song"_qs);
    EXPECT_EQ(db.FileNamesChangedCnt, 1);
    // An empty name withdraws the pending one as well, and FileName falls back to the path's own
    // "other".
    db.SetFileName(b, QString());
    EXPECT_EQ(db.FileName(b), u"other"_qs);
    EXPECT_EQ(db.FileNamesChangedCnt, 0);
    db.SetFileName(a, u"song"_qs); // its own name: nothing pending, nothing counted
    EXPECT_EQ(db.FileNamesChangedCnt, 0);
    EXPECT_TRUE(db.GetFileNameChangedItems().empty());
}

TEST(ChangeValues, ChangeFilePathKeepsTheIDAndTheTableOrder)
{
    TKXDataBase db;
    const TDBFieldID a = Add(db, u"C:\\a.mp3"_qs), c = Add(db, u"C:\\c.mp3"_qs), e = Add(db, u"C:\\e.mp3"_qs);
    const TDBFieldID z = Add(db, u"C:\\z.mp3"_qs);
    // The rating shows later that the same record was moved, not replaced by a new one.
    db.SetRate(z, 200);
    db.SetFileName(z, u"d"_qs);
    TKXMultiQueryParam query;
    // The new path sorts between c and e, so z has to leave the last position and be inserted
    // again.
    EXPECT_TRUE(db.ChangeFilePath(z, u"C:\\d.mp3"_qs, query));
    EXPECT_EQ(db.AllItem(), TDBFieldIDList({a, c, z, e}));
    EXPECT_EQ(db.Rate(z), 200);
    EXPECT_EQ(db.FileNamesChangedCnt, 0); // the pending name was the new name
    // Onto a path another item has: that item goes, the moved one keeps its ID.
    EXPECT_TRUE(db.ChangeFilePath(a, u"c:\\E.mp3"_qs, query));
    EXPECT_EQ(db.AllItem(), TDBFieldIDList({c, z, a}));
    // Both moves shift positions, so the position kept in each item and the lookup by path must
    // agree with the table again.
    for (int i = 0; i < db.Count(); ++i) {
        EXPECT_EQ(db.AbsIndex(db.Items(i)), i);
        EXPECT_EQ(db.FindFile(db.FilePath(db.Items(i))), db.Items(i)); // every path is found again
    }
    EXPECT_EQ(db.FilePath(a), u"c:\\E.mp3"_qs);
    EXPECT_TRUE(db.BrokenLink(a)); // no such file
    // The path is taken this time as well, but by the item itself, which must not count as a
    // collision.
    EXPECT_TRUE(db.ChangeFilePath(a, u"c:\\E.mp3"_qs, query));
}

// One item is moved to a removable disc four times, with the disc's name and the skip flags
// deciding whether the move happens.
TEST(ChangeValues, ChangeFilePathOntoRemovableDiscs)
{
    TDiscCatalogue db;
    const TDBFieldID id = Add(db, u"C:\\a.mp3"_qs);
    db.SetRate(id, 100);
    int asked = 0;
    // SkipCurrent gives up this one item; asked shows how often the catalogue needed a name.
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void*) {
        EXPECT_EQ(reason, kxqNameNewDisc);
        ++asked;
        param.SkipCurrent = true;
    };
    // Shared by the first three moves, since a SkipAll set in it is meant to hold for the calls
    // that follow.
    TKXMultiQueryParam query;
    // No name yet and the question skipped: the item stays as it was.
    EXPECT_FALSE(db.ChangeFilePath(id, u"E:\\music\\a.mp3"_qs, query));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(db.Count(), 1);
    EXPECT_EQ(db.FilePath(id), u"C:\\a.mp3"_qs);
    EXPECT_EQ(db.Rate(id), 100);
    // A known name: no question, the disc path and serial are stored.
    db.Name = u"Rock"_qs;
    EXPECT_TRUE(db.ChangeFilePath(id, u"E:\\music\\a.mp3"_qs, query));
    EXPECT_EQ(asked, 1);
    // The drive letter gives way to the disc's name in brackets, so the path no longer depends on
    // the drive the disc is in.
    EXPECT_EQ(db.FilePath(id), u"[Rock]:\\music\\a.mp3"_qs);
    EXPECT_EQ(db.DiscSN(id), 77u);
    // SkipAll set before: nothing changes.
    query.SkipAll = true;
    // The name "Rock" is still known here, so SkipAll stops the move even when no question would
    // be needed.
    EXPECT_FALSE(db.ChangeFilePath(id, u"E:\\b.mp3"_qs, query));
    EXPECT_EQ(db.FilePath(id), u"[Rock]:\\music\\a.mp3"_qs);
    // An answered question names the disc.
    db.Name.clear();
    // The answer travels through the untyped data pointer, which for this question points to a
    // TDiskNameQueryData.
    db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void* data) {
        static_cast<TDiskNameQueryData*>(data)->DiskName = u"Jazz"_qs;
    };
    // The earlier parameter still has SkipAll set and would refuse the move before any question.
    TKXMultiQueryParam fresh;
    EXPECT_TRUE(db.ChangeFilePath(id, u"E:\\b.mp3"_qs, fresh));
    EXPECT_EQ(db.FilePath(id), u"[Jazz]:\\b.mp3"_qs);
    // The answer must also reach NameDisc, so that the next path on this disc needs no question.
    EXPECT_EQ(db.Name, u"Jazz"_qs);
}

// The copy takes a fixed choice of fields, and only some of the copied ones are reported as
// changes.
TEST(ChangeValues, CopyBasicDataOntoAnotherCatalogue)
{
    // Each catalogue has its own dictionaries, so genre and artist have to arrive as texts: an ID
    // from one names nothing reliable in the other.
    TKXDataBase from, to;
    const TDBFieldID source = Add(from, u"C:\\a.mp3"_qs), dest = Add(to, u"D:\\b.mp3"_qs);
    from.SetGenre(source, u"Rock"_qs);
    from.SetArtist(source, u"Кино"_qs);
    from.SetArtistComment(source, u"Ленинград"_qs);
    from.SetTitle(source, u"Группа крови"_qs);
    from.SetComment(source, u"1988"_qs);
    from.SetRate(source, 255);
    from.SetPlayCount(source, 7);
    from.SetSkipCount(source, 3);
    from.SetUrl(source, u"http://x"_qs);
    // Listens to the receiving catalogue, since the source does not change.
    TFieldChangeRecorder changes(to);
    from.CopyBasicData(source, dest, &to);
    EXPECT_EQ(to.Genre(dest), u"Rock"_qs);
    EXPECT_EQ(to.ArtistComment(dest), u"Ленинград"_qs);
    EXPECT_EQ(to.Title(dest), u"Группа крови"_qs);
    EXPECT_EQ(to.Comment(dest), u"1988"_qs);
    EXPECT_EQ(to.Rate(dest), 255);
    EXPECT_EQ(to.PlayCount(dest), 7);
    EXPECT_EQ(to.SkipCount(dest), 0);       // not copied
    EXPECT_TRUE(to.Url(dest).isEmpty());    // not copied
    EXPECT_EQ(to.FilePath(dest), u"D:\\b.mp3"_qs);
    // The hot point is among the reported fields although the test never sets it directly.
    for (TFields field : {fkxGenre, fkxArtist, fkxArtistComment, fkxRate, fkxHotPoint, fkxPlayCount})
        EXPECT_TRUE(changes.Recorded(field)) << int(field);
    // Title and comment did arrive, yet listeners are not told of them through these fields.
    for (TFields field : {fkxTitle, fkxComment, fkxCopyright, fkxCUESheet})
        EXPECT_FALSE(changes.Recorded(field)) << int(field);
}
