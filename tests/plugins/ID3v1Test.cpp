/*
 * Checks how the 128-byte ID3v1 tag at the end of a file is read, written and removed, together
 * with the Lyrics3 block that stands right before it. Each test puts filler audio and hand-built
 * tag bytes into a file of a TTestFolder, reads it with TTagID3v1 or TTagLyrics3, and compares
 * fields, sizes or the whole file. Tests that save look at the bytes on disk, and where they check
 * fields they read them through a fresh object, so nothing held in memory can hide a bad write.
 */
#include "GenreTable.h"
#include "platform/AnsiCodePage.h"
#include "PlexorTestFiles.h"
#include "TagID3v1.h"

namespace {

// A 128-byte tag from its parts; Comment may hold 30 bytes (version 1) or 28 + zero + track.
QByteArray ID3v1Bytes(const QByteArray& Title, const QByteArray& Comment30, uint8_t Genre = 255)
{
    // Each replace takes out as many bytes as it puts in, so the tag stays 128 bytes and unused
    // places stay zero. The parts start at 3 (title), 33 (artist), 63 (album), 93 (year) and 97
    // (comment), so Title and Comment30 may hold at most 30 bytes. The last comment byte is 126,
    // where a track number goes.
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, Title.size(), Title);
    tag.replace(33, 6, "Artist");
    tag.replace(63, 5, "Album");
    tag.replace(93, 4, "1999");
    tag.replace(97, Comment30.size(), Comment30);
    tag[127] = char(Genre);
    return tag;
}

QByteArray Lyrics3Block(const QByteArray& Fields)
{
    // The six digits count LYRICSBEGIN and the fields, but neither themselves nor LYRICS200. For
    // "IND0000210LYR00005la la" that is 11 + 23 = 34, stored as "000034". A reader goes back from
    // the digits by this number to find the start.
    const QByteArray body = "LYRICSBEGIN" + Fields;
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

} // namespace

TEST(ID3v1, ReadsVersionsCommentAndTrack)
{
    // Index 28 of a comment is byte 125 of the tag and index 29 is byte 126. A non-zero byte 126
    // after a zero or a space is a track and makes the version 2; otherwise the version is 1.
    // Lengths are given because a literal with zero bytes would otherwise end at the first one.
    const struct {
        QByteArray Comment;
        const char* Version;
        const char* Text;
        const char* Track;
    } cases[] = {
        {QByteArray("Thirty bytes of comment text!!", 30), "1", "Thirty bytes of comment text!!", ""},
        {QByteArray("Short\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x07", 30), "2", "Short", "7"},
        // track 0 in byte 126: version 1 with all 30 bytes of comment
        {QByteArray("Twenty-eight bytes comment..\0\0", 30), "1", "Twenty-eight bytes comment..", ""},
        // some writers put a space before the track byte
        {QByteArray("Spaced").leftJustified(29, ' ') + "\x0C", "2", "Spaced", "12"},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray name = folder.Write(QStringLiteral("a.mp3"), FillerBytes(300) + ID3v1Bytes("Title", c.Comment, 17));
        TTagID3v1 tag;
        ASSERT_TRUE(tag.ReadFromFile(name));
        EXPECT_TRUE(tag.Exists);
        EXPECT_EQ(tag.Size, 128u);
        EXPECT_EQ(tag.GetField(tfVersion), QByteArray(c.Version)) << c.Text;
        EXPECT_EQ(tag.GetField(tfComment), QByteArray(c.Text));
        EXPECT_EQ(tag.GetField(tfTrack), QByteArray(c.Track));
        EXPECT_EQ(tag.GetField(tfTitle), QByteArray("Title"));
        EXPECT_EQ(tag.GetField(tfYear), QByteArray("1999"));
        EXPECT_EQ(tag.GetField(tfGenre), QByteArray("Rock"));
    }
}

