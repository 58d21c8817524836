/*
 * Checks how TKXDBItemsCollecror divides a list of file IDs into groups by a field, a name
 * template or a folder level. Each test fills a database, runs Execute and reads the sorted groups
 * through GetItem, with small or unplaced files in Other, which is found at index Count(). Later
 * tests cover hidden files, filters, sorting, failing handlers and aborts.
 */
#include "browse/KXDBItemsCollecror.h"
#include "browse/KXFilters.h"
#include "catalogue/KXDataBase.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

TEST(ItemsCollector, GroupsByFieldTextPoolsSmallGroupsAndSortsByTitle)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    TDBFieldIDList ids;
    // Holds one pair that differs only in case, one exact pair and three single artists, so
    // merging and pooling can be told apart.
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
    EXPECT_EQ(titles, (QStringList{"128", "192", "64", "x", "Y"}));
    // The merged group keeps its IDs in input order.
    EXPECT_EQ(collector.GetItem(3)->Data, (TDBFieldIDList{ids[0], ids[1]}));

    collector.Execute(ids, fkxArtist, 0, true);
    // With case respected, "x" and "X" part, which turns five groups into six.
    EXPECT_EQ(collector.Count(), 6);

    collector.Execute(ids, fkxArtist, 1, false);
    EXPECT_EQ(collector.Count(), 2); // 128 and x
    EXPECT_EQ(collector.GetItem(collector.Count()), collector.Other());
    // Y, 192 and 64 have one file each and do not exceed the limit of 1, so all three are pooled.
    // FullItem below still holds every file.
    EXPECT_EQ(collector.Other()->ItemMaxIdx, 3);
    EXPECT_EQ(collector.FullItem().size(), ids.size());
}

} // namespace

namespace {

struct TItem
{
    const char* Path;
    const char* Artist;
    const char* Album;
};

// A catalogue of the given items; the IDs in the order given.
class Grouping : public ::testing::Test
{
protected:
    // May leave Artist or Album empty, which the tests use for files that belong to no named
    // group.
    TDBFieldIDList Fill(std::initializer_list<TItem> items)
    {
        TKXMultiQueryParam q;
        TDBFieldIDList ids;
        for (const TItem& item : items) {
            const TDBFieldID id = FDB.AddFile(QString::fromUtf8(item.Path), q);
            FDB.SetArtist(id, QString::fromUtf8(item.Artist));
            FDB.SetAlbum(id, QString::fromUtf8(item.Album));
            ids.push_back(id);
        }
        return ids;
    }
    // Gives each group as "title:count", such as "Band:3"; a group with an empty title reads ":1".
    // The loop ends before Count(), so the pool is left out and has to be checked on its own.
    static QStringList Titles(TKXDBItemsCollecror& c)
    {
        QStringList titles;
        for (int i = 0; i < c.Count(); ++i)
            titles << c.GetItem(i)->Title + QStringLiteral(":%1").arg(c.GetItem(i)->ItemMaxIdx);
        return titles;
    }
    TKXDataBase FDB;
};

} // namespace

TEST_F(Grouping, ByFieldTemplateAndFolderLevel)
{
    const TDBFieldIDList ids = Fill({{"C:\\Rock\\Band\\a.mp3", "Band", "One"},
                                     {"C:\\Rock\\band\\b.mp3", "band", "Two"},
                                     {"C:\\Jazz\\Trio\\c.mp3", "Trio", "One"},
                                     {"C:\\Rock\\Band\\d.mp3", "Band", "One"},
                                     {"C:\\e.mp3", "", ""}});
    struct TCase
    {
        const char* Name;
        std::function<void(TKXDBItemsCollecror&)> Run;
        QStringList Groups;
        int Other;
    };
    // Three files are by Band in two spellings. Without case they form one group under the first
    // spelling; with case, "band" stands before "Band". Pooling albums at 1 keeps One with three
    // files and sends Two and the empty album to Other. In the template %2 is the artist and %3
    // the album, and when both are empty the dash goes too. A folder level needs a folder at that
    // depth, so C:\e.mp3 falls to Other, and at level 3 all five files do.
    const TCase cases[] = {
        {"field without case", [&](auto& c) { c.Execute(ids, fkxArtist, 0, false); }, {":1", "Band:3", "Trio:1"}, 0},
        {"field with case", [&](auto& c) { c.Execute(ids, fkxArtist, 0, true); },
         {":1", "band:1", "Band:2", "Trio:1"}, 0},
        {"field, small groups pooled", [&](auto& c) { c.Execute(ids, fkxAlbum, 1, false); }, {"One:3"}, 2},
        {"template", [&](auto& c) { c.Execute(ids, QStringLiteral("%2 - %3"), 0, false); },
         {":1", "Band - One:2", "band - Two:1", "Trio - One:1"}, 0},
        {"template with case", [&](auto& c) { c.Execute(ids, QStringLiteral("%2"), 0, true); },
         {":1", "band:1", "Band:2", "Trio:1"}, 0},
        {"first folder level", [&](auto& c) { c.Execute(ids, 1, 0); }, {"Jazz:1", "Rock:3"}, 1},
        {"second folder level", [&](auto& c) { c.Execute(ids, 2, 0); }, {"Band:3", "Trio:1"}, 1},
        {"third level is file names: all other", [&](auto& c) { c.Execute(ids, 3, 0); }, {}, 5},
    };
    for (const TCase& c : cases) {
        // A new collector for each case, so no groups or settings carry over.
        TKXDBItemsCollecror collector(FDB);
        c.Run(collector);
        EXPECT_EQ(Titles(collector), c.Groups) << c.Name;
        EXPECT_EQ(collector.Other()->ItemMaxIdx, c.Other) << c.Name;
        EXPECT_EQ(collector.GetItem(collector.Count())->Data.size(), size_t(c.Other)) << c.Name;
    }

    // A deeper level continues from where its parent group's level ended.
    TKXDBItemsCollecror rock(FDB);
    // Jazz sorts before Rock, so the Rock group is at index 1.
    rock.Execute(ids, 1, 0);
    const TCollectorItem& rockGroup = *rock.GetItem(1);
    EXPECT_EQ(rockGroup.levelLen, 8); // just past "C:\Rock", counted from 1
    TKXDBItemsCollecror bands(FDB);
    // Takes only the files of the Rock group and starts at position 8, after the part of the path
    // they share. rockGroup refers to data inside rock, so rock must not run again before this
    // call.
    bands.Execute(rockGroup.Data, 2, rockGroup.levelLen);
    EXPECT_EQ(Titles(bands), (QStringList{"Band:3"}));
    // A run by folder level leaves FullItem empty, unlike the runs by field.
    EXPECT_TRUE(bands.FullItem().empty());
}

