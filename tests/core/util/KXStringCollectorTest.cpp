/*
 * Checks a collector that keeps distinct strings in sorted order, each with the list of indexes it
 * was added under and one pointer set by the caller. Add returns the sorted position, so a later
 * insertion or Delete can shift it; the tests look strings up again with IndexOf or by their new
 * place.
 */
#include "util/KXStringCollector.h"

#include "util/KXError.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList Strings(const TStringCollector& c)
{
    QStringList strings;
    for (int i = 0; i < c.Count(); ++i)
        strings << c.Strings(i);
    return strings;
}

} // namespace

TEST(StringCollector, GroupsEqualStringsIgnoringCaseAndKeepsTheFirstSpelling)
{
    TStringCollector c;
    c.FillItems({S("b"), S("A"), S("a"), S("c")});
    EXPECT_EQ(Strings(c), (QStringList{S("A"), S("b"), S("c")}));
    // Both "A" at 1 and "a" at 2 fall under the first spelling.
    EXPECT_EQ(c.Indexs(0), (TBaseList{1, 2}));
    EXPECT_EQ(c.Indexs(1), (TBaseList{0}));
    EXPECT_EQ(c.Indexs(2), (TBaseList{3}));

    // Filling again starts afresh; Russian letters sort and fold by the locale.
    c.FillItems({S("Ёж"), S("Альбом"), S("АЛЬБОМ"), S("ёж"), S("Яблоко")});
    EXPECT_EQ(Strings(c), (QStringList{S("Альбом"), S("Ёж"), S("Яблоко")}));
    EXPECT_EQ(c.Indexs(c.IndexOf(S("ЁЖ"))), (TBaseList{0, 3}));
    EXPECT_EQ(c.IndexOf(S("нет")), -1);
}

TEST(StringCollector, AddReturnsThePositionAndTheCallersPointerStaysWithItsString)
{
    TStringCollector c;
    int first = 1, second = 2;
    EXPECT_EQ(c.Add(S("m"), 10), 0);
    c.SetData(0, &first);
    EXPECT_EQ(c.Add(S("a"), 11), 0); // sorts in front of m
    c.SetData(0, &second);
    // m moved to 1 when a came in, and M joins it there, so its pointer and first index must still
    // be in place.
    EXPECT_EQ(c.Add(S("M"), 12), 1);
    EXPECT_EQ(c.Data(1), &first);
    EXPECT_EQ(c.Indexs(1), (TBaseList{10, 12}));

    c.Delete(0);
    EXPECT_EQ(Strings(c), (QStringList{S("m")}));
    EXPECT_EQ(c.Data(0), &first);
    EXPECT_THROW(c.Delete(1), EKXError);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(StringCollector, CaseSensitiveKeepsSpellingsApart)
{
    TStringCollector c;
    // Set before filling, because it decides which strings are grouped.
    c.SetCaseSensitive(true);
    c.FillItems({S("a"), S("A"), S("a")});
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Indexs(c.IndexOf(S("a"))), (TBaseList{0, 2}));
    EXPECT_EQ(c.Indexs(c.IndexOf(S("A"))), (TBaseList{1}));
}

TEST(StringCollector, IndexListsHoldExactlyTheirIndexesAfterPack)
{
    TStringCollector c;
    // i % 7 spreads 1000 indexes over seven strings; "3" gets 3, 10 and so on up to 142 * 7 + 3 =
    // 997.
    for (int i = 0; i < 1000; ++i)
        c.Add(QString::number(i % 7), i);
    c.Pack();
    for (int i = 0; i < c.Count(); ++i) {
        EXPECT_EQ(c.Record(i).Len(), int(c.Indexs(i).size()));
        EXPECT_EQ(c.Record(i).Indexs.capacity(), c.Record(i).Indexs.size());
    }
    EXPECT_EQ(c.Indexs(c.IndexOf(S("3"))).front(), 3);
    EXPECT_EQ(c.Indexs(c.IndexOf(S("3"))).back(), 997);
}