// Texts are decoded when asked for: every way of asking gives the same, and changing one field
// keeps the others as they were read.
TEST(ID3v1, StoredTextsReadAndChangeLikeDecodedOnes)
{
    const QByteArray title = AnsiCodePage::FromUnicode(QStringLiteral("Группа крови"));
    // 28 bytes of text, the zero that announces a track, then track 5. The two spaces after the
    // word are there to be trimmed.
    const QByteArray comment = AnsiCodePage::FromUnicode(QStringLiteral("Кино  ")).leftJustified(28, '\0') + '\0' + '\x05';
    const QByteArray stored = ID3v1Bytes(title, comment, 17);
    TTestFolder folder;
    const QByteArray name = folder.Write(QStringLiteral("s.mp3"), FillerBytes(300) + stored);
    TTagID3v1 tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_EQ(tag.GetField(tfTitle), QStringLiteral("Группа крови").toUtf8());
    EXPECT_EQ(tag.GetField(tfComment), QStringLiteral("Кино").toUtf8());
    // GetField is the measure for the other two: GetFieldText must be its UTF-8 decoded, and
    // HasField must be true exactly when it is not empty.
    for (int field = 0; field < TagFieldCount; ++field) {
        EXPECT_EQ(tag.GetFieldText(TTagField(field)), QString::fromUtf8(tag.GetField(TTagField(field)))) << field;
        EXPECT_EQ(tag.HasField(TTagField(field)), !tag.GetField(TTagField(field)).isEmpty()) << field;
    }
    // The comment's padding spaces are trimmed as it is read.
    QByteArray expected = stored;
    // Only 28 bytes are replaced, so the zero and track 5 behind them must survive the rebuild.
    // The two spaces turn into zero padding.
    expected.replace(97, 28, AnsiCodePage::FromUnicode(QStringLiteral("Кино")).leftJustified(28, '\0'));
    EXPECT_EQ(tag.BuildTag(), expected);
    tag.SetField(tfArtist, "Цой");
    // All 30 bytes are rewritten, since a shorter name must not leave letters of "Artist" behind
    // it.
    expected.replace(33, 30, AnsiCodePage::FromUnicode(QStringLiteral("Цой")).leftJustified(30, '\0'));
    EXPECT_EQ(tag.BuildTag(), expected);
    EXPECT_EQ(tag.GetField(tfTitle), QStringLiteral("Группа крови").toUtf8());

    // A read of a file without the tag forgets the texts of the one before.
    ASSERT_TRUE(tag.ReadFromFile(folder.Write(QStringLiteral("n.mp3"), FillerBytes(300))));
    // The same object is used again on purpose: a new one would be empty anyway.
    EXPECT_EQ(tag.GetField(tfTitle), QByteArray());
    EXPECT_EQ(tag.GetFieldText(tfComment), QString());
}

TEST(ID3v1, FilesWithoutATagReadSuccessfully)
{
    TTestFolder folder;
    // Eight bytes that begin with TAG, filler with no tag, and an empty file. Having no tag counts
    // as a successful read with Size 0; a false result is left for a file that cannot be read, as
    // below.
    for (const QByteArray& bytes : {QByteArray("TAG tiny"), FillerBytes(500), QByteArray()}) {
        TTagID3v1 tag;
        EXPECT_TRUE(tag.ReadFromFile(folder.Write(QStringLiteral("b.mp3"), bytes)));
        EXPECT_FALSE(tag.Exists);
        EXPECT_EQ(tag.Size, 0u);
    }
    TTagID3v1 missing;
    EXPECT_FALSE(missing.ReadFromFile(PackFileName(folder.Path(QStringLiteral("none.mp3")))));
}

TEST(ID3v1, WritesTextsInTheCodePageWithTrackAndGenre)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(1000);
    const QByteArray name = folder.Write(QStringLiteral("c.mp3"), audio + ID3v1Bytes("Old", "old"));
    // The file is not reset between cases, so each save replaces the tag of the one before. Of
    // "7/12" the part before the slash is stored, and of 300 the low byte, 44. An empty track must
    // clear that 44 to zero. Genre names match in either case, and an unknown one becomes 255.
    const struct {
        const char* Track;
        uint8_t Stored;
        const char* Genre;
        uint8_t GenreByte;
    } cases[] = {{"7/12", 7, "rock", 17}, {"300", 300 & 0xFF, "Psychadelic", 67}, {"", 0, "Шансон", 255}};
    for (const auto& c : cases) {
        TTagID3v1 tag;
        ASSERT_TRUE(tag.ReadFromFile(name));
        tag.SetField(tfTitle, "Звезда по имени Солнце — a title longer than thirty bytes");
        tag.SetField(tfTrack, c.Track);
        tag.SetField(tfGenre, QByteArray(c.Genre));
        ASSERT_TRUE(tag.SaveTag(name));

        const QByteArray stored = TTestFolder::Contents(name);
        ASSERT_EQ(stored.size(), audio.size() + 128);
        EXPECT_EQ(stored.left(audio.size()), audio);
        const QByteArray block = stored.right(128);
        // The expected text has 30 characters, and each takes one byte here, so the title is cut
        // exactly at the end of its place.
        EXPECT_EQ(block.mid(3, 30), AnsiCodePage::FromUnicode(QStringLiteral("Звезда по имени Солнце — a tit")));
        EXPECT_EQ(uint8_t(block[126]), c.Stored) << c.Track;
        EXPECT_EQ(uint8_t(block[127]), c.GenreByte);

        TTagID3v1 again;
        ASSERT_TRUE(again.ReadFromFile(name));
        EXPECT_EQ(again.GetField(tfTitle), QStringLiteral("Звезда по имени Солнце — a tit").toUtf8());
        EXPECT_EQ(again.GetField(tfGenre), c.GenreByte == 255 ? QByteArray() : GenreName(c.GenreByte));
    }
}

