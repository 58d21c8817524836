// APE tags: byte-built tags in front of Lyrics3 and ID3v1, binary items, broken footers, and
// mutagen's tags read and written back.
#include "ItemTagTools.h"
#include "PlexorTestFiles.h"
#include "TagAPE.h"

#include <QJsonArray>
#include <QtEndian>

namespace {

QByteArray LE32(uint32_t Value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(Value, out.data());
    return out;
}

// The size counts the value alone, without the key and its closing zero. Item("TITLE", "T") is 4 +
// 4 + 5 + 1 + 1 = 15 bytes with a size field of 1.
QByteArray Item(const QByteArray& Key, const QByteArray& Value, uint32_t Flags = 0)
{
    return LE32(uint32_t(Value.size())) + LE32(Flags) + Key + '\0' + Value;
}

// Builds the 32-byte block that serves as header and as footer; the flags tell which of the two it
// is.
QByteArray Frame(uint32_t Version, uint32_t Size, uint32_t Count, uint32_t Flags)
{
    return "APETAGEX" + LE32(Version) + LE32(Size) + LE32(Count) + LE32(Flags) + QByteArray(8, '\0');
}

// A version 2000 tag with header and footer, as most writers store it.
QByteArray TagV2(const QList<QByteArray>& Items)
{
    const QByteArray items = Items.join();
    // The size field covers the items and the footer but not the header, so the whole tag is 32
    // bytes longer than the field says.
    const uint32_t size = uint32_t(items.size() + 32);
    const uint32_t count = uint32_t(Items.size());
    // Bit 31 says that the tag has a header, and bit 29 marks this block as the header, so the two
    // ends differ in that one bit.
    return Frame(2000, size, count, 0xA0000000u) + items + Frame(2000, size, count, 0x80000000u);
}

QByteArray Lyrics3Block()
{
    const QByteArray body = "LYRICSBEGINETT00005Lyric";
    // The six digits give the length of the body alone, here 000024, without themselves or the end
    // mark. A reader going backwards from the end needs them to find the start.
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray ID3v1Tag()
{
    QByteArray tag = "TAG" + QByteArray(125, '\0');
    // The title field starts after the three-letter mark. Eight bytes replace eight, so the tag
    // stays at its fixed 128 bytes.
    tag.replace(3, 8, "V1 title");
    return tag;
}

// The length is spelled out because the value holds zero bytes; without it the array would end
// after the file name.
const QByteArray Cover = QByteArray("cover.jpg\0\x01\x02\x00 \xFF\xD8", 16);

} // namespace

TEST(APETag, ReadsInFrontOfLyrics3AndID3v1AndRewritesWithoutLosingItems)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(3000);
    const QByteArray endTags = Lyrics3Block() + ID3v1Tag();
    const QByteArray tag = TagV2({Item("Title", "  Old title \0", 0), Item("Artist", "Someone"),
                                  Item("Cover Art (Front)", Cover, 2), Item("Private", "x", 1)});
    const QByteArray name = folder.Write("a.mp3", audio + tag + endTags);

    TTagAPE ape;
    ASSERT_TRUE(ape.ReadFromFile(name));
    EXPECT_TRUE(ape.Exists);
    // Size spans the tag with its header, unlike the size field stored in the file.
    EXPECT_EQ(ape.Size, uint32_t(tag.size()));
    EXPECT_EQ(ape.GetField(tfTitle), "Old title");
    EXPECT_EQ(ape.GetItem("cover art (front)"), Cover);   // binary values are not trimmed
    EXPECT_EQ(ape.GetField(tfVersion), "");

    ape.SetField(tfTitle, "New title");    // the existing key keeps its letter case
    ape.SetField(tfAlbum, "New album");    // a new key is written in capitals
    ape.SetField(tfArtist, "");            // an empty value deletes the item
    ASSERT_TRUE(ape.SaveTag(name));

    // Items that stay keep their place, key and flags, the deleted artist leaves no gap, and the
    // new album goes last.
    const QByteArray expected = Item("Title", "New title") + Item("Cover Art (Front)", Cover, 2)
        + Item("Private", "x", 1) + Item("ALBUM", "New album");
    // The tag is rewritten as version 1000 with a footer and no header. The Lyrics3 and ID3v1
    // bytes must follow it unchanged.
    EXPECT_EQ(TTestFolder::Contents(name),
              audio + expected + Frame(1000, uint32_t(expected.size() + 32), 4, 0) + endTags);

    TTagAPE again;
    ASSERT_TRUE(again.ReadFromFile(name));
    EXPECT_EQ(again.GetField(tfTitle), "New title");   // no trailing zero comes back
    EXPECT_EQ(again.Items.List().at(1).Flags, 2u);

