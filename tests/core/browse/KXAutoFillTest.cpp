// Auto-fill of album artist, full album name, album type, genre hierarchy and language, on the
// collections that tell an artist's album from a compilation and from stray tracks.
#include "browse/KXAutoFill.h"
#include "catalogue/KXDBUndoList.h"
#include "items/KXGenres.h"

#include <gtest/gtest.h>

namespace {

const TFieldSet kAlbumFields{fkxAlbumArtist, fkxFullAlbumName, fkxAlbumType};

class AutoFill : public ::testing::Test
{
protected:
    // The path takes its number from the count of items so far, which keeps it unique. IDs are
    // stored in the order of the calls, so tests can reach a track as FItems[i].
    TDBFieldID Add(const QString& artist, const QString& album, const QString& date = QString(),
                   const QString& title = QStringLiteral("t"))
    {
        TKXMultiQueryParam q;
        const TDBFieldID id = FDB.AddFile(QStringLiteral("C:\\%1.mp3").arg(FItems.size()), q);
        FDB.SetArtist(id, artist);
        FDB.SetAlbum(id, album);
        FDB.SetDate(id, date);
        FDB.SetTitle(id, title);
        FItems.push_back(id);
        return id;
    }
    void Fill(const TFieldSet& fields, TKXDBUndoList* undo = nullptr, bool keep = false, bool compact = false)
    {
        AutoFillFields(FDB, fields, FItems, {}, undo, keep, compact);
    }
    TKXDataBase FDB;
    TDBFieldIDList FItems;
};

} // namespace

TEST_F(AutoFill, AnArtistsAlbum)
{
    // Five tracks by one artist are enough for an album: the artist fills AlbumArtist and leads
    // the full name.
    for (int i = 0; i < 5; ++i)
        Add("Band", "X", "1999");
    Fill(kAlbumFields);
    for (TDBFieldID id : FItems) {
        EXPECT_EQ(FDB.AlbumArtist(id), "Band");
        EXPECT_EQ(FDB.FullAlbumName(id), "Band - X (1999)");
        EXPECT_EQ(FDB.AlbumType(id), "Альбомы");
    }
}

TEST_F(AutoFill, ACompilationOfManyArtists)
{
    // Ten tracks, two for each of five artists: no single artist stands for the album, so
    // AlbumArtist stays empty and the name starts with the album.
    for (int artist = 0; artist < 5; ++artist)
        for (int i = 0; i < 2; ++i)
            Add(QStringLiteral("Artist %1").arg(artist), "Y", "2001");
    Fill(kAlbumFields);
    for (TDBFieldID id : FItems) {
        EXPECT_EQ(FDB.AlbumArtist(id), "");
        EXPECT_EQ(FDB.FullAlbumName(id), "Y (2001)");
        EXPECT_EQ(FDB.AlbumType(id), "Сборники");
    }
}

TEST_F(AutoFill, FewTracksAndTracksWithoutAlbum)
{
    for (int i = 0; i < 3; ++i)
        Add("Solo", "Z", "2005");
    const TDBFieldID noAlbum = Add("Loner", "", "2010");
    const TDBFieldID noDate = Add("Other", "");
    Fill(kAlbumFields);
    EXPECT_EQ(FDB.FullAlbumName(FItems[0]), "Solo - Z (2005)");
    // Three tracks are too few to call this an artist's album, so artist and type stay empty, yet
    // the full name is still built with the artist in front.
    EXPECT_EQ(FDB.AlbumArtist(FItems[0]), "");
    EXPECT_EQ(FDB.AlbumType(FItems[0]), "");
    // Without an album the name is still made from artist and year; only its two ends are checked.
    // With neither album nor date, just the artist is left.
    EXPECT_TRUE(FDB.FullAlbumName(noAlbum).startsWith("Loner"));
    EXPECT_TRUE(FDB.FullAlbumName(noAlbum).endsWith("(2010)"));
    EXPECT_EQ(FDB.FullAlbumName(noDate), "Other");
}

