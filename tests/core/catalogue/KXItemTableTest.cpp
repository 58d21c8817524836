/*
 * Holds a table of items, sorted by path without regard to letter case, against plain models of
 * the same contents through insertions, removals, searches and rebuilding. The first tests keep a
 * flat list of live records and check order and lookups. The parameterised ones keep a
 * TReferenceTable and compare the outcome of searches for keys on and around each path. Entries go
 * in by two routes, Find followed by Insert at the index it gave, or InsertSorted alone, and both
 * must lead to the same order. A record has to leave the table before it is freed as long as the
 * table is still used.
 */
#include "catalogue/KXItemTable.h"
#include "items/KXPathOrder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

// Paths that share long starts, are starts of each other, and differ only in letter case,
// so that chunk prefixes grow and shrink as entries come and go. Half of them start with a
// folder longer than the part of a chunk's first path that the chunk keeps by itself.
QString MakePath(QRandomGenerator& random, int i)
{
    // The parts hold no digits, so the number put at the end differs for each i and no two paths
    // are equal, even without regard to case.
    static const char16_t* const parts[] = {u"a", u"A", u"ab", u"Б", u"б", u"\\", u"x", u"Zz", u"ё"};
    QString path = random.bounded(2) ? QStringLiteral("D:\\Music\\") : QStringLiteral("D:\\Music\\Коллекция\\Исполнитель");
    const int depth = random.bounded(6);
    for (int d = 0; d < depth; ++d)
        path += QString::fromUtf16(parts[random.bounded(9)]);
    return path + QString::number(i);
}

// The right count and a strictly rising order together rule out lost and doubled entries, and the
// upper-case key shows that a lookup ignores case. A failing ASSERT leaves this helper, not the
// test that called it.
void ExpectSortedAndFindable(const TKXItemTable& table, const std::vector<TDBFieldID>& live)
{
    ASSERT_EQ(table.Count(), int(live.size()));
    for (int i = 1; i < table.Count(); ++i)
        ASSERT_LT(ComparePathsWOCase(table.At(i - 1)->FilePath(), table.At(i)->FilePath()), 0) << i;
    for (TDBFieldID id : live) {
        bool found = false;
        const int index = table.Find(id->FilePath().toString().toUpper(), found);
        ASSERT_TRUE(found) << id->FilePath().toString().toStdString();
        ASSERT_EQ(table.At(index), id);
    }
}

} // namespace

TEST(KXItemTable, StaysSortedAndSearchableThroughInsertsAndRemovals)
{
    // The fixed seed makes a failure come back with the same paths.
    QRandomGenerator random(11);
    TKXItemTable table;
    std::vector<TDBFieldID> live;
    for (int i = 0; i < 6000; ++i) {
        const TDBFieldID id = NewFieldRec(MakePath(random, i));
        // The flag starts with the wrong answer, so Find has to write it and cannot pass by
        // leaving it alone.
        bool found = true;
        const int index = table.Find(id->FilePath(), found);
        ASSERT_FALSE(found);
        if (i % 2)
            table.Insert(index, id);
        else
            table.InsertSorted(id);
        live.push_back(id);
    }
    ExpectSortedAndFindable(table, live);
    // 3000 of the 6000 entries go, from random places, which leaves 3000 for the next check.
    for (int round = 0; round < 3000; ++round) {
        const int index = random.bounded(table.Count());
        const TDBFieldID id = table.At(index);
        table.RemoveAt(index);
        live.erase(std::find(live.begin(), live.end(), id));
        FreeFieldRec(id);
    }
    ExpectSortedAndFindable(table, live);
    bool found = true;
    // The generated paths start with D, so "A" sorts before them and U+FFFF behind them. A key
    // that is not found still yields the index at which it would be inserted.
    EXPECT_EQ(table.Find(u"A", found), 0); // below every path
    EXPECT_FALSE(found);
    EXPECT_EQ(table.Find(u"\uFFFF", found), table.Count()); // above every path
    table.Assign(table.ToVector());
    ExpectSortedAndFindable(table, live);
    for (TDBFieldID id : live)
        FreeFieldRec(id);
}

