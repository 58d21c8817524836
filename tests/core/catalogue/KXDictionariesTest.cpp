#include "catalogue/KXDictionaryOrder.h"
#include "catalogue/KXLookupTables.h"
#include "items/KXGenres.h"
#include "util/KXError.h"

#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

TEST(KXDictionaries, ReferenceCountsAndFreshIDs)
{
    TDBListedFieldStringList d;
    const int32_t a = d.Add(QStringLiteral("Ария"));
    EXPECT_EQ(d.Add(QStringLiteral("Ария")), a);
    EXPECT_EQ(d.GetCnt(d.IndexOfID(a)), 2);
    EXPECT_EQ(d.Add(QString()), -1);
    d.DecItemEntry(a);
    EXPECT_EQ(d.ValueOf(a), QStringLiteral("Ария"));
    d.DecItemEntry(a);
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.ValueOf(a), QString());
    d.DecItemEntry(a); // unknown: nothing
    EXPECT_GT(d.Add(QStringLiteral("Ария")), a); // IDs are never reused
}

// Runs of one value, values that alternate, and a value gone (removed or cleared) and added
// again: each add finds its own entry, and a gone one is made afresh.
TEST(KXDictionaries, RunsAndAlternationsOfValuesFindTheirOwnEntries)
{
    TDBListedFieldStringList d;
    const int32_t a = d.Add(QStringLiteral("Кино"));
    EXPECT_EQ(d.Add(QStringLiteral("Кино")), a);
    const int32_t b = d.Add(QStringLiteral("кино"));
    EXPECT_NE(b, a);
    EXPECT_EQ(d.Add(QStringLiteral("Кино")), a);
    EXPECT_EQ(d.AddInheritedFrom(b, QStringLiteral("кино")), b);
    EXPECT_EQ(d.GetCnt(d.IndexOfID(a)), 3);
    EXPECT_EQ(d.GetCnt(d.IndexOfID(b)), 2);
    d.DecItemEntry(b);
    d.DecItemEntry(b);
    const int32_t again = d.Add(QStringLiteral("кино"));
    EXPECT_GT(again, b);
    EXPECT_EQ(d.GetCnt(d.IndexOfID(again)), 1);
    d.Clear();
    EXPECT_EQ(d.ValueOf(d.Add(QStringLiteral("кино"))), QStringLiteral("кино"));
    EXPECT_EQ(d.Count(), 1);
}

TEST(KXDictionaries, ValuesAreCaseSensitiveInRussianOrderWithOrdinalTieBreak)
{
    TDBListedFieldStringList d;
    const QStringList values{QStringLiteral("ёж"), QStringLiteral("Жук"), QStringLiteral("еда"),
                             QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("жук"),
                             QStringLiteral("Яблоко"), QStringLiteral("зима")};
    for (const QString& v : values)
        d.Add(v);
    EXPECT_EQ(d.Count(), values.size()); // "Жук" and "жук" are two entries
    QStringList sorted;
    d.GetStrings(sorted);
    // ё sorts with е, not after я as its code would put it; case decides only ties.
    EXPECT_EQ(sorted.indexOf(QStringLiteral("abc")) + 1, sorted.indexOf(QStringLiteral("ABC")));
    EXPECT_LT(sorted.indexOf(QStringLiteral("еда")), sorted.indexOf(QStringLiteral("ёж")));
    EXPECT_LT(sorted.indexOf(QStringLiteral("ёж")), sorted.indexOf(QStringLiteral("жук")));
    EXPECT_LT(sorted.indexOf(QStringLiteral("зима")), sorted.indexOf(QStringLiteral("Яблоко")));
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LT(CompareDictionaryValues(sorted[i - 1], sorted[i]), 0) << i;
    // CompareItems follows that order.
    const int32_t yo = d.Add(QStringLiteral("ёж")), ya = d.Add(QStringLiteral("Яблоко"));
    EXPECT_LT(d.CompareItems(yo, ya), 0);
    // Strings the collation alone calls equal still get their own entries.
    const QString plain = QStringLiteral("a");
    const QString ignorable = QStringLiteral("a") + QChar(0x00AD); // soft hyphen
    TDBListedFieldStringList e;
    EXPECT_NE(e.Add(plain), e.Add(ignorable));
    EXPECT_EQ(e.Count(), 2);
    EXPECT_NE(CompareDictionaryValues(plain, ignorable), 0);
}

