// The smart grouping's plan: folder layouts for both orders, limits, name clashes, hidden
// items and hostile tag texts.
#include "catalogue/KXDataBase.h"
#include "filework/KXAutoPlacer.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The catalogue is filled with invented paths under C:\In that are never created, and the tests
// look only at the planned names. Ids keeps the order of adding.
class Placer : public ::testing::Test
{
protected:
    // Adds n files of an artist on an album; their names count on across the catalogue.
    void Add(const char* artist, const char* album, int n = 1, const char* name = nullptr)
    {
        for (int i = 0; i < n; ++i) {
            const QString file = name ? S(name) : QStringLiteral("t%1.mp3").arg(++FNext, 3, 10, QLatin1Char('0'));
            // The counter is also the folder name, so files of one name get different paths:
            // song.mp3 goes to folder 0, Song.mp3 to 1.
            const TDBFieldID id = Db.AddFile(QStringLiteral("C:\\In\\%1\\%2").arg(FNext).arg(file), Q);
            if (name)
                ++FNext;
            Db.SetArtist(id, S(artist));
            Db.SetAlbum(id, S(album));
            Ids.push_back(id);
        }
    }
    // Planned folder (below the root) -> number of files.
    QMap<QString, int> Layout(TPlacer& placer)
    {
        placer.Exec(Db, Ids);
        QMap<QString, int> folders;
        for (const QString& path : placer.NewFileNames()) {
            EXPECT_TRUE(path.startsWith(S("D:\\Sorted\\"))) << path.toStdString();
            // The root with its separator is 10 characters long. Artist\Big\t001.mp3 remains and
            // is counted under Artist\Big\; a file directly in the root would have an empty key.
            const QString rest = path.mid(10);
            ++folders[rest.left(rest.lastIndexOf(u'\\') + 1)];
        }
        return folders;
    }
    TPlacer NewPlacer(bool artistFirst, int artistLimit, int albumLimit)
    {
        TPlacer placer;
        placer.Root = S("D:\\Sorted");
        placer.ArtistPrefere = artistFirst;
        placer.ArtistLimit = artistLimit;
        placer.AlbumLimit = albumLimit;
        placer.OtherDirName = S("Other");
        return placer;
    }

    TKXDataBase Db;
    TKXMultiQueryParam Q;
    TDBFieldIDList Ids;
    int FNext = 0;
};

// With both limits at 3, Artist has 10 files and gets a folder. Big, with 8, gets one inside it,
// and the two singles lie beside that. Small and Tiny are too small alone, but their shared album
// has 4 files and stays together under Other. Lone's two files and the one without an artist go
// straight into Other.
TEST_F(Placer, ArtistFirstKeepsBigArtistsAndAlbumsApart)
{
    Add("Artist", "Big", 8);
    Add("Artist", "Single 1");
    Add("ARTIST", "Single 2"); // the same artist without regard to case
    Add("Small", "Shared", 2);
    Add("Tiny", "shared", 2);
    Add("Lone", "Own", 2);
    Add("", "Big", 1);
    TPlacer placer = NewPlacer(true, 3, 3);
    const QMap<QString, int> expected{{S("Artist\\Big\\"), 8}, {S("Artist\\"), 2}, {S("Other\\Shared\\"), 4},
                                      {S("Other\\"), 3}};
    EXPECT_EQ(Layout(placer), expected);
    EXPECT_EQ(placer.NewFileList().size(), Ids.size());
    // Each planned path belongs to its item: the file keeps its name.
    for (size_t i = 0; i < placer.NewFileList().size(); ++i)
        EXPECT_EQ(placer.NewFileNames().at(qsizetype(i)).section(u'\\', -1),
                  Db.FilePath(placer.NewFileList()[i]).section(u'\\', -1));
}

