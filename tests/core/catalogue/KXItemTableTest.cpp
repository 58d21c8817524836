#include "catalogue/KXItemTable.h"
#include "items/KXPathOrder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Paths that share long starts, are starts of each other, and differ only in letter case,
// so that chunk prefixes grow and shrink as entries come and go. Half of them start with a
// folder longer than the part of a chunk's first path that the chunk keeps by itself.
QString MakePath(QRandomGenerator& random, int i)
{
    static const char16_t* const parts[] = {u"a", u"A", u"ab", u"Б", u"б", u"\\", u"x", u"Zz", u"ё"};
    QString path = random.bounded(2) ? QStringLiteral("D:\\Music\\") : QStringLiteral("D:\\Music\\Коллекция\\Исполнитель");
    const int depth = random.bounded(6);
    for (int d = 0; d < depth; ++d)
        path += QString::fromUtf16(parts[random.bounded(9)]);
    return path + QString::number(i);
}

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
    QRandomGenerator random(11);
    TKXItemTable table;
    std::vector<TDBFieldID> live;
    for (int i = 0; i < 6000; ++i) {
        const TDBFieldID id = NewFieldRec(MakePath(random, i));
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
    for (int round = 0; round < 3000; ++round) {
        const int index = random.bounded(table.Count());
        const TDBFieldID id = table.At(index);
        table.RemoveAt(index);
        live.erase(std::find(live.begin(), live.end(), id));
        FreeFieldRec(id);
    }
    ExpectSortedAndFindable(table, live);
    bool found = true;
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
    for (qsizetype length = 3; length < folder.size(); ++length)
        add(folder.left(length));
    ExpectSortedAndFindable(table, live);
}