TEST_F(AutoFill, KeepExistingValuesStillRecordsUndoAndCompactsSpaces)
{
    // The trailing space is there for compacting: the results below must read "Band" without it.
    for (int i = 0; i < 4; ++i)
        Add("Band ", "X", "1999");
    FDB.SetFullAlbumName(FItems[0], "Mine");
    TKXDBUndoList undo(FDB);
    Fill({fkxFullAlbumName, fkxAlbumArtist}, &undo, true, true);
    EXPECT_EQ(FDB.FullAlbumName(FItems[0]), "Mine");
    EXPECT_EQ(FDB.FullAlbumName(FItems[1]), "Band - X (1999)");
    EXPECT_EQ(FDB.AlbumArtist(FItems[1]), "Band");
    // Old values are recorded for every item whose value differs, kept or not.
    ASSERT_EQ(undo.Count(), 8);
    EXPECT_EQ(undo.GetItem(0)->Field, fkxFullAlbumName);
    EXPECT_EQ(undo.GetItem(0)->Value, "Mine");
    // Writes the recorded old values back, which empties the fields that Fill had set and leaves
    // "Mine" as it was.
    undo.UpdateParent();
    EXPECT_EQ(FDB.AlbumArtist(FItems[1]), "");
    EXPECT_EQ(FDB.FullAlbumName(FItems[1]), "");
    EXPECT_EQ(FDB.FullAlbumName(FItems[0]), "Mine");
}

TEST_F(AutoFill, HiddenItemsGetOnlyGenreTreeAndLanguage)
{
    for (int i = 0; i < 5; ++i)
        Add("Band", "X", "1999", "Song");
    // An item drops out only when it is marked hidden and the database does not show hidden items,
    // so both calls are needed. The four visible tracks still get their album name.
    FDB.SetHiden(FItems[4], true);
    FDB.SetShowHiden(false);
    FDB.SetGenre(FItems[4], "Rock");
    Fill({fkxFullAlbumName, fkxAlbumArtist, fkxAlbumType, fkxGenreTree, fkxLang});
    EXPECT_EQ(FDB.FullAlbumName(FItems[0]), "Band - X (1999)");
    EXPECT_EQ(FDB.FullAlbumName(FItems[4]), "");
    EXPECT_EQ(FDB.AlbumArtist(FItems[4]), "");
    EXPECT_EQ(FDB.GenreTree(FItems[4]), "Rock");
    EXPECT_EQ(FDB.Lang(FItems[4]), "Английский");
}

TEST_F(AutoFill, LanguageAndGenreTree)
{
    // The next line reads the first entry, so an empty hierarchy has to stop the test here.
    ASSERT_FALSE(GenreHierarchy().isEmpty());
    const QString line = GenreHierarchy().at(0);
    struct TCase
    {
        // The genre is matched without regard to case or outer spaces and takes the hierarchy's
        // spelling; an unknown one is copied as it is. A Cyrillic title or artist makes the
        // language Russian, and with both empty the old value stays.
        QString Title, Artist, Genre, Lang, Tree;
    } const cases[] = {
        {"Song", "Band", line.toLower(), "Английский", line},
        {"Песня", "Band", "Своё", "Русский", "Своё"},
        {"Ещё", "", "Своё", "Русский", "Своё"},
        {"Song", "Группа", "", "Русский", ""},
        {"", "", "  " + line + " ", "Keep", line},
    };
    for (const TCase& c : cases) {
        const TDBFieldID id = Add(c.Artist, "", "", c.Title);
        FDB.SetLang(id, "Keep");
        FDB.SetGenre(id, c.Genre);
    }
    Fill({fkxLang, fkxGenreTree});
    // Works by index because the fixture starts empty and Add appends in the order of the cases.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(FDB.Lang(FItems[i]), cases[i].Lang) << i;
        EXPECT_EQ(FDB.GenreTree(FItems[i]), cases[i].Tree) << i;
    }
}
