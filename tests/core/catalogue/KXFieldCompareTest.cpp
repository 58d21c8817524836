#include "catalogue/KXDataBase.h"
#include "catalogue/KXFieldCompare.h"
#include "util/KXError.h"
#include "util/KXTaskGroup.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TDBFieldID Add(TKXDataBase& db, const QString& path)
{
    TKXMultiQueryParam query;
    return db.AddFile(path, query);
}

int Cmp(TKXDataBase& db, TFields field, bool lang, bool caseSens, TDBFieldID a, TDBFieldID b)
{
    const int c = db.GetCompareFnc(field, lang, caseSens)(a, b);
    return (c > 0) - (c < 0);
}

// A small catalogue whose items are named by their titles.
class FieldCompare : public ::testing::Test
{
protected:
    TDBFieldID Item(const QString& title)
    {
        const TDBFieldID id = Add(db, QStringLiteral("C:\\m\\%1.mp3").arg(++count));
        db.SetTitle(id, title);
        return id;
    }
    QStringList Titles(const TDBFieldIDList& list)
    {
        QStringList titles;
        for (TDBFieldID id : list)
            titles << db.Title(id);
        return titles;
    }

    // count items of a dozen track numbers and some five thousand titles.
    TDBFieldIDList SongsOfTwelveTracks(int count)
    {
        TDBFieldIDList list;
        for (int i = 0; i < count; ++i) {
            const TDBFieldID id = Item(QStringLiteral("Песня %1").arg((i * 7919) % 5003));
            db.SetTrack(id, QString::number(i % 12 + 1));
            list.push_back(id);
        }
        return list;
    }
    // A sort that uses several threads must leave the list as it does on one.
    void ExpectAsOnOneThread(const TDBFieldIDList& list, const std::function<void(TDBFieldIDList&)>& sort,
                             const char* what)
    {
        TKXTaskGroup::LimitMachineThreads(1);
        TDBFieldIDList alone = list;
        sort(alone);
        TKXTaskGroup::LimitMachineThreads(4);
        TDBFieldIDList sideBySide = list;
        sort(sideBySide);
        TKXTaskGroup::LimitMachineThreads(0);
        EXPECT_EQ(sideBySide, alone) << what;
    }

    TKXDataBase db;
    int count = 0;
};

} // namespace

TEST_F(FieldCompare, NumbersDatesAndSerials)
{
    const TDBFieldID a = Item(u"a"_qs), b = Item(u"b"_qs);
    struct Case {
        const char* name;
        std::function<void()> setA, setB;
        TFields field;
        int expected;
    };
    const double day = 1.0, hour = 1.0 / 24;
    const Case cases[] = {
        // the most recently played first in an ascending sort
        {"played", [&] { db.SetLastPlayedTime(a, 40000); }, [&] { db.SetLastPlayedTime(b, 40010); }, fkxLastPlayedTime, 1},
        {"played same day", [&] { db.SetLastPlayedTime(a, 40000.1); }, [&] { db.SetLastPlayedTime(b, 40000.3); }, fkxLastPlayedTime, 0},
        {"added oldest first", [&] { db.SetAddedTime(a, 40000); }, [&] { db.SetAddedTime(b, 40000 + 2 * day); }, fkxAddedTime, -1},
        {"added 11 h apart", [&] { db.SetAddedTime(a, 40000); }, [&] { db.SetAddedTime(b, 40000 + 11 * hour); }, fkxAddedTime, 0},
        {"added 13 h apart", [&] { db.SetAddedTime(a, 40000); }, [&] { db.SetAddedTime(b, 40000 + 13 * hour); }, fkxAddedTime, -1},
        {"file date exact", [&] { db.SetFileDate(a, 40000.2); }, [&] { db.SetFileDate(b, 40000.1); }, fkxFileDate, 1},
        // serial texts: "9" is larger than "10", so 9 comes first
        {"serials as text", [&] { a->BinData.DiscSN = 9; }, [&] { b->BinData.DiscSN = 10; }, fkxDiscSN, -1},
        {"sizes over 2 GB", [&] { db.SetFileSize(a, 3000000000u); }, [&] { db.SetFileSize(b, 1); }, fkxFileSize, 1},
        {"sizes 4 GB apart", [&] { db.SetFileSize(a, 0); }, [&] { db.SetFileSize(b, 4294967295u); }, fkxFileSize, -1},
        {"seconds rounded", [&] { db.SetTime(a, 100.4); }, [&] { db.SetTime(b, 100.6); }, fkxTime, 0},
        {"a set flag after a clear one", [&] { db.SetUserFlag(a, true); }, [&] { db.SetUserFlag(b, false); }, fkxUserFlag, 1},
        {"rate", [&] { db.SetRate(a, 10); }, [&] { db.SetRate(b, 200); }, fkxRate, -1},
    };
    for (const Case& c : cases) {
        c.setA();
        c.setB();
        EXPECT_EQ(Cmp(db, c.field, true, true, a, b), c.expected) << c.name;
        EXPECT_EQ(Cmp(db, c.field, true, true, b, a), -c.expected) << c.name;
    }
}

