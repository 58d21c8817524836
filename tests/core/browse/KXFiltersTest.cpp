/*
 * Checks how a filter decides whether a database item passes, one frame at a time and with frames
 * combined. Each test adds items to the fixture's database, builds a filter with AddFrame, calls
 * Refresh to prepare its lines and patterns, and then asks Calculate or CalculateOR. Tables of
 * cases fix the meaning of the mode numbers for text, numbers and dates. The remaining tests cover
 * patterns that do not compile, hidden items and the copying of frames.
 */
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"

#include <gtest/gtest.h>

namespace {

// The fixture is built anew for each test, so items, the counter and the setting for hidden items
// do not carry over.
class Filters : public ::testing::Test
{
protected:
    TDBFieldID Item(const QString& title)
    {
        // The counter goes into the path, so each call adds a file of its own even when titles
        // repeat.
        TKXMultiQueryParam query;
        const TDBFieldID id = db.AddFile(QStringLiteral("C:\\m\\%1.mp3").arg(++count), query);
        db.SetTitle(id, title);
        return id;
    }
    // Whether a one-frame filter passes an item whose title is text.
    bool TitlePasses(uint8_t mode, const QString& value, bool caseSens, const QString& text)
    {
        // Refresh must come between AddFrame and Calculate, because it prepares the lines and
        // compiles the patterns of mode 6.
        TKXFilter filter;
        filter.AddFrame(fkxTitle, value, 0, 0, 0, 0, mode, caseSens, false);
        filter.Refresh();
        return filter.Calculate(db, Item(text));
    }

    TKXDataBase db;
    int count = 0;
};

} // namespace