TEST(KXDictionaries, BaseAddRefusesDuplicates)
{
    TFastStringList list;
    EXPECT_EQ(list.Add(QStringLiteral("b"), 1, 1), 0);
    EXPECT_EQ(list.Add(QStringLiteral("a"), 2, 1), 0);
    EXPECT_EQ(list.Add(QString(), 3, 1), -1);
    try {
        list.Add(QStringLiteral("b"), 4, 1);
        FAIL();
    } catch (const EKXError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Попытка добавления дубля"));
    }
    EXPECT_EQ(list.IndexOf(QStringLiteral("b")), 1);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("b")), 0);
    EXPECT_EQ(list.GetString(-1), QString());
}

TEST(KXDictionaries, IDLookupEndsForEveryID)
{
    TDBListedFieldStringList d;
    EXPECT_EQ(d.IndexOfID(0), -1); // empty
    const int32_t only = d.Add(QStringLiteral("x"));
    EXPECT_EQ(d.IndexOfID(only), 0);
    EXPECT_EQ(d.IndexOfID(only + 1), -1);
    // Sparse IDs: values added, most released again.
    std::vector<int32_t> kept;
    for (int i = 0; i < 200; ++i) {
        const int32_t id = d.Add(QStringLiteral("v%1").arg(i));
        if (i % 7 == 0 || i > 190)
            kept.push_back(id);
        else
            d.DecItemEntry(id);
    }
    d.DecItemEntry(only);
    for (int32_t id = -5; id < 210; ++id) {
        const bool present = std::find(kept.begin(), kept.end(), id) != kept.end();
        EXPECT_EQ(d.GetItem(id) != nullptr, present) << id;
        if (present)
            EXPECT_EQ(d.GetItem(id)->ItemID, id);
    }
}

TEST(KXDictionaries, InheritingKeepsExtraDataOfARenamedValue)
{
    TDBArtitsTable artists;
    const int32_t a = artists.Add(QStringLiteral("Кино"));
    artists.SetArtistComment(a, QStringLiteral("группа"));
    artists.SetArtistStartDate(a, QStringLiteral("1981"));
    artists.SetArtistSub(a, QStringLiteral("Цой"));
    const int32_t b = artists.AddInheritedFrom(a, QStringLiteral("КИНО"));
    EXPECT_NE(a, b);
    EXPECT_EQ(artists.GetArtistComment(b), QStringLiteral("группа"));
    EXPECT_EQ(artists.GetArtistSartDate(b), QStringLiteral("1981"));
    EXPECT_EQ(artists.GetArtistSub(b), QStringLiteral("Цой"));
    // A name that exists keeps its own data.
    const int32_t c = artists.Add(QStringLiteral("Аквариум"));
    EXPECT_EQ(artists.AddInheritedFrom(a, QStringLiteral("Аквариум")), c);
    EXPECT_EQ(artists.GetArtistComment(c), QString());
    // Unknown IDs read empty and take nothing.
    artists.SetArtistLang(12345, QStringLiteral("RU"));
    EXPECT_EQ(artists.GetArtistLang(12345), QString());
}

TEST(KXDictionaries, AddItemCopiesExtraDataOnlyForNewValues)
{
    TDBGengeTable child, parent;
    const int32_t c = child.Add(QStringLiteral("Rock"));
    child.SetGenreTree(c, QStringLiteral("Rock;;"));
    const int32_t p = parent.AddItem(child.GetItem(c));
    EXPECT_EQ(parent.GetGenreTree(p), QStringLiteral("Rock;;"));
    child.SetGenreTree(c, QStringLiteral("changed"));
    EXPECT_EQ(parent.AddItem(child.GetItem(c)), p);
    EXPECT_EQ(parent.GetGenreTree(p), QStringLiteral("Rock;;"));
    EXPECT_EQ(parent.GetCnt(parent.IndexOfID(p)), 2);
    EXPECT_EQ(parent.AddItem(nullptr), -1);
}

TEST(KXGenres, HierarchyAsListed)
{
    const QStringList& lines = GenreHierarchy();
    ASSERT_EQ(lines.size(), 497); // 487 genre lines as listed, then ten empty ones
    EXPECT_EQ(lines.first(), QStringLiteral("Alternative;;"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Alternative;Punk;Emo")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Ambient;Dark Ambient/Noise, Dark Ambient;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Electronic;Drum'n'Bass;Jump-Up")));
    EXPECT_EQ(lines[486], QStringLiteral("World / Folk;TANGOS;"));
    for (int i = 487; i < 497; ++i)
        EXPECT_EQ(lines[i], QStringLiteral(";;"));
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^[^;]+;;$"))).size(), 18);
    EXPECT_EQ(GenreHierarchyNames(), lines); // no shipped line holds "\" or ":"
}