TEST_F(FieldCompare, TextVariants)
{
    const TDBFieldID lowerA = Item(u"а"_qs), upperB = Item(u"Б"_qs), latinLower = Item(u"b"_qs), latinUpper = Item(u"B"_qs);
    // ordinal: Cyrillic capitals come before small letters; the locale puts а before Б
    EXPECT_EQ(Cmp(db, fkxTitle, false, true, lowerA, upperB), 1);
    EXPECT_EQ(Cmp(db, fkxTitle, true, true, lowerA, upperB), -1);
    EXPECT_EQ(Cmp(db, fkxTitle, true, false, lowerA, upperB), -1);
    // ASCII folding knows only a to z; the locale without case ignores case altogether
    EXPECT_EQ(Cmp(db, fkxTitle, false, false, latinLower, latinUpper), 0);
    EXPECT_EQ(Cmp(db, fkxTitle, false, true, latinLower, latinUpper), 1);
    EXPECT_EQ(Cmp(db, fkxTitle, true, false, latinLower, latinUpper), 0);
    db.SetTitle(latinUpper, u"А"_qs);
    EXPECT_EQ(Cmp(db, fkxTitle, false, false, lowerA, latinUpper), 1); // а and А differ unfolded
    EXPECT_EQ(Cmp(db, fkxTitle, true, false, lowerA, latinUpper), 0);
}

TEST_F(FieldCompare, TracksSortPaddedWithZeros)
{
    TDBFieldIDList list;
    for (const char16_t* track : {u"1a", u"10", u"2"}) {
        const TDBFieldID id = Item(QString::fromUtf16(track));
        db.SetTrack(id, QString::fromUtf16(track));
        list.push_back(id);
    }
    db.CustomSortIDList(list, db.GetCompareFnc(fkxTrack, false, true), 1);
    EXPECT_EQ(Titles(list), QStringList({u"2"_qs, u"10"_qs, u"1a"_qs}));
    db.CustomSortIDList(list, db.GetCompareFnc(fkxTrack, true, true), -1);
    EXPECT_EQ(Titles(list), QStringList({u"1a"_qs, u"10"_qs, u"2"_qs}));
}