TEST(FilterValueLines, SplitLikeAStringList)
{
    // An empty value has no lines, while a lone line break is one empty line. A break at the end
    // adds no further line, and CR LF, LF and CR each end one.
    EXPECT_EQ(FilterValueLines(u""_qs), QStringList());
    EXPECT_EQ(FilterValueLines(u"\r\n"_qs), QStringList({u""_qs}));
    EXPECT_EQ(FilterValueLines(u"a\r\nb\nc\rd\r\n"_qs), QStringList({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(FilterValueLines(u"a\n\nb"_qs), QStringList({u"a"_qs, u""_qs, u"b"_qs}));
}

TEST_F(Filters, TextModes)
{
    struct Case {
        uint8_t mode;
        const char16_t *value, *text;
        bool caseSens, expected;
    };
    const Case cases[] = {
        {2, u"mix", u"Summer Remix", false, true},
        {2, u"mix", u"Summer Remix", true, true},
        {2, u"MIX", u"Summer Remix", true, false},
        {2, u"РЕМИКС", u"летний ремикс", false, true}, // Cyrillic without case
        {2, u"ремикс", u"летний РЕМИКС", true, false},
        {2, u"", u"anything", false, true},            // no lines: every item
        {2, u"\r\n", u"anything", false, false},       // one empty line never occurs
        {2, u"zzz\r\nany", u"Anything", false, true},  // lines are ORed
        {3, u"sum", u"Summer", false, true},
        {3, u"umm", u"Summer", false, false},
        {4, u"Summer Breeze", u"Sumer Breeze", false, true},
        {4, u"Summer Breeze", u"Winter", false, false},
        {5, u"rock", u"  Rock  ", false, true},
        {5, u"rock", u"Rock and roll", false, false},
        {5, u"\r\n", u"   ", false, true},
        {7, u"love", u"I love you", false, true},
        {7, u"love", u"love", false, true},
        {7, u"love", u"(love)", false, true},
        {7, u"love", u"lovely day", false, false},
        {7, u"love", u"loves", false, false},
        {7, u"love", u"glove", false, false},
        {7, u"love you", u"you, I love", false, true},
        {7, u"\"love you\"", u"you, I love", false, false}, // a quoted part is one word
        {7, u"\"love you\"", u"I love you", false, true},
        {7, u"любовь", u"Моя ЛЮБОВЬ", false, true},
        {7, u"   ", u"anything", false, false},          // no words: no match
        {99, u"x", u"y", false, true},                   // unknown mode matches
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitlePasses(c.mode, QString::fromUtf16(c.value), c.caseSens, QString::fromUtf16(c.text)), c.expected)
            << "mode " << int(c.mode) << " value " << QString::fromUtf16(c.value).toStdString() << " text "
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(Filters, RegularExpressions)
{
    EXPECT_TRUE(TitlePasses(6, u"^ПЕСНЯ\\s\\d+$"_qs, false, u"песня 12"_qs));
    EXPECT_FALSE(TitlePasses(6, u"^ПЕСНЯ\\s\\d+$"_qs, true, u"песня 12"_qs));
    EXPECT_TRUE(TitlePasses(6, u"^second"_qs, true, u"first\nsecond"_qs)); // multi-line
    EXPECT_TRUE(TitlePasses(6, u"\\bдом\\b"_qs, false, u"Мой Дом"_qs));    // word boundaries know Cyrillic
    // A backtracking bomb gives up under the match limit instead of hanging.
    EXPECT_FALSE(TitlePasses(6, u"^(a+)+$"_qs, true, QString(40, u'a') + u'b'));

    TKXFilter filter(u"Плохой"_qs);
    // The first line compiles and the second does not. The error must name both the filter and the
    // pattern, so that a user can find the line to correct.
    filter.AddFrame(fkxTitle, u"ok\r\n(unclosed"_qs, 0, 0, 0, 0, 6, false, false);
    try {
        filter.Refresh();
        FAIL() << "a pattern that does not compile must raise";
    } catch (const EKXError& e) {
        EXPECT_TRUE(e.Message().contains(u"Плохой"_qs)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"(unclosed"_qs));
    }
    // The line that compiled still works; the broken one never matches.
    EXPECT_TRUE(filter.Calculate(db, Item(u"ok"_qs)));
    // The title equals the broken pattern letter for letter, so this also shows that such a line
    // is not compared as plain text instead.
    EXPECT_FALSE(filter.Calculate(db, Item(u"(unclosed"_qs)));
}

TEST_F(Filters, NumbersDatesAndTypes)
{
    const TDBFieldID id = Item(u"x"_qs);
    db.SetBitRate(id, 128);
    db.SetFileSize(id, 3 * 1024 * 1024); // filters see 3072 kb
    const double now = NowDateTime();
    // 6.5 days lies half a day from both the 7 and the 6 day limit, so the time that passes
    // between reading the clock here and calling Calculate does not change the outcome.
    db.SetAddedTime(id, now - 6.5);
    db.SetLastPlayedTime(id, now + 30); // a date in the future
    db.SetHotPoint(id, now - 8);
    struct Case {
        const char* name;
        TFields field;
        uint8_t mode;
        int32_t maxValue, minValue;
        double start, end;
        bool revers, expected;
    };
    // Mode 0 is a range with both ends included: 128 passes 128 to 192 and fails 0 to 127. Mode 1
    // passes values from maxValue up. A text mode on a number passes without a comparison, so
    // Revers makes it fail. In mode 10 start is a number of days, and a date 30 days ahead still
    // passes; in modes 8 and 9 it is a date.
    const Case cases[] = {
        {"range in", fkxBitRate, 0, 192, 128, 0, 0, false, true},
        {"range out", fkxBitRate, 0, 127, 0, 0, 0, false, false},
        {"at least", fkxBitRate, 1, 128, 0, 0, 0, false, true},
        {"low bit rate", fkxBitRate, 1, 191, 0, 0, 0, true, true},
        {"size in kb", fkxFileSize, 1, 3072, 0, 0, 0, false, true},
        {"size over", fkxFileSize, 1, 3073, 0, 0, 0, false, false},
        {"text mode on a number", fkxBitRate, 2, 0, 0, 0, 0, false, true},
        {"text mode reversed", fkxBitRate, 2, 0, 0, 0, 0, true, false},
        {"within a week", fkxAddedTime, 10, 0, 0, 7, 0, false, true},
        {"within six days", fkxAddedTime, 10, 0, 0, 6, 0, false, false},
        {"future within a week", fkxLastPlayedTime, 10, 0, 0, 7, 0, false, true},
        {"not rated within a week", fkxHotPoint, 10, 0, 0, 7, 0, false, false},
        {"date range", fkxAddedTime, 8, 0, 0, now - 7, now, false, true},
        {"date after", fkxAddedTime, 9, 0, 0, now - 6, 0, false, false},
    };
    for (const Case& c : cases) {
        TKXFilter filter;
        filter.AddFrame(c.field, QString(), c.maxValue, c.minValue, c.start, c.end, c.mode, true, c.revers);
        filter.Refresh();
        EXPECT_EQ(filter.Calculate(db, id), c.expected) << c.name;
    }
}

TEST_F(Filters, AndOrAndVisibility)
{
    const TDBFieldID id = Item(u"Rock Song"_qs);
    TKXFilter empty;
    empty.Refresh();
    // With no frames nothing can fail the AND, so the item passes, and nothing can satisfy the OR,
    // so it does not.
    EXPECT_TRUE(empty.Calculate(db, id));
    EXPECT_FALSE(empty.CalculateOR(db, id));

    TKXFilter both;
    both.AddFrame(fkxTitle, u"rock"_qs, 0, 0, 0, 0, 2, false, false);
    both.AddFrame(fkxTitle, u"jazz"_qs, 0, 0, 0, 0, 2, false, false);
    both.Refresh();
    EXPECT_FALSE(both.Calculate(db, id));
    EXPECT_TRUE(both.CalculateOR(db, id));

    // Hiding comes before the frames: even the empty filter fails a hidden item until the database
    // is told to show them.
    db.SetHiden(id, true);
    db.SetShowHiden(false);
    EXPECT_FALSE(empty.Calculate(db, id));
    EXPECT_FALSE(both.CalculateOR(db, id));
    db.SetShowHiden(true);
    EXPECT_TRUE(empty.Calculate(db, id));

    // The finder's filter matches every frame as text and ignores Revers.
    const TDBFieldID fast = Item(u"x"_qs);
    db.SetBitRate(fast, 320);
    // The rate 320 is compared as the text "320", which contains "32". TKXFilter would behave
    // otherwise: a text mode on this field passes any rate, and Revers would then fail it.
    TKXFilterStr str;
    str.AddFrame(fkxBitRate, u"32"_qs, 2, false, true);
    str.Refresh();
    EXPECT_TRUE(str.Calculate(db, fast));
}

TEST_F(Filters, LyricsFilterPassesNonEmptyLyrics)
{
    TKXFilter filter;
    // The value is one empty line, which in mode 5 equals lyrics that are missing or blank. Revers
    // turns this into "has lyrics". An empty value would have no lines and could not express it.
    filter.AddFrame(fkxLirics, u"\r\n"_qs, 0, 0, 0, 0, 5, true, true);
    filter.Refresh();
    const TDBFieldID none = Item(u"a"_qs), blank = Item(u"b"_qs), some = Item(u"c"_qs);
    db.SetLirics(blank, u" \r\n "_qs);
    db.SetLirics(some, u"la la"_qs);
    EXPECT_FALSE(filter.Calculate(db, none));
    EXPECT_FALSE(filter.Calculate(db, blank));
    EXPECT_TRUE(filter.Calculate(db, some));
}

TEST_F(Filters, FramesAndCopies)
{
    TKXFilter filter(u"f"_qs);
    // The limits go in as maximum 1 and minimum 2, which the last check reads back through
    // MinValue.
    const TFilterFrameRec first = filter.AddFrame(fkxTitle, u"a"_qs, 1, 2, 3, 4, 2, false, false);
    const TFilterFrameRec second = filter.AddFrame(fkxArtist, u"b"_qs, 0, 0, 0, 0, 3, true, true);
    EXPECT_EQ(filter.IndexOfFrame(second), 1);
    EXPECT_EQ(filter.GetItem(2), nullptr);
    filter.Del(5); // outside: nothing
    TKXFilter copy;
    copy.Assign(filter);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.GetItem(0), first);
    // The copy's line is in upper case although the test never calls Refresh.
    EXPECT_EQ(copy.GetItem(0)->StringValues, QStringList({u"A"_qs}));
    EXPECT_EQ(copy.GetItem(1)->Revers, true);
    // Removing the first frame moves the second to index 0 but keeps the same record, so its
    // pointer stays usable.
    filter.Del(first);
    EXPECT_EQ(filter.Count(), 1);
    EXPECT_EQ(filter.GetItem(0), second);
    filter.SetItem(0, *copy.GetItem(0));
    EXPECT_EQ(filter.GetItem(0)->Field, fkxTitle);
    EXPECT_EQ(filter.GetItem(0)->MinValue, 2);
}