    ASSERT_TRUE(again.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), audio + endTags);
    EXPECT_FALSE(again.Exists);
}

TEST(APETag, SavesIntoAFileWithoutTag)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(500);
    const QByteArray name = folder.Write("a.mp3", audio + ID3v1Tag());
    TTagAPE ape;
    // A file without a tag still reads successfully; it is Exists that tells whether a tag was
    // found.
    ASSERT_TRUE(ape.ReadFromFile(name));
    EXPECT_FALSE(ape.Exists);
    ape.SetField(tfTitle, "T");
    ASSERT_TRUE(ape.SaveTag(name));
    // The new tag goes in front of the ID3v1 tag, which has to remain the last 128 bytes. The size
    // is 32 for the footer plus 15 for the item.
    EXPECT_EQ(TTestFolder::Contents(name), audio + Item("TITLE", "T") + Frame(1000, 32 + 15, 1, 0) + ID3v1Tag());
    ASSERT_TRUE(ape.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), audio + ID3v1Tag());
}

TEST(APETag, BrokenTagsReadWhatTheyCanAndAreNeverCut)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(200);
    const QByteArray items = Item("Title", "Kept") + Item("Artist", "Lost");
    struct {
        const char* What;
        QByteArray File;
        bool Reads;
        QByteArray Title;
    } cases[] = {
        // more items than bytes: the items before the break stay
        {"count too high", audio + items.left(items.size() - 2) + Frame(2000, uint32_t(items.size() + 30), 9, 0),
         true, "Kept"},
        {"value past the end", audio + Item("Title", "Kept").left(12) + Frame(2000, 32 + 12, 1, 0), true, ""},
        {"size beyond the file", Frame(2000, 100000, 1, 0), false, ""},
        {"size below a footer", audio + Frame(2000, 8, 1, 0), false, ""},
    };
    // In the first case the items take 37 bytes, of which 35 are there, so Title is whole and
    // Artist is dropped. In the second, 12 bytes hold the two numbers and "Titl", so no item can
    // be read, but the reading still succeeds.
    for (const auto& c : cases) {
        const QByteArray name = folder.Write("broken.mp3", c.File);
        TTagAPE ape;
        EXPECT_EQ(ape.ReadFromFile(name), c.Reads) << c.What;
        EXPECT_EQ(ape.GetField(tfTitle), c.Title) << c.What;
        // When the size in the footer cannot be right, the start of the tag is unknown. Saving and
        // removing must then refuse and leave the file byte for byte as it was.
        if (!c.Reads) {
            EXPECT_FALSE(ape.RemoveTag(name)) << c.What;
            EXPECT_FALSE(ape.SaveTag(name)) << c.What;
            EXPECT_EQ(TTestFolder::Contents(name), c.File) << c.What;
        }
    }
}

TEST(APETag, ReadsMutagensTagsAndMutagenReadsOurs)
{
    TTestFolder folder;
    const QString path = CopyFixture(QStringLiteral("ape_id3v1.mp3"), folder.Path(QString()));
    const QByteArray name = PackFileName(path);
    const QJsonObject before = MutagenItems(path);

    TTagAPE ape;
    ASSERT_TRUE(ape.ReadFromFile(name));
    const QJsonArray items = before.value("items").toArray();
    // Stops here on a difference, since the loop below uses the same index in both lists.
    ASSERT_EQ(ape.Items.Count(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QJsonArray item = items[i].toArray();
        const TTagItem& ours = ape.Items.List().at(i);
        EXPECT_EQ(QString::fromUtf8(ours.Key), item[0].toString());
        // Binary items arrive as an object holding a byte count, so for them just the length is
        // compared.
        if (item[1].isObject())
            EXPECT_EQ(ours.Value.size(), item[1].toObject().value("binary").toInt()) << ours.Key.data();
        else
            EXPECT_EQ(QString::fromUtf8(ours.Value), item[1].toString()) << ours.Key.data();
    }
    EXPECT_EQ(ape.GetField(tfTitle), "Титул");
    EXPECT_EQ(ape.GetItem("CUESHEET"), "REM ape");

    ape.SetField(tfTitle, "Другой");
    ape.SetField(tfCopyright, "(c) 2004");
    ASSERT_TRUE(ape.SaveTag(name));
    const QJsonObject after = MutagenItems(path);
    // Saving the APE title must not touch the ID3v1 title.
    EXPECT_EQ(after.value("id3v1_title").toString(), "V1 title");
    QJsonArray expected = items;
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (expected[i].toArray()[0] == "Title")
            expected[i] = QJsonArray{"Title", "Другой"};
    expected.append(QJsonArray{"COPYRIGHT", "(c) 2004"});
    EXPECT_EQ(after.value("items").toArray(), expected);
}