TEST_F(FieldCompare, ItemsWithoutArtistComeFirst)
{
    const TDBFieldID none = Item(u"none"_qs), alpha = Item(u"alpha"_qs), omega = Item(u"omega"_qs);
    db.SetArtist(alpha, u"Alpha"_qs);
    db.SetArtist(omega, u"omega"_qs);
    for (const auto& [lang, caseSens] : {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
        EXPECT_EQ(Cmp(db, fkxArtist, lang, caseSens, none, alpha), -1);
        EXPECT_EQ(Cmp(db, fkxArtist, lang, caseSens, alpha, omega), -1);
    }
    EXPECT_TRUE(db.GetEqFnc(fkxArtist, true)(none, Item(u"also none"_qs)));
    db.SetArtist(none, u"ALPHA"_qs);
    EXPECT_FALSE(db.GetEqFnc(fkxArtist, true)(none, alpha));
    EXPECT_TRUE(db.GetEqFnc(fkxArtist, false)(none, alpha));
}

TEST_F(FieldCompare, Equalities)
{
    const TDBFieldID a = Add(db, u"C:\\A.mp3"_qs), b = Add(db, u"c:\\b\\x.MP3"_qs);
    db.SetGenre(a, u"Rock"_qs);
    db.SetGenre(b, u"Pop"_qs);
    db.SetGenreComment(a, u"Гитары"_qs);
    db.SetGenreComment(b, u"гитары"_qs);
    EXPECT_FALSE(db.GetEqFnc(fkxGenreComment, true)(a, b));
    EXPECT_TRUE(db.GetEqFnc(fkxGenreComment, false)(a, b));
    const TDBFieldID sameGenre = Add(db, u"C:\\z.mp3"_qs);
    db.SetGenre(sameGenre, u"Rock"_qs);
    EXPECT_TRUE(db.GetEqFnc(fkxGenreComment, true)(a, sameGenre));

    // A drive name matches every drive name that begins with it, and not the other way round.
    const TDBFieldID network = Add(db, u"\\\\nas\\music\\a.mp3"_qs);
    EXPECT_FALSE(db.GetEqFnc(fkxDriveName, true)(a, b)); // "C" and "c" differ with case
    EXPECT_TRUE(db.GetEqFnc(fkxDriveName, false)(a, b));
    EXPECT_FALSE(db.GetEqFnc(fkxDriveName, false)(a, network));

    // One catalogue keeps one item per path whatever its case, so the twin lives in another.
    TKXDataBase other;
    const TDBFieldID twin = Add(other, u"c:\\a.MP3"_qs);
    EXPECT_TRUE(db.GetEqFnc(fkxAbsPath, true)(a, twin));
    EXPECT_FALSE(db.GetEqFnc(fkxFilePath, true)(a, twin));
    EXPECT_TRUE(db.GetEqFnc(fkxFilePath, false)(a, twin));
}

TEST_F(FieldCompare, InvalidFieldsRaise)
{
    for (bool flag : {false, true}) {
        EXPECT_THROW(db.GetCompareFnc(fkxCUEShift, flag, !flag), EKXError);
        EXPECT_THROW(db.GetCompareFnc(fkxNull, flag, flag), EKXError);
        EXPECT_THROW(db.GetEqFnc(fkxNull, flag), EKXError);
        EXPECT_THROW(db.GetEqFnc(fkxCUEShift, flag), EKXError);
    }
    try {
        db.GetCompareFnc(fkxCUEShift, true, true);
    } catch (const EKXError& e) {
        EXPECT_TRUE(e.Message().endsWith(u" - Недопустимое поле базы данных."_qs));
    }
}

TEST_F(FieldCompare, ComplexSortOrdersTiesByTheChainOfKeys)
{
    // Two albums of three tracks; two tracks share a number and are ordered by title.
    struct Row { const char16_t *title, *album, *track; };
    const Row rows[] = {
        {u"b3", u"B", u"3"}, {u"a2", u"A", u"2"}, {u"b1", u"B", u"1"},
        {u"a1y", u"A", u"1"}, {u"b2", u"B", u"2"}, {u"a1x", u"A", u"1"},
    };
    TDBFieldIDList list;
    for (const Row& r : rows) {
        const TDBFieldID id = Item(QString::fromUtf16(r.title));
        db.SetAlbum(id, QString::fromUtf16(r.album));
        db.SetTrack(id, QString::fromUtf16(r.track));
        list.push_back(id);
    }
    db.ComplexSortIDList(list, fkxAlbum, 1);
    EXPECT_EQ(Titles(list), QStringList({u"a1x"_qs, u"a1y"_qs, u"a2"_qs, u"b1"_qs, u"b2"_qs, u"b3"_qs}));
    db.ComplexSortIDList(list, fkxAlbum, -1);
    EXPECT_EQ(Titles(list), QStringList({u"b3"_qs, u"b2"_qs, u"b1"_qs, u"a2"_qs, u"a1y"_qs, u"a1x"_qs}));

    // By artist: then date, album, track and title.
    for (TDBFieldID id : list)
        db.SetArtist(id, u"Same"_qs);
    db.SetDate(list[0], u"2001"_qs); // b3
    db.ComplexSortIDList(list, fkxArtist, 1);
    EXPECT_EQ(Titles(list), QStringList({u"a1x"_qs, u"a1y"_qs, u"a2"_qs, u"b1"_qs, u"b2"_qs, u"b3"_qs}));

    // An abort flag stops the first sort but never the post-sort.
    const bool abort = true;
    TDBFieldIDList copy = list;
    db.ComplexSortIDList(copy, fkxTitle, abort, 1);
    EXPECT_EQ(copy, list);
}

TEST_F(FieldCompare, SortByTemplate)
{
    TDBFieldIDList list;
    for (const char16_t* t : {u"ёж", u"Яблоко", u"арбуз", u"Банан", u"10", u"9"})
        list.push_back(Item(QString::fromUtf16(t)));
    db.SortIDListByFmt(list, u"%1"_qs, 1);
    EXPECT_EQ(Titles(list), QStringList({u"10"_qs, u"9"_qs, u"арбуз"_qs, u"Банан"_qs, u"ёж"_qs, u"Яблоко"_qs}));
    db.SortIDListByFmt(list, u"%1"_qs, -1);
    EXPECT_EQ(Titles(list).first(), u"Яблоко"_qs);
    // A template the renderer rejects raises and loses no item.
    EXPECT_THROW(db.SortIDListByFmt(list, u"%Ж"_qs, 1), EKXError);
    EXPECT_EQ(list.size(), 6u);
}

TEST_F(FieldCompare, UniqueLists)
{
    const TDBFieldID a = Item(u"a"_qs), b = Item(u"b"_qs), c = Item(u"c"_qs);
    db.SetState(a, 0); // a tag field's change marked them all
    db.SetState(b, KXStateDiffersFromTag | KXStateNoTag);
    db.SetState(c, KXStateNoTag);
    const TDBFieldIDList list{a, b, a, c, b};
    EXPECT_EQ(db.UnicList(list), TDBFieldIDList({a, b, c}));
    EXPECT_EQ(db.UnicList_DiffFromTag(list), TDBFieldIDList({b}));
    for (TDBFieldID id : {a, b, c})
        EXPECT_FALSE(id->HasCustMark(CustMarkUnique));
}

TEST_F(FieldCompare, SortsMatchThePlainQuicksortOnTies)
{
    // Many equal and near-equal values: the keyed sorts must leave ties exactly where the
    // quicksort with the field's own comparison leaves them.
    const char16_t* const titles[] = {u"Б", u"а", u"b", u"B", u"10", u"9", u"ё", u"е", u"A"};
    TDBFieldIDList list;
    for (int i = 0; i < 600; ++i) {
        const TDBFieldID id = Item(QString::fromUtf16(titles[(i * 7) % 9]));
        db.SetAddedTime(id, 40000 + (i * 37 % 11) * 0.3);
        db.SetFileSize(id, uint32_t(i % 5) * 1000000000u);
        db.SetLirics(id, (i % 3) ? u"x"_qs : u"X"_qs);
        list.push_back(id);
    }
    for (TFields field : {fkxTitle, fkxAddedTime, fkxFileSize, fkxLirics}) {
        for (int direction : {1, -1}) {
            TDBFieldIDList plain = list, keyed = list;
            db.CustomSortIDList(plain, db.GetCompareFnc(field, true, true), direction);
            db.ComplexSortIDList(keyed, field, direction);
            EXPECT_EQ(keyed, plain) << int(field) << " " << direction;
        }
    }
    TDBFieldIDList plain = list, keyed = list;
    db.CustomSortIDList(plain, [&](TDBFieldID a, TDBFieldID b) {
        return CompareTexts(db.Format(u"%1-%c"_qs, a), db.Format(u"%1-%c"_qs, b), tcLocale);
    }, 1);
    db.SortIDListByFmt(keyed, u"%1-%c"_qs, 1);
    EXPECT_EQ(keyed, plain);
}

TEST_F(FieldCompare, LongRunsOfTiesSortSideBySideAsOnOneThread)
{
    // Tens of thousands of items of a dozen track numbers: the runs of one number are sorted
    // by title on several threads, and must come out as one thread sorts them.
    const TDBFieldIDList list = SongsOfTwelveTracks(60000);
    ExpectAsOnOneThread(list, [&](TDBFieldIDList& l) { db.ComplexSortIDList(l, fkxTrack, 1); }, "track");
    ExpectAsOnOneThread(list, [&](TDBFieldIDList& l) { db.ComplexSortIDList(l, fkxAlbum, 1); }, "album");
}

TEST_F(FieldCompare, LargeSortsPartitionSideBySideAsOnOneThread)
{
    // Past a hundred thousand keys the parts of the first partitions are sorted on several
    // threads: ties and both directions must come out as one thread sorts them.
    const TDBFieldIDList list = SongsOfTwelveTracks(120000);
    for (int direction : {1, -1}) {
        ExpectAsOnOneThread(list, [&](TDBFieldIDList& l) { db.ComplexSortIDList(l, fkxTitle, direction); }, "title");
        ExpectAsOnOneThread(list, [&](TDBFieldIDList& l) { db.SortIDListByFmt(l, u"%n - %1"_qs, direction); },
                            "template");
    }
}

// The buffered upper-casing must give what the whole text's upper-casing gives for every code
// unit, those that become two characters included, and a buffer used before for a longer or a
// different text must not leave anything behind.
TEST(UpperCasedInto, GivesTheTextsOwnUpperCase)
{
    QString buffer;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QString one{QChar(char16_t(c))};
        ASSERT_EQ(UpperCasedInto(one, buffer), one.toUpper()) << "U+" << std::hex << unsigned(c);
    }
    const QString texts[] = {
        QStringLiteral("Море волнуется, раз: remix 2"), QStringLiteral("straße"), QStringLiteral("ŉ and ǰ"),
        QStringLiteral("\U0001D41A𝐚 ﬀ"), QString(), QStringLiteral("ΐ ά"), QStringLiteral("ёЁ ѝ ӏ Ԯ"),
    };
    for (const QString& text : texts)
        EXPECT_EQ(UpperCasedInto(text, buffer), text.toUpper()) << qPrintable(text);
}