#include <QBuffer>

namespace {

QByteArray Le32(int32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

} // namespace

TEST(KXDictionaries, StoredBlockLayout)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TDBListedFieldStringList empty;
    ASSERT_TRUE(empty.SaveToStream(buffer));
    EXPECT_EQ(buffer.pos(), 20); // 16 bytes of block and the filler
    EXPECT_EQ(buffer.data().left(16), Le32(16) + Le32(12) + Le32(0) + Le32(0));

    TDBListedFieldStringList d;
    d.Add(QStringLiteral("b"));
    const int32_t a = d.Add(QStringLiteral("a"));
    d.Add(QStringLiteral("a"));
    buffer.seek(0);
    buffer.buffer().clear();
    ASSERT_TRUE(d.SaveToStream(buffer));
    const QByteArray expected = Le32(0) + Le32(12) + Le32(2) + Le32(2) +
                                Le32(0) + Le32(1) + Le32(1) + Le32(0) + // ID index: b is second
                                Le32(a) + Le32(2) + Le32(4) + QByteArray("\xFF\xFE" "a\0", 4) +
                                Le32(0) + Le32(1) + Le32(4) + QByteArray("\xFF\xFE" "b\0", 4);
    QByteArray stored = buffer.data();
    EXPECT_EQ(stored.mid(4, expected.size() - 4), expected.mid(4));
    EXPECT_EQ(qFromLittleEndian<int32_t>(stored.constData()), expected.size());
    EXPECT_EQ(stored.size(), expected.size() + 4);
}