// Best has 8 files. The 6 by P go below P, while one each by Q and R makes 2 that stay together as
// Other\Best.
TEST_F(Placer, AlbumFirstGathersLeftoversUnderOther)
{
    Add("P", "Best", 6);
    Add("Q", "Best");
    Add("R", "Best");
    Add("P", "Single"); // its album is too small; P has a folder, so it goes there
    Add("Z", "Lone");
    TPlacer placer = NewPlacer(false, 1, 2);
    const QMap<QString, int> expected{{S("P\\Best\\"), 6}, {S("Other\\Best\\"), 2}, {S("P\\"), 1}, {S("Other\\"), 1}};
    EXPECT_EQ(Layout(placer), expected);
}

TEST_F(Placer, LimitZeroGivesEveryArtistAndAlbumItsFolder)
{
    Add("A", "X");
    Add("A", "Y");
    Add("B", "X");
    for (bool artistFirst : {true, false}) {
        TPlacer placer = NewPlacer(artistFirst, 0, 0);
        const QMap<QString, int> expected{{S("A\\X\\"), 1}, {S("A\\Y\\"), 1}, {S("B\\X\\"), 1}};
        EXPECT_EQ(Layout(placer), expected) << artistFirst;
    }
}

TEST_F(Placer, ClashingNamesAreNumberedAndEmptyNamesNamed)
{
    Add("A", "X", 1, "song.mp3");
    Add("A", "X", 1, "Song.mp3");
    Add("A", "X", 1, "SONG.mp3");
    TPlacer placer = NewPlacer(true, 0, 0);
    placer.Exec(Db, Ids);
    // Names clash without regard to case. The first keeps its name, later ones get a number before
    // the extension, and each keeps its own spelling.
    EXPECT_EQ(placer.NewFileNames(), (QStringList{S("D:\\Sorted\\A\\X\\song.mp3"), S("D:\\Sorted\\A\\X\\Song_(2).mp3"),
                                                  S("D:\\Sorted\\A\\X\\SONG_(3).mp3")}));
    placer.OnGetFileName = [](TPlacer*, QString& s, TDBFieldID) { s.clear(); };
    // A second Exec on the same object starts a new plan; the three earlier paths are gone from
    // the result.
    placer.Exec(Db, {Ids.front()});
    EXPECT_EQ(placer.NewFileNames(), QStringList{S("D:\\Sorted\\A\\X\\filename")});
}

TEST_F(Placer, TagTextsCannotLeaveTheRoot)
{
    Add("..", "../../etc", 1, "a.mp3");
    Add("a\\b:c", ".", 1, "b.mp3");
    Add(" .. ", "x", 1, "c.mp3");
    TPlacer placer = NewPlacer(true, 0, 0);
    placer.OnGetFileName = [](TPlacer*, QString& s, TDBFieldID) { s = S("..\\") + s; };
    // The caller's rules run first: a separator they produce is replaced too.
    placer.OnFolderNameProcess = [](const QString& s) { return s == S("x") ? S("..") : QString(s).replace(u':', u'/'); };
    placer.Exec(Db, Ids);
    // Separators become underscores, and a folder name made only of dots, even between spaces, has
    // its dots replaced: the album x turns into .. by the caller's rule and then into __. The
    // paths come out in the plan's order, not in that of adding.
    EXPECT_EQ(placer.NewFileNames(),
              (QStringList{S("D:\\Sorted\\ __ \\__\\.._c.mp3"), S("D:\\Sorted\\__\\.._.._etc\\.._a.mp3"),
                           S("D:\\Sorted\\a_b_c\\_\\.._b.mp3")}));
}

TEST_F(Placer, HiddenItemsGetNoPath)
{
    Add("A", "X", 3);
    Db.SetHiden(Ids[1], true);
    Db.SetShowHiden(false);
    TPlacer placer = NewPlacer(true, 0, 0);
    placer.Exec(Db, Ids);
    // The plan can be shorter than the input, so a planned name has to be paired with NewFileList
    // and not with the ids passed in.
    EXPECT_EQ(placer.NewFileList(), (TDBFieldIDList{Ids[0], Ids[2]}));
}

} // namespace