TEST_F(Grouping, FullItemMaxGroupFilterAndVisibility)
{
    const TDBFieldIDList ids = Fill({{"C:\\1.mp3", "B", ""}, {"C:\\2.mp3", "A", ""}, {"C:\\3.mp3", "A", ""},
                                     {"C:\\4.mp3", "C", ""}});
    TKXDBItemsCollecror collector(FDB);
    collector.Execute(ids, fkxArtist, 0, false);
    // A has two files and B and C one each, so the largest group is the first after sorting.
    EXPECT_EQ(collector.MaxGroupIdx(), 0); // A
    EXPECT_EQ(collector.GetItem(0)->Data, (TDBFieldIDList{ids[1], ids[2]}));
    // FullItem follows the order of the input, not of the groups.
    EXPECT_EQ(collector.FullItem(), ids);

    FDB.SetHiden(ids[1], true);
    FDB.SetShowHiden(false);
    collector.Execute(ids, fkxArtist, 0, false);
    // The hidden file is left out of the full list too, not only of its group.
    EXPECT_EQ(collector.FullItem(), (TDBFieldIDList{ids[0], ids[2], ids[3]}));

    TKXFilter none;
    // No artist has this name, so the filter rejects all the files, and FullItem ends up empty as
    // well as the groups.
    none.AddFrame(fkxArtist, QStringLiteral("nobody"), 0, 0, 0, 0, 2, false, false);
    collector.SetFilter(&none);
    collector.Execute(ids, fkxArtist, 0, false);
    EXPECT_EQ(collector.Count(), 0);
    EXPECT_TRUE(collector.FullItem().empty());

    // The filter is taken off first; otherwise it alone could explain the empty result of the next
    // run.
    collector.SetFilter(nullptr);
    collector.Execute({}, fkxArtist, 0, false);
    EXPECT_EQ(collector.Count(), 0);
}

TEST_F(Grouping, SortsAbortsAndSwallowsHandlerErrors)
{
    const TDBFieldIDList ids = Fill({{"C:\\1.mp3", "A", ""}, {"C:\\2.mp3", "B", ""}, {"C:\\3.mp3", "B", ""},
                                     {"C:\\4.mp3", "C", ""}, {"C:\\5.mp3", "C", ""}, {"C:\\6.mp3", "C", ""}});
    TKXDBItemsCollecror collector(FDB);
    // Throws on each progress report; the run must still finish with complete groups.
    collector.OnProgress = [](int32_t, int32_t) { throw std::runtime_error("handler"); };
    collector.Execute(ids, fkxArtist, 0, false);
    EXPECT_EQ(Titles(collector), (QStringList{"A:1", "B:2", "C:3"}));

    // CompareByCount with direction 1 puts the largest group first, whereas SortBy with 1 goes
    // from A to C.
    collector.CustomSort(&TKXDBItemsCollecror::CompareByCount, 1);
    EXPECT_EQ(Titles(collector), (QStringList{"C:3", "B:2", "A:1"}));
    collector.SortBy(fkxArtist, 1);
    EXPECT_EQ(Titles(collector), (QStringList{"A:1", "B:2", "C:3"}));
    collector.SortBy(fkxArtist, -1);
    EXPECT_EQ(Titles(collector), (QStringList{"C:3", "B:2", "A:1"}));
    // The comparison fails at its first call, and the order left by the previous sort has to
    // remain.
    collector.CustomSort([](const TCollectorItem&, const TCollectorItem&) -> int { throw std::runtime_error("x"); }, 1);
    EXPECT_EQ(Titles(collector), (QStringList{"C:3", "B:2", "A:1"})); // untouched

    // An abort after the third item keeps a consistent, sorted part; later runs stop at once.
    TKXDBItemsCollecror aborted(FDB);
    aborted.OnProgress = [&](int32_t, int32_t current) {
        if (current == 3)
            aborted.AbortAction();
    };
    aborted.Execute(ids, fkxArtist, 0, false);
    // The third item is still counted: A has file 1, B has files 2 and 3, and C is never reached.
    EXPECT_EQ(Titles(aborted), (QStringList{"A:1", "B:2"}));
    aborted.Execute(ids, fkxArtist, 0, false);
    // The abort request outlasts the run it stopped. The second run ends after its first item,
    // before the handler could ask again at 3.
    EXPECT_EQ(Titles(aborted), (QStringList{"A:1"}));
}