TEST(ID3v1, SavingKeepsTheLyrics3BlockAndRemovingDropsBoth)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(700);
    // LYR counts 13 bytes: two words of 5, a lone carriage return, and a final line break of 2.
    // Reading turns the lone return into a full line break and drops the final one.
    const QByteArray fields = "IND0000210EAR00006ArtistLYR00013line1\rline2\r\nINF00003 i IMG00005 img ";
    const QByteArray name = folder.Write(QStringLiteral("d.mp3"), audio + Lyrics3Block(fields) + ID3v1Bytes("T", "c"));

    TTagID3v1 tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    ASSERT_TRUE(tag.Lyrics.Exists);
    EXPECT_EQ(tag.Lyrics.Size, uint32_t(Lyrics3Block(fields).size()));
    EXPECT_EQ(tag.Lyrics.GetField(tfLyrics), QByteArray("line1\r\nline2"));
    EXPECT_EQ(tag.Lyrics.GetField(tfArtist), QByteArray("Artist"));
    EXPECT_EQ(tag.Lyrics.GetField(tfComment), QByteArray("i"));
    EXPECT_EQ(tag.Lyrics.GetField(tfImageLink), QByteArray(" img ")); // kept untrimmed

    tag.SetField(tfTitle, "New title");
    ASSERT_TRUE(tag.SaveTag(name));
    const QByteArray saved = TTestFolder::Contents(name);
    EXPECT_EQ(saved.left(audio.size()), audio);
    // The block must begin right where the audio ends, with the new ID3v1 tag still last.
    EXPECT_EQ(saved.mid(audio.size(), 11), QByteArray("LYRICSBEGIN"));
    EXPECT_EQ(saved.right(128).mid(3, 9), QByteArray("New title"));

    TTagID3v1 again;
    ASSERT_TRUE(again.ReadFromFile(name));
    EXPECT_EQ(again.GetField(tfTitle), QByteArray("New title"));
    EXPECT_EQ(again.Lyrics.GetField(tfLyrics), QByteArray("line1\r\nline2"));
    EXPECT_EQ(again.Lyrics.GetField(tfImageLink), QByteArray(" img "));

    ASSERT_TRUE(again.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), audio);
    EXPECT_FALSE(again.Exists);
}

TEST(ID3v1, BrokenLyrics3SizesAreNotABlock)
{
    TTestFolder folder;
    const QByteArray tail = ID3v1Bytes("T", "c");
    // The files are 40 + 15 + 128 = 183 bytes long. A bad footer leaves the ID3v1 tag readable and
    // the read successful.
    const QByteArray footers[] = {
        "999999LYRICS200",               // longer than the file
        "abcdefLYRICS200",               // not a number
        "000020LYRICS200",               // no LYRICSBEGIN where it points
    };
    for (const QByteArray& footer : footers) {
        TTagID3v1 tag;
        ASSERT_TRUE(tag.ReadFromFile(folder.Write(QStringLiteral("e.mp3"), FillerBytes(40) + footer + tail)));
        EXPECT_TRUE(tag.Exists);
        EXPECT_FALSE(tag.Lyrics.Exists) << footer.constData();
    }
    // A field size that runs past the block fails the reading; what came before stays.
    TTagID3v1 tag;
    // LYR claims 99999 bytes where two are left. A false result therefore does not mean that
    // nothing was read: Exists is set and the title before the bad field is kept.
    EXPECT_FALSE(tag.ReadFromFile(
        folder.Write(QStringLiteral("f.mp3"), FillerBytes(40) + Lyrics3Block("ETT00002HiLYR99999xx") + tail)));
    EXPECT_TRUE(tag.Lyrics.Exists);
    EXPECT_EQ(tag.Lyrics.GetField(tfTitle), QByteArray("Hi"));
    EXPECT_TRUE(tag.Lyrics.GetField(tfLyrics).isEmpty());
}

TEST(ID3v1, Lyrics3AloneIsSavedBeforeTheTagAndRemovedWithoutIt)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(300);
    const QByteArray id3v1 = ID3v1Bytes("T", "c");
    const QByteArray name = folder.Write(QStringLiteral("l.mp3"), audio + id3v1);
    TTagLyrics3 lyrics;
    ASSERT_TRUE(lyrics.ReadFromFile(name));
    EXPECT_FALSE(lyrics.Exists);
    lyrics.SetField(tfLyrics, "la la");
    lyrics.SetField(tfTitle, "  ");  // blank fields are left out
    ASSERT_TRUE(lyrics.SaveTag(name));
    // The blank title has left no ETT field, and the block went in between the audio and the ID3v1
    // tag, which must remain the last 128 bytes.
    EXPECT_EQ(TTestFolder::Contents(name), audio + Lyrics3Block("IND0000210LYR00005la la") + id3v1);
    EXPECT_TRUE(lyrics.Exists);

    ASSERT_TRUE(lyrics.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), audio + id3v1);
    EXPECT_FALSE(lyrics.Exists);
}