TEST(KXDictionaries, BlocksRoundTripAndOlderVersionsLackExtraStrings)
{
    TDBGengeTable genres;
    TDBArtitsTable artists;
    const int32_t rock = genres.Add(QStringLiteral("Rock"));
    genres.SetGenreTree(rock, QStringLiteral("Rock;;"));
    const int32_t kino = artists.Add(QStringLiteral("Кино"));
    artists.Add(QStringLiteral("Аквариум"));
    artists.SetArtistStartDate(kino, QStringLiteral("1981"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(genres.SaveToStream(buffer));
    ASSERT_TRUE(artists.SaveToStream(buffer));
    const QByteArray current = buffer.data();

    for (uint32_t version : {12u, 8u}) {
        QBuffer in;
        in.setData(current);
        in.open(QIODevice::ReadOnly);
        TDBGengeTable g;
        TDBArtitsTable a;
        ASSERT_TRUE(g.LoadFromStream(in, version));
        EXPECT_EQ(g.GetGenreTree(rock), QStringLiteral("Rock;;"));
        if (version == 8) {
            // A version-8 artist block has no extra strings: this one has them, so reading
            // it as version 8 fails, as a damaged block would.
            EXPECT_FALSE(a.LoadFromStream(in, version));
            continue;
        }
        ASSERT_TRUE(a.LoadFromStream(in, version));
        EXPECT_EQ(a.ValueOf(kino), QStringLiteral("Кино"));
        EXPECT_EQ(a.GetArtistSartDate(kino), QStringLiteral("1981"));
        EXPECT_EQ(a.GetCnt(a.IndexOfID(kino)), 1);
        EXPECT_GT(a.Add(QStringLiteral("ДДТ")), kino); // new IDs follow the stored ones
        EXPECT_EQ(in.pos(), current.size());
    }
}

// A read block fills the value index at once: every value is found by its text, at its place,
// however many of them meet in the index.
TEST(KXDictionaries, EveryValueOfAReadBlockIsFoundByItsText)
{
    TDBListedFieldStringList stored;
    for (int i = 0; i < 5000; ++i)
        stored.Add(QStringLiteral("Исполнитель %1").arg(i * 7919 % 5000));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(stored.SaveToStream(buffer));
    buffer.seek(0);
    TDBListedFieldStringList read;
    ASSERT_TRUE(read.LoadFromStream(buffer, 12));
    ASSERT_EQ(read.Count(), stored.Count());
    for (int i = 0; i < read.Count(); ++i) {
        const QString value = stored.Item(i)->Value;
        ASSERT_EQ(read.IndexOf(value), i) << value.toStdString();
    }
    EXPECT_EQ(read.IndexOf(QStringLiteral("Исполнитель 5000")), -1);
    EXPECT_THROW(read.Add(QStringLiteral("Исполнитель 42"), 1, 1), EKXError);
}

TEST(KXDictionaries, DamagedBlocksFailWithoutHugeAllocations)
{
    const QByteArray hugeCount = Le32(40) + Le32(12) + Le32(0x7FFFFFFF) + Le32(0) + QByteArray(28, 0);
    const QByteArray shortBlock = Le32(1000) + Le32(12) + Le32(1) + Le32(1);
    const QByteArray badHeader = Le32(16) + Le32(2) + Le32(0) + Le32(0) + Le32(0);
    for (const QByteArray& data : {hugeCount, shortBlock, badHeader, QByteArray("\x01")}) {
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        TDBListedFieldStringList d;
        EXPECT_FALSE(d.LoadFromStream(in, 12));
        EXPECT_EQ(d.Count(), 0);
    }
}

namespace {

QByteArray Text(const QString& text)
{
    QByteArray b = Le32(int32_t(2 + 2 * text.size())) + QByteArray("\xFF\xFE", 2);
    for (QChar c : text)
        b += QByteArray(reinterpret_cast<const char*>(&c), 2);
    return b;
}

// A stored block of the given entries (already encoded), with an index of count pairs.
QByteArray Block(int32_t count, int32_t maxItemID, const QByteArray& entries)
{
    const QByteArray body = Le32(12) + Le32(count) + Le32(maxItemID) + QByteArray(8 * count, '\0') + entries;
    return Le32(int32_t(4 + body.size())) + body + Le32(0);
}

} // namespace

TEST(KXDictionaries, NegativeTextCountsReadAsEmptyTexts)
{
    const QByteArray entries = Le32(0) + Le32(1) + Text(QStringLiteral("Рок")) + Le32(-1) +
                               Text(QStringLiteral("Комментарий")) +
                               Le32(7) + Le32(1) + Le32(-5) + Le32(2) + QByteArray("\xFF\xFE", 2) + Le32(0);
    TDBGengeTable genres;
    const QByteArray block = Block(2, 0, entries);
    ASSERT_TRUE(genres.LoadFromBytes(block.constData(), block.size(), 12));
    EXPECT_EQ(genres.ValueOf(0), QStringLiteral("Рок"));
    EXPECT_EQ(genres.GetGenreTree(0), QString());
    EXPECT_EQ(genres.GetGenreComment(0), QStringLiteral("Комментарий"));
    EXPECT_EQ(genres.ValueOf(7), QString());
    EXPECT_EQ(genres.MaxItemID(), 8);
}

TEST(KXDictionaries, StoredIDsAtTheTopOfTheRangeStayDefined)
{
    const QByteArray top = Block(1, 0, Le32(0x7FFFFFFF) + Le32(1) + Text(QStringLiteral("Рок")));
    TDBListedFieldStringList d;
    ASSERT_TRUE(d.LoadFromBytes(top.constData(), top.size(), 12));
    EXPECT_EQ(d.ValueOf(0x7FFFFFFF), QStringLiteral("Рок"));
    EXPECT_EQ(d.Add(QStringLiteral("Рок")), 0x7FFFFFFF);
    // No ID is left for a new value: a clear error instead of a negative ID.
    EXPECT_THROW(d.Add(QStringLiteral("Джаз")), EKXError);
    EXPECT_EQ(d.Count(), 1);

    const QByteArray hugeHeader = Le32(16) + Le32(0x7FFFFFFF) + Le32(0) + Le32(0) + Le32(0);
    EXPECT_FALSE(d.LoadFromBytes(hugeHeader.constData(), hugeHeader.size(), 12));
}

// The ID index of a read block: IDs in any stored order, negative ones and one stored twice
// (a damaged or foreign file), where the first value stored under an ID is the one found.
TEST(KXDictionaries, StoredIDsOfAnyOrderAndSignAreFound)
{
    const std::vector<std::pair<int32_t, QString>> stored = {
        {40, u"Альбом"_qs}, {-7, u"Бета"_qs}, {3, u"Вега"_qs}, {-2147483647 - 1, u"Гамма"_qs},
        {40, u"Дельта"_qs}, {0x7FFFFFFE, u"Есть"_qs}, {-1, u"Ёж"_qs}, {0, u"Жук"_qs},
    };
    QByteArray entries;
    for (const auto& [id, value] : stored)
        entries += Le32(id) + Le32(1) + Text(value);
    const QByteArray block = Block(int32_t(stored.size()), 0, entries);
    TDBListedFieldStringList d;
    ASSERT_TRUE(d.LoadFromBytes(block.constData(), block.size(), 12));
    for (const auto& [id, value] : stored) {
        if (value == u"Дельта"_qs)
            continue; // its ID was stored before it
        ASSERT_NE(d.GetItem(id), nullptr) << id;
        EXPECT_EQ(d.GetItem(id)->Value, value) << id;
    }
    EXPECT_EQ(d.GetItem(41), nullptr);
    EXPECT_EQ(d.GetItem(-3), nullptr);
    EXPECT_EQ(d.MaxItemID(), 0x7FFFFFFF);
}

// A saved block's ID index is taken as it stands; one that does not match its entries (places
// swapped, IDs out of order) is rebuilt from them, and every ID still finds its value.
TEST(KXDictionaries, AStoredIDIndexIsTakenOnlyWhereTheEntriesConfirmIt)
{
    TDBListedFieldStringList saved;
    const QStringList values{u"Кино"_qs, u"Ария"_qs, u"Браво"_qs, u"Алиса"_qs};
    std::vector<int32_t> ids;
    for (const QString& v : values)
        ids.push_back(saved.Add(v));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(saved.SaveToStream(buffer));
    const QByteArray block = buffer.data();
    QByteArray swapped = block, unordered = block;
    std::swap_ranges(swapped.data() + 16 + 4, swapped.data() + 16 + 8, swapped.data() + 24 + 4); // places
    std::swap_ranges(unordered.data() + 16, unordered.data() + 24, unordered.data() + 24);          // pairs
    for (const QByteArray& stored : {block, swapped, unordered}) {
        TDBListedFieldStringList d;
        ASSERT_TRUE(d.LoadFromBytes(stored.constData(), stored.size(), 12));
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(d.ValueOf(ids[i]), values[qsizetype(i)]);
        EXPECT_EQ(d.IndexOfID(ids[3]), 0); // Алиса first
        EXPECT_EQ(d.GetItem(ids.back() + 1), nullptr);
    }
}

// Entries stored in value order stay as they are; any stored out of order (values that differ
// in case only, in ё, in surrogates or in letters) are put in order as a fresh dictionary
// would hold them.
TEST(KXDictionaries, ReadEntriesEndInTheDictionariesOrder)
{
    const QStringList cases[] = {
        {u"Кино"_qs, u"кино"_qs, u"КИНО"_qs},
        {u"ёж"_qs, u"еж"_qs, u"Еж"_qs, u"Ёж"_qs},
        {u"ноты 𝄟"_qs, u"ноты 𝄞"_qs, u"ноты"_qs},
        {u"Чаи\u0306ф"_qs, u"Чайф"_qs, u"Чаиф"_qs, u"Чайка"_qs},
        {u"Яблоко"_qs, u"Ария"_qs, u"1984"_qs, u"ABBA"_qs, u"abba"_qs},
    };
    PrepareQuickDictionaryOrder(); // as a large catalogue's load does
    for (const QStringList& stored : cases) {
        TDBListedFieldStringList fresh;
        for (const QString& v : stored)
            fresh.Add(v);
        QStringList expected;
        fresh.GetStrings(expected);
        for (const QStringList& order : {stored, expected}) {
            QByteArray entries;
            for (qsizetype i = 0; i < order.size(); ++i)
                entries += Le32(int32_t(i)) + Le32(1) + Text(order[i]);
            const QByteArray block = Block(int32_t(order.size()), int32_t(order.size()), entries);
            TDBListedFieldStringList d;
            ASSERT_TRUE(d.LoadFromBytes(block.constData(), block.size(), 12));
            QStringList read;
            d.GetStrings(read);
            EXPECT_EQ(read, expected) << order.join(u'|').toStdString();
        }
    }
}

// An extra string stored as an empty UTF-16 text reads as an empty text, not a null one, on
// every entry, as a stored text of any other length does.
TEST(KXDictionaries, EmptyStoredExtraStringsReadAsEmptyTexts)
{
    const QByteArray entries = Le32(1) + Le32(1) + Text(u"Рок"_qs) + Text(QString()) + Text(u"громко"_qs) +
                               Le32(2) + Le32(1) + Text(u"Джаз"_qs) + Text(u"Jazz;;"_qs) + Text(QString()) +
                               Le32(3) + Le32(1) + Text(u"Блюз"_qs) + Text(QString()) + Text(u"тихо"_qs);
    const QByteArray block = Block(3, 4, entries);
    TDBGengeTable genres;
    ASSERT_TRUE(genres.LoadFromBytes(block.constData(), block.size(), 12));
    for (const QString& empty : {genres.GetGenreTree(1), genres.GetGenreComment(2), genres.GetGenreTree(3)}) {
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_FALSE(empty.isNull());
    }
    EXPECT_EQ(genres.GetGenreComment(1), u"громко"_qs);
    EXPECT_EQ(genres.GetGenreTree(2), u"Jazz;;"_qs);
}