// Every start of a long folder's path is an item of its own: each sorts before the chunks
// whose first paths it begins, however many characters the two share.
TEST(KXItemTable, StartsOfLongPathsAreFoundBeforeTheChunksTheyBegin)
{
    const QString folder = QStringLiteral("D:\\Музыка\\Коллекция\\Исполнитель\\Альбом\\");
    TKXItemTable table;
    std::vector<TDBFieldID> live;
    const auto add = [&](const QString& path) {
        const TDBFieldID id = NewFieldRec(path);
        table.InsertSorted(id);
        live.push_back(id);
    };
    for (int i = 0; i < 3000; ++i)
        add(folder + QString::number(i).rightJustified(5, u'0'));
    // The folder has 39 characters and the loop stops short of it, so lengths 3 to 38 add 36
    // starts, the first being D:\. They go in after the 3000 long paths, when the table is already
    // full of entries that begin with them.
    for (qsizetype length = 3; length < folder.size(); ++length)
        add(folder.left(length));
    ExpectSortedAndFindable(table, live);
}

namespace {

// Paths whose order the per-entry steps must get right: each list is inserted in a shuffled
// order, thinned out and filled again, and the table must agree with a plain sorted list at
// every stage, for every path, its upper-case form and keys next to it.
struct TTieCase
{
    const char* Name;
    // A function instead of a ready list, so that the paths are built when a case runs and not
    // while the program starts.
    std::function<QStringList()> Paths;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name for a parameter
// instead of its bytes.
void PrintTo(const TTieCase& tieCase, std::ostream* out)
{
    *out << tieCase.Name;
}

QStringList Numbered(const QString& start, int count, int width, const QString& end = {})
{
    // Padding keeps text order and number order alike: with width 4, 7 becomes 0007 and stands
    // before 0010.
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << start + QString::number(i).rightJustified(width, u'0') + end;
    return paths;
}

// Every word of length letters over the alphabet, behind start: long runs that agree on three
// characters after every branch and part only later.
QStringList Words(const QString& start, const QString& alphabet, int length)
{
    // Each round replaces the words with ones a letter longer, so their number is multiplied by
    // the size of the alphabet: two letters and length 9 give 2^9 = 512 words. The shorter words
    // are not returned.
    QStringList words{start};
    for (int l = 0; l < length; ++l) {
        QStringList longer;
        for (const QString& w : words)
            for (QChar c : alphabet)
                longer << w + c;
        words = longer;
    }
    return words;
}

const TTieCase TieCases[] = {
    {"one folder, names part only at the end",
     [] { return Numbered(QStringLiteral("D:\\Музыка\\Сборник хитов\\Трек номер "), 1500, 4, QStringLiteral(".mp3")); }},
    {"albums of twelve tracks, the album number past the print",
     [] {
         QStringList paths;
         for (int album = 0; album < 150; ++album)
             paths << Numbered(QStringLiteral("E:\\Архив\\Исполнитель\\1987 - Альбом [%1]\\").arg(album), 12, 2,
                               QStringLiteral(" - Песня.flac"));
         return paths;
     }},
    {"parts that agree on three or more characters after every branch",
     [] { return Words(QStringLiteral("D:\\Music\\"), QStringLiteral("ab"), 9) + Words(QStringLiteral("D:\\Music\\aaaa"), QStringLiteral("xy"), 6); }},
    {"Cyrillic and mixed case",
     [] {
         QStringList paths;
         const QStringList names{QStringLiteral("Ёлка"), QStringLiteral("ЁЖИК"), QStringLiteral("ежевика"), QStringLiteral("Яблоко"),
                                 QStringLiteral("яБЛОНЯ"), QStringLiteral("Ягода"), QStringLiteral("Zebra"), QStringLiteral("zEBRA-2"),
                                 QStringLiteral("Ärger"), QStringLiteral("ärgerlich")};
         for (const QString& a : names)
             for (const QString& b : names)
                 paths << QStringLiteral("C:\\Песни\\") + a + u'\\' + b + QStringLiteral(".mp3");
         return paths;
     }},
    {"paths that are starts of each other, with nul, surrogate and the highest units",
     [] {
         // The 29 characters of deep give 29 starts with eight forms each, 232 paths in all. The
         // nul forms check that the end of a path is not mistaken for a nul character.
         QStringList paths;
         const QString deep = QStringLiteral("D:\\a\\bb\\ccc\\dddd\\eeeee\\ffffff");
         for (qsizetype n = 1; n <= deep.size(); ++n)
             paths << deep.left(n) << deep.left(n) + QChar(u'\0') << deep.left(n) + QChar(u'\0') + QChar(u'\0')
                   << deep.left(n) + QChar(u'\1') << deep.left(n) + QString::fromUtf16(u"\U0001F3B5")
                   << deep.left(n) + QChar(u'\uFFFE') << deep.left(n) + QChar(u'\uFFFF') + QChar(u'\uFFFE')
                   << deep.left(n) + QChar(u'\uFFFF') + QChar(u'\uFFFF');
         return paths;
     }},
    {"folders of many chunks whose first paths part only after sixty characters or more",
     [] {
         QStringList paths;
         // length counts the whole folder path: three characters of D:\, then length - 4 letters
         // and the closing backslash. The folder without that backslash and the folder with a
         // single 0 are themselves starts of numbered paths.
         for (int length : {58, 61, 62, 63, 64, 70, 130}) {
             const QString folder = QStringLiteral("D:\\") + QString(length - 4, u'ж') + u'\\';
             paths << Numbered(folder, 600, 4) << folder.chopped(1) << folder + u'0';
         }
         return paths;
     }},
    {"branches deeper than four thousand characters",
     [] {
         return Words(QStringLiteral("D:\\"), QStringLiteral("пр"), 6) +
                Words(QStringLiteral("D:\\") + QString(5000, u'п'), QStringLiteral("ab"), 6);
     }},
    {"paths that share more than a step counts",
     [] {
         // This start is 9003 characters long, so the cuts at 5000, 8190, 8191 and 8192 fall
         // inside what the 40 numbered paths share.
         const QString start = QStringLiteral("D:\\") + QString(9000, u'п');
         QStringList paths = Numbered(start, 40, 3);
         paths << start.left(5000) << start.left(5000) + QStringLiteral("x") << start.left(8190) + QStringLiteral("x")
               << start.left(8191) << start.left(8192) + QStringLiteral("я");
         return paths;
     }},
};

// A sorted vector searched by bisection with the comparison the table is checked against. Add puts
// a path in front of the first one not below it. Remove erases whatever stands at that place, so
// the path has to be present.
class TReferenceTable
{
public:
    void Add(const QString& path) { FPaths.insert(FPaths.begin() + LowerBound(path), path); }
    void Remove(const QString& path) { FPaths.erase(FPaths.begin() + LowerBound(path)); }
    int LowerBound(QStringView key) const
    {
        return int(std::partition_point(FPaths.begin(), FPaths.end(), [key](const QString& p) { return ComparePathsWOCase(p, key) < 0; }) -
                   FPaths.begin());
    }
    const std::vector<QString>& Paths() const { return FPaths; }

private:
    std::vector<QString> FPaths;
};

void ExpectSameAs(const TKXItemTable& table, const TReferenceTable& reference)
{
    const std::vector<QString>& paths = reference.Paths();
    ASSERT_EQ(table.Count(), int(paths.size()));
    for (int i = 0; i < table.Count(); ++i)
        ASSERT_EQ(table.At(i)->FilePath(), paths[size_t(i)]) << i;
    for (const QString& path : paths) {
        QString after = path;
        after.back() = QChar(after.back().unicode() + 1);
        QString before = path;
        before.back() = QChar(before.back().unicode() - 1);
        // Eight keys probe each path: itself, its two case forms, its start, two extensions and
        // the two neighbours of its last character. These places lie close together, where an
        // index is most easily off by one.
        for (const QString& key : {path, path.toUpper(), path.toLower(), path.chopped(1), path + u'a', path + u'\0', after, before}) {
            bool found = false;
            const int index = table.Find(key, found);
            // The lower bound is the first path not below the key. The key counts as found only if
            // there is such a path and it compares equal without regard to case.
            const int expected = reference.LowerBound(key);
            ASSERT_EQ(index, expected) << key.left(200).toStdString();
            ASSERT_EQ(found, expected < int(paths.size()) && ComparePathsWOCase(paths[size_t(expected)], key) == 0)
                << key.left(200).toStdString();
        }
    }
}

} // namespace

class KXItemTableTies : public testing::TestWithParam<TTieCase>
{
};

TEST_P(KXItemTableTies, AgreesWithASortedListThroughInsertsRemovalsAndSplits)
{
    QStringList paths = GetParam().Paths();
    std::shuffle(paths.begin(), paths.end(), std::mt19937(7));
    TKXItemTable table;
    TReferenceTable reference;
    std::map<QString, TDBFieldID> ids;
    // Puts a path into both tables, by InsertSorted or by Find and Insert. On the second route
    // Find must also report that the path was not there.
    const auto add = [&](const QString& path, bool sorted) {
        const TDBFieldID id = NewFieldRec(path);
        ids[path] = id;
        reference.Add(path);
        if (sorted) {
            table.InsertSorted(id);
        } else {
            bool found = true;
            table.Insert(table.Find(path, found), id);
            ASSERT_FALSE(found);
        }
    };
    for (qsizetype i = 0; i < paths.size(); ++i)
        add(paths[i], i % 3 == 0);
    ExpectSameAs(table, reference);

    // Thin out next to ties: every entry whose neighbour shares most of its path, then fill
    // the holes again.
    QStringList removed;
    // Going down from the end in steps of three leaves the positions still to be visited
    // unshifted, and i > 0 keeps the first entry for the separate removal below. The path is
    // copied with toString before the record that holds it is freed.
    for (int i = table.Count() - 2; i > 0; i -= 3) {
        const TDBFieldID id = table.At(i);
        removed << id->FilePath().toString();
        table.RemoveAt(i);
        reference.Remove(removed.back());
        FreeFieldRec(id);
    }
    // The first entry is not put back, so the refilled table begins with another path than before.
    table.RemoveAt(0);
    reference.Remove(reference.Paths().front());
    ExpectSameAs(table, reference);
    for (qsizetype i = 0; i < removed.size(); ++i)
        add(removed[i], i % 2 == 0);
    ExpectSameAs(table, reference);

    // Rebuilding the table from its own contents must give the same order and the same search
    // results as step-by-step insertion.
    table.Assign(table.ToVector());
    ExpectSameAs(table, reference);
    // This has to be the last use of the table, whose entries refer to freed records afterwards.
    table.ForEach([](int, TDBFieldID id) { FreeFieldRec(id); });
}

// Test names may hold only letters, digits and underscores, which the descriptions do not keep to,
// so the index names a case: Case0, Case1 and so on.
INSTANTIATE_TEST_SUITE_P(Cases, KXItemTableTies, testing::ValuesIn(TieCases),
                         [](const testing::TestParamInfo<TTieCase>& info) { return "Case" + std::to_string(info.index); });

// A walk adds in path order: nearly every entry goes behind the last one, also where it leaves
// the last chunk's common start. The form of the last path in another case must still be
// found, not taken for a path behind it.
TEST_P(KXItemTableTies, AgreesWithASortedListWhenFilledInPathOrder)
{
    QStringList paths = GetParam().Paths();
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return ComparePathsWOCase(a, b) < 0; });
    TKXItemTable table;
    TReferenceTable reference;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const TDBFieldID id = NewFieldRec(paths[i]);
        bool found = true;
        // The paths come in ascending order, so one that is not yet added belongs behind
        // everything present, at index Count().
        ASSERT_EQ(table.Find(paths[i].toUpper(), found), table.Count());
        ASSERT_FALSE(found);
        reference.Add(paths[i]);
        if (i % 2) {
            const int index = table.Find(paths[i], found);
            ASSERT_FALSE(found);
            table.Insert(index, id);
        } else {
            table.InsertSorted(id);
        }
        const int last = table.Find(paths[i].toLower(), found);
        ASSERT_TRUE(found) << paths[i].left(200).toStdString();
        ASSERT_EQ(table.At(last), id);
    }
    ExpectSameAs(table, reference);
    table.ForEach([](int, TDBFieldID id) { FreeFieldRec(id); });
}
