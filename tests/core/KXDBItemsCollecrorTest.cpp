/*
 * Groups seven files by artist with TKXDBItemsCollecror and checks how groups are merged, sorted
 * and pooled.
 */
#include "KXDBItemsCollecror.h"
#include "KXDataBase.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemsCollector, GroupsByFieldTextPoolsSmallGroupsAndSortsByTitle)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    TDBFieldIDList ids;
    for (const char* artist : {"x", "X", "Y", "192", "64", "128", "128"}) {
        const TDBFieldID id = db.AddFile(QStringLiteral("C:\\%1.mp3").arg(ids.size()), q);
        db.SetArtist(id, QString::fromUtf8(artist));
        ids.push_back(id);
    }
    TKXDBItemsCollecror collector(db);
    collector.Execute(ids, fkxArtist, 0, false);
    QStringList titles;
    for (int i = 0; i < collector.Count(); ++i)
        titles << collector.GetItem(i)->Title;
    // "x" and "X" merge under the spelling met first. Numbers sort as text, so 192 comes before
    // 64.
    EXPECT_EQ(titles, (QStringList{"128", "192", "64", "x", "Y"}));
    EXPECT_EQ(collector.GetItem(3)->Data, (TDBFieldIDList{ids[0], ids[1]}));

    collector.Execute(ids, fkxArtist, 0, true);
    EXPECT_EQ(collector.Count(), 6);

    collector.Execute(ids, fkxArtist, 1, false);
    EXPECT_EQ(collector.Count(), 2); // 128 and x
    EXPECT_EQ(collector.GetItem(collector.Count()), collector.Other());
    // With a limit of 1, the single files of Y, 192 and 64 go to the pool, which follows the last
    // group.
    EXPECT_EQ(collector.Other()->ItemMaxIdx, 3);
    EXPECT_EQ(collector.FullItem().size(), ids.size());
}

} // namespace
