/*
 * Pins the text helpers to exact results through tables of inputs: size and duration texts, joined
 * and split lists, clipboard quoting, small string repairs, similarity, array extremes and
 * shuffling. Expected texts pass through S as UTF-8, since several are Russian. The tests share no
 * objects; what can leak from one to another is the process-wide default QLocale, which the size
 * test changes and sets again. The shuffle counts come from a seeded generator, so they repeat
 * from run to run.
 */
#include "util/BroxTextUtils.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(SizeText, ScalesTruncatesAndUsesTheRussianComma)
{
    // A larger unit starts only above 1024 of the smaller one: 1024 stays in bytes, 1025 becomes
    // "1,0 кб". Exact multiples print without a decimal, and Гб is the last unit, so 5 << 40 gives
    // 5120 of them.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 б"},
        {1024, "1024 б"},
        {1025, "1,0 кб"},
        {1536, "1,5 кб"},
        {1791, "1,7 кб"}, // 1.749: truncated, not rounded
        {1048576, "1024 кб"},
        {3 * 1048576, "3 Мб"},
        {1073741824, "1024 Мб"},
        {1073741825, "1,0 Гб"},
        {int64_t(5) << 40, "5120 Гб"},
    };
    // The texts are the Russian program's whatever the machine is set to.
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases)
            EXPECT_EQ(SizeToStr(c.bytes), S(c.text)) << c.bytes << " in " << locale.name().toStdString();
    }
    // The default locale belongs to the whole process; the English one left by the loop would
    // reach tests that run later.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

TEST(DurationText, DaysAndHoursAppearOnlyAboveTheirUnit)
{
    // A unit must be exceeded, not just reached: 3600 is still 60 minutes and 86400 still 24
    // hours. 90061 is 86400 + 3600 + 60 + 1, one of each. Only the seconds are padded, fractions
    // are cut off and NaN reads as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {59.9, "0:59"},
        {3600, "60:00"},
        {3661, "1:1:01"},
        {86400, "24:0:00"},
        {90061, "1 дней, 1:1:01"},
        {std::nan(""), "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsToStr(c.seconds), S(c.text)) << c.seconds;
}

TEST(StringLists, JoinEndsWithTheSeparatorAndSplitDropsTheTail)
{
    EXPECT_EQ(JoinStrings({S("a"), S("b")}, QLatin1Char(';')), S("a;b;"));
    EXPECT_EQ(JoinStrings({}, QLatin1Char(';')), QString());

    // The old entry shows that splitting replaces the list's content instead of appending to it.
    QStringList pieces{S("stale")};
    SplitToStrings(pieces, S("a,b,c"), QLatin1Char(','));
    EXPECT_EQ(pieces, QStringList({S("a"), S("b")}));
    SplitToStrings(pieces, S("a,,b,"), QLatin1Char(','));
    EXPECT_EQ(pieces, QStringList({S("a"), QString(), S("b")}));
    SplitToStrings(pieces, S("tail"), QLatin1Char(','));
    EXPECT_TRUE(pieces.isEmpty());
}

TEST(ClipboardCells, QuoteOnlyWhatNeedsItAndUnquoteBack)
{
    // A line break or a quote makes a cell need quotes, and quotes inside are doubled. A lone
    // quote therefore becomes four: the doubled one plus the outer pair.
    const struct {
        const char* plain;
        const char* quoted;
    } cases[] = {
        {"plain text", "plain text"},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteField(S(c.plain)), S(c.quoted));
        EXPECT_EQ(UnquoteField(S(c.quoted)), S(c.plain));
    }
    EXPECT_EQ(UnquoteField(S("\"ab")), S("\"ab")); // three characters: left alone
}

TEST(SmallStrings, Utilities)
{
    // The prefix is the first argument. An empty prefix matches, case counts, and a prefix longer
    // than the text fails.
    EXPECT_TRUE(StartsWithStr(QString(), S("x")));
    EXPECT_TRUE(StartsWithStr(S("Ро"), S("Рок")));
    EXPECT_FALSE(StartsWithStr(S("ро"), S("Рок")));
    EXPECT_FALSE(StartsWithStr(S("Рок-н-ролл"), S("Рок")));

    EXPECT_EQ(CompactSpaces(S("a   b ,c .  ")), S("a b,c."));
    // The blank goes before closing marks and both kinds of quote, but stays before an opening
    // bracket.
    EXPECT_EQ(CompactSpaces(S("a ,b .c ?d \"e 'f :g ;h )i !j ]k }l ( m")), S("a,b.c?d\"e'f:g;h)i!j]k}l ( m"));
    EXPECT_EQ(CompactSpaces(S("line \r\nnext \n")), S("line\r\nnext\n"));

    // The second argument, 5, is the fallback: it comes back when the text does not start with a
    // digit, a minus sign included, and when the number passes the int32_t range, as 2147483648
    // does by one.
    const struct {
        const char* text;
        int32_t value;
    } ints[] = {{"12ab", 12}, {"ab", 5}, {"", 5}, {"007", 7}, {"-3", 5}, {"2147483647", 2147483647}, {"2147483648", 5}};
    for (const auto& c : ints)
        EXPECT_EQ(LeadingInt(S(c.text), 5), c.value) << c.text;

    EXPECT_EQ(EnsureFirstChar(QLatin1Char('\\'), S("a")), S("\\a"));
    EXPECT_EQ(EnsureFirstChar(QLatin1Char('\\'), S("\\a")), S("\\a"));
    EXPECT_EQ(EnsureFirstChar(QLatin1Char('\\'), QString()), QString());

    EXPECT_EQ(PadLeftChar(S("7"), QLatin1Char('0'), 3), S("007"));
    EXPECT_EQ(PadLeftChar(S("1234"), QLatin1Char('0'), 3), S("1234"));

    EXPECT_EQ(ReplaceInvalidFileChars(S("a\\b/c:d*e?f\"g<h>i|j"), S("_")), S("a_b_c_d_e_f_g_h_i_j"));
    // The replacement is a whole text, so it may be empty or longer than the character it stands
    // in for.
    EXPECT_EQ(ReplaceInvalidFileChars(S("AC/DC: Live?"), S("")), S("ACDC Live"));
    EXPECT_EQ(ReplaceInvalidFileChars(S("a/b"), S(" - ")), S("a - b"));
}

TEST(Similarity, SumsCaseInsensitiveRunsOfMinimumLength)
{
    // The result adds up the common runs of at least three characters, and rest is what remains of
    // the length: abc and def give 6 of 7, rest 1. An empty text sets rest to 255.
    const struct {
        const char* s1;
        const char* s2;
        int32_t result;
        int32_t rest;
    } cases[] = {
        {"Hello", "hello", 5, 0},
        {"Привет", "ПРИВЕТ", 6, 0},
        {"abcXdef", "abcYdef", 6, 1},
        {"abXcd", "abYcd", 0, 5}, // runs of 2 are below the minimum
        {"a", "a", 0, 1},         // one character: tried, but a run of 1 does not count
        {"", "abc", 0, 255},
        {"ab", "abcdefgh", 0, 77}, // lengths differ by 6: rest untouched
    };
    for (const auto& c : cases) {
        // No computed rest in the table is 77, so finding it afterwards proves the call left the
        // argument alone.
        int32_t rest = 77;
        EXPECT_EQ(StringSimilarity(S(c.s1), S(c.s2), 3, rest), c.result) << c.s1 << " / " << c.s2;
        EXPECT_EQ(rest, c.rest) << c.s1 << " / " << c.s2;
    }
}

TEST(IntArrays, LargestAndSmallest)
{
    const std::array<int32_t, 4> values{3, -7, 12, 0};
    EXPECT_EQ(MaxOfInts(values), 12);
    EXPECT_EQ(MinOfInts(values), -7);
    // A lone negative value would expose a maximum search that starts from zero.
    const std::array<int32_t, 1> one{-4};
    EXPECT_EQ(MaxOfInts(one), -4);
    EXPECT_EQ(MinOfInts(one), -4);
}

TEST(Shuffle, KeepsTheItemsAndMakesEveryOrderEquallyLikely)
{
    // Items wider than a byte, so a swap that moves only part of an item shows.
    struct Item {
        int64_t id;
        int64_t check;
    };
    QRandomGenerator random(20261218);
    std::map<std::array<int64_t, 3>, int> orders;
    constexpr int Runs = 6000;
    for (int run = 0; run < Runs; ++run) {
        Item items[3] = {{0, ~0LL}, {1, ~1LL}, {2, ~2LL}};
        ShuffleBuffer(items, 3, sizeof(Item), random);
        for (const Item& item : items)
            ASSERT_EQ(item.check, ~item.id);
        orders[{items[0].id, items[1].id, items[2].id}]++;
    }
    // Three items have 3! = 6 orders, and each must turn up before their counts are compared.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, seen] : orders)
        EXPECT_NEAR(seen, Runs / 6, Runs / 6 / 5) << order[0] << order[1] << order[2];

    std::array<int32_t, 50> many;
    std::iota(many.begin(), many.end(), 0);
    ShuffleBuffer(many.data(), int32_t(many.size()), sizeof(int32_t));
    // Sorting a copy must give back 0 to 49, which shows that no item was lost or duplicated.
    std::array<int32_t, 50> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 50; ++i)
        ASSERT_EQ(sorted[size_t(i)], i);

    int32_t single = 9;
    ShuffleBuffer(&single, 1, sizeof single, random);
    EXPECT_EQ(single, 9);
}
