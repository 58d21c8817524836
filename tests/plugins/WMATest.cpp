// WMA tags and the WMA reader on ASF files built byte by byte: which attributes the two tag
// kinds read, how a save changes the header, and that everything else in the file stays.
#include "AsfEditor.h"
#include "AsfTestFiles.h"
#include "AudioWMA.h"
#include "FileHelpers.h"
#include "TagWMA.h"

#include <gtest/gtest.h>

using namespace AsfTest;

namespace {

// A stream type of 16 bytes, handed to StreamProperties for a stream that the reader must pass
// over.
const QByteArray VideoMedia = QByteArray::fromHex("C0EFBCBC4B5BCF11A8FD00805F5C442B");

// Attributes lie in all three places a tag can come from: the description, the extended
// description and the metadata in the header extension. The track is a number, the picture is
// binary and the genre name is in lower case, so the tests can tell how type and spelling are
// treated. The third description text is empty and must not show up as an attribute.
QByteArray TypicalHeader()
{
    return Header({
        FileProperties(30000000, 3000, 128000),
        StreamProperties(2, 44100),
        ContentDescription({"Название", "Исполнитель", "", "Комментарий"}),
        ExtendedDescription({Text("WM/AlbumTitle", "Альбом"), Number("WM/TrackNumber", 7),
                             Text("wm/genre", "Rock"), {"WM/Picture", 1, QByteArray("\x03picture", 8)},
                             Text("WMFSDKVersion", "12.0")}),
        HeaderExtension({Text("WM/Composer", "Composer")}),
    });
}

// The attribute list of the file as the editor sees it.
std::vector<TAsfAttribute> AttributesOf(const QByteArray& Name)
{
    // The file is opened afresh, so the list shows what is on disk and not what a tag object
    // holds. The check is not a fatal one because ASSERT macros can't be used in a function that
    // returns a value.
    TAsfEditor editor;
    EXPECT_TRUE(editor.Open(Name));
    return editor.Attributes().Attributes();
}

// Case is ignored so that copies spelt differently count together: "title" and "Title" make 2.
int CountNamed(const std::vector<TAsfAttribute>& List, const QString& Name)
{
    int count = 0;
    for (const TAsfAttribute& a : List)
        count += a.Name.compare(Name, Qt::CaseInsensitive) == 0;
    return count;
}

// Unlike CountNamed this compares case too, so it also proves how a name is spelt. It gives the
// first match, or null when there is none. The pointer leads into List and is valid only as long
// as that vector is.
const TAsfAttribute* Named(const std::vector<TAsfAttribute>& List, const QString& Name)
{
    for (const TAsfAttribute& a : List)
        if (a.Name == Name)
            return &a;
    return nullptr;
}

} // namespace

TEST(WMA, ReadsNumbersOfTheSizesTheHeaderUses)
{
    // The lowest byte comes first: two bytes 01 02 read as 0x0201. A size other than 1, 2, 4 or 8
    // gives 0 and does not throw.
    const QByteArray bytes = QByteArray::fromHex("0102030405060708");
    const TByteView view(bytes);
    const struct {
        int Size;
        int64_t Value;
    } cases[] = {{1, 0x01}, {2, 0x0201}, {4, 0x04030201}, {8, 0x0807060504030201}, {3, 0}, {0, 0}, {16, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadASFNumber(view, 0, c.Size), c.Value) << c.Size;
    // Offset 4 plus 8 bytes ends at 12, past the 8 bytes of the view, so a supported size throws
    // when it does not fit.
    EXPECT_THROW(ReadASFNumber(view, 4, 8), EByteRange);
}

TEST(WMA, ExtendedKindReadsEveryTextAttributeAndPlainKindTheDescription)
{
    TTestFolder folder;
    const QByteArray name = folder.Write("a.wma", TypicalHeader() + Audio());
    // The constructor's flag picks the kind: true for the extended one, false for the plain one.
    TTagWMA ex(true);
    ASSERT_TRUE(ex.ReadFromFile(name));
    EXPECT_TRUE(ex.Exists);
    EXPECT_EQ(ex.GetField(tfTitle), "Название");
    EXPECT_EQ(ex.GetField(tfArtist), "Исполнитель");
    EXPECT_EQ(ex.GetField(tfComment), "Комментарий");
    // Comment and description are two fields over the one Description attribute, so both return
    // the same text.
    EXPECT_EQ(ex.GetField(tfDescription), "Комментарий");
    EXPECT_EQ(ex.GetField(tfAlbum), "Альбом");
    EXPECT_EQ(ex.GetField(tfGenre), "Rock"); // names compare without case
    EXPECT_EQ(ex.GetField(tfComposer), "Composer"); // from the metadata object
    EXPECT_EQ(ex.GetField(tfVersion), "12.0");
    EXPECT_EQ(ex.GetField(tfTrack), ""); // stored as a number
    EXPECT_EQ(ex.Entries.size(), 7u);    // the picture and the number are not texts

    TTagWMA plain(false);
    ASSERT_TRUE(plain.ReadFromFile(name));
    EXPECT_TRUE(plain.Exists);
    EXPECT_EQ(plain.GetField(tfTitle), "Название");
    EXPECT_EQ(plain.GetField(tfComment), "Комментарий");
    EXPECT_EQ(plain.GetField(tfAlbum), "");

    TTagWMA none(true);
    EXPECT_FALSE(none.ReadFromFile(folder.Write("b.wma", "not an asf file")));
}

TEST(WMA, SaveSetsTheMappedAttributesAndKeepsTheRest)
{
    TTestFolder folder;
    const QByteArray old = TypicalHeader() + Audio();
    const QByteArray name = folder.Write("a.wma", old);
    TTagWMA tag(true);
    ASSERT_TRUE(tag.ReadFromFile(name));
    // The track in the file is a number, which reads as an empty text. Setting it must replace
    // that number and not add a second attribute beside it.
    tag.SetField(tfTrack, "3/12");
    // An empty value deletes the attribute; it does not store an empty text.
    tag.SetField(tfTitle, "");
    // Both fields that share the Description attribute get the same text, and a single Description
    // must come out of the save.
    tag.SetField(tfComment, "Новый комментарий");
    tag.SetField(tfDescription, "Новый комментарий");
    tag.SetField(tfRating, "255");
    tag.SetField(tfGenre, "Jazz");
    tag.SetField(tfVersion, "99");
    tag.SetField(tfLanguage, "rus"); // no attribute: ignored
    ASSERT_TRUE(tag.SaveTag(name));

    const QByteArray now = TTestFolder::Contents(name);
    EXPECT_TRUE(now.endsWith(Audio()));
    const auto list = AttributesOf(name);
    EXPECT_EQ(CountNamed(list, "Title"), 0);
    EXPECT_EQ(CountNamed(list, "Description"), 1);
    ASSERT_TRUE(Named(list, "WM/TrackNumber"));
    EXPECT_EQ(Named(list, "WM/TrackNumber")->Type(), avString); // the number became a text
    EXPECT_EQ(Named(list, "WM/TrackNumber")->Utf8(), "3/12");
    EXPECT_EQ(CountNamed(list, "WM/TrackNumber"), 1);
    EXPECT_EQ(Named(list, "WM/Rating")->Utf8(), "255");
    EXPECT_EQ(Named(list, "wm/genre")->Utf8(), "Jazz"); // replaced where it was, as it was spelt
    EXPECT_EQ(Named(list, "WMFSDKVersion")->Utf8(), "12.0"); // never written
    EXPECT_EQ(Named(list, "WM/Picture")->Value, QByteArray("\x03picture", 8));
    // The composer was not changed, so it must still be in the metadata object and not have moved
    // to one of the descriptions.
    EXPECT_EQ(Named(list, "WM/Composer")->Place, TAsfPlace::apMetadata);
    EXPECT_EQ(Named(list, "Author")->Utf8(), "Исполнитель");

    TTagWMA again(true);
    ASSERT_TRUE(again.ReadFromFile(name));
    EXPECT_EQ(again.GetField(tfComment), "Новый комментарий");
    EXPECT_EQ(again.GetField(tfTitle), "");
}

TEST(WMA, StaleCopiesOfAWrittenAttributeGo)
{
    // Some muxers store the title and author twice: in the description, and as "title" and
    // "Author" in the extended description. Repeats in one object are a list of values.
    TTestFolder folder;
    // The title and author each appear once in the description and once in the extended one, while
    // the genre and composer are lists of two within one object. A save has to treat the two
    // situations differently.
    const QByteArray name = folder.Write(
        "a.wma", Header({FileProperties(1, 0, 1), ContentDescription({"Old", "Old artist"}),
                         ExtendedDescription({Text("title", "Old"), Text("Author", "Old artist"),
                                              Text("WM/Genre", "A"), Text("WM/Genre", "B"),
                                              Text("WM/Composer", "A"), Text("WM/Composer", "B")})})
                     + Audio());
    TTagWMA tag(true);
    ASSERT_TRUE(tag.ReadFromFile(name));
    tag.SetField(tfTitle, "New");
    tag.SetField(tfArtist, "New artist");
    tag.SetField(tfGenre, "C");
    tag.SetField(tfComposer, "");
    ASSERT_TRUE(tag.SaveTag(name));
    const auto list = AttributesOf(name);
    // The count ignores case, so 1 means that the lower-case "title" in the extended description
    // is gone and only the description's own title is left.
    EXPECT_EQ(CountNamed(list, "Title"), 1);
    EXPECT_EQ(Named(list, "Title")->Utf8(), "New");
    EXPECT_EQ(CountNamed(list, "Author"), 1);
    EXPECT_EQ(Named(list, "Author")->Place, TAsfPlace::apContentDescription);
    // Only the first value of a list is replaced: A, B becomes C, B. The count therefore stays 2
    // and Named, which returns the first match, finds C.
    EXPECT_EQ(CountNamed(list, "WM/Genre"), 2);
    EXPECT_EQ(Named(list, "WM/Genre")->Utf8(), "C");
    EXPECT_EQ(CountNamed(list, "WM/Composer"), 0); // a cleared value leaves none behind
}

TEST(WMA, HeaderGrowsThroughACopyAndShrinksInPlace)
{
    TTestFolder folder;
    const QByteArray old = TypicalHeader() + Audio();
    const QByteArray name = folder.Write("a.wma", old);
    const int64_t oldHeader = TypicalHeader().size();
    TTagWMA tag(true);
    ASSERT_TRUE(tag.ReadFromFile(name));
    // The typical header has no album artist, so the new attribute needs more room than the old
    // header offers.
    tag.SetField(tfAlbumArtist, "Album artist");
    ASSERT_TRUE(tag.SaveTag(name));
    QByteArray now = TTestFolder::Contents(name);
    // The header object starts with a 16-byte GUID followed by its 8-byte size, so this is the
    // length of the whole header and the offset at which the audio starts.
    const int64_t grown = ReadASFNumber(TByteView(now), 16, 8);
    // The growth covers the new attribute and GrowPadding on top, which leaves room for later
    // edits.
    EXPECT_GT(grown, oldHeader + TAsfEditor::GrowPadding);
    EXPECT_EQ(now.mid(qsizetype(grown)), Audio());
    // The copy is made beside the file under the name with "~" and must be gone after a successful
    // save.
    EXPECT_FALSE(QFile::exists(folder.Path("a.wma~")));
    // The file properties tell the new size of the file.
    TFileHandle file = OpenRead(name);
    const std::optional<TAsfHeader> header = ReadAsfHeader(file);
    ASSERT_TRUE(header);
    // The pointer leads into the header above, which has to live as long as it is used.
    const TAsfObject* properties = header->Find(AsfGuids::FileProperties);
    ASSERT_TRUE(properties);
    // Contents begins after the object's own GUID and size. The first 16 bytes are the file ID,
    // and the 8-byte file size follows.
    EXPECT_EQ(ReadASFNumber(TByteView(properties->Contents), 16, 8), now.size());

    // A shorter header keeps its size: the rest becomes padding.
    ASSERT_TRUE(tag.ReadFromFile(name));
    tag.SetField(tfAlbum, "");
    tag.SetField(tfAlbumArtist, "");
    ASSERT_TRUE(tag.SaveTag(name));
    now = TTestFolder::Contents(name);
    // The file is exactly as long as after the first save, although two attributes have gone, so
    // the audio did not have to move.
    EXPECT_EQ(now.size(), grown + Audio().size());
    EXPECT_EQ(now.mid(qsizetype(grown)), Audio());
    EXPECT_EQ(CountNamed(AttributesOf(name), "WM/AlbumTitle"), 0);
}

TEST(WMA, ValuesTooLongForTheDescriptionsGoToTheMetadata)
{
    TTestFolder folder;
    // The header starts with file properties only, so the save has to create both the description
    // and the metadata it writes to.
    const QByteArray name = folder.Write("a.wma", Header({FileProperties(1, 0, 1)}) + Audio());
    // 13 characters times 4000 are 52,000 UTF-16 units or 104,000 bytes, more than the 65,535 that
    // a 16-bit length can express.
    const QByteArray lyrics = QByteArray("Строка песни ").repeated(4000); // about 90 000 UTF-16 bytes
    TTagWMA tag(true);
    ASSERT_TRUE(tag.ReadFromFile(name));
    tag.SetField(tfLyrics, lyrics);
    tag.SetField(tfTitle, "Title");
    ASSERT_TRUE(tag.SaveTag(name));
    const auto list = AttributesOf(name);
    EXPECT_EQ(Named(list, "WM/Lyrics")->Place, TAsfPlace::apMetadata);
    // The place is chosen for each value by itself: the short title still goes to the description
    // although the lyrics did not fit.
    EXPECT_EQ(Named(list, "Title")->Place, TAsfPlace::apContentDescription);
    TTagWMA again(true);
    ASSERT_TRUE(again.ReadFromFile(name));
    EXPECT_EQ(again.GetField(tfLyrics), lyrics);
    EXPECT_TRUE(TTestFolder::Contents(name).endsWith(Audio()));
}

TEST(WMA, MetadataRecordsOfStreamsAreKept)
{
    TTestFolder folder;
    // The second argument of HeaderExtension is the stream number, so this composer belongs to
    // stream 1 and not to the file.
    const QByteArray name = folder.Write(
        "a.wma", Header({FileProperties(1, 0, 1), HeaderExtension({Text("WM/Composer", "Stream one")}, 1)}) + Audio());
    TTagWMA tag(true);
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_EQ(tag.GetField(tfComposer), ""); // only file-wide attributes are tags
    tag.SetField(tfComposer, "File");
    ASSERT_TRUE(tag.SaveTag(name));
    const auto list = AttributesOf(name);
    // The save adds a file-wide composer next to the record of the stream. Matching by name alone
    // would have overwritten that record and left one attribute.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Utf8(), "File");
    EXPECT_EQ(list[0].Place, TAsfPlace::apExtendedContent);
    EXPECT_EQ(list[1].Utf8(), "Stream one");
    EXPECT_EQ(list[1].Stream, 1);
}

TEST(WMA, DamagedHeadersAreNeverWritten)
{
    // An extended description whose entry runs past its object, and a child object whose size
    // runs past the header.
    QByteArray badEntry = ExtendedDescription({Text("WM/AlbumTitle", "Album")});
    // The object starts with 24 bytes of GUID and size and a 2-byte entry count, so this is the
    // low byte of the first name's length. It now claims 127 bytes.
    badEntry[24 + 2] = char(0x7F);
    QByteArray badSize = Header({FileProperties(1, 0, 1), ContentDescription({"Title"})});
    // 30 bytes of header fields and the 16-byte GUID of the first child come before this, the low
    // byte of that child's size.
    badSize[30 + 16] = char(0x7F);
    const QByteArray cases[] = {Header({FileProperties(1, 0, 1), badEntry}) + Audio(), badSize + Audio()};
    TTestFolder folder;
    for (const QByteArray& old : cases) {
        const QByteArray name = folder.Write("bad.wma", old);
        TTagWMA tag(true);
        // The result is left unchecked, since the rule under test is that the save refuses,
        // whatever the read made of the damage.
        tag.ReadFromFile(name);
        tag.SetField(tfTitle, "New");
        EXPECT_FALSE(tag.SaveTag(name));
        EXPECT_EQ(TTestFolder::Contents(name), old);
    }
}

TEST(WMA, PlainKindWritesTheDescriptionAndRemovesNothing)
{
    TTestFolder folder;
    const QByteArray name = folder.Write("a.wma", TypicalHeader() + Audio());
    TTagWMA plain(false);
    ASSERT_TRUE(plain.ReadFromFile(name));
    plain.SetField(tfCopyright, "(c) 2001");
    // The plain kind has no place for an album: the save still succeeds and the album in the
    // extended description stays as it was.
    plain.SetField(tfAlbum, "ignored");
    ASSERT_TRUE(plain.SaveTag(name));
    const QByteArray saved = TTestFolder::Contents(name);
    const auto list = AttributesOf(name);
    EXPECT_EQ(Named(list, "Copyright")->Place, TAsfPlace::apContentDescription);
    EXPECT_EQ(Named(list, "WM/AlbumTitle")->Utf8(), "Альбом");
    // Removing the plain kind reports success without changing a byte, as the comparison with the
    // saved contents shows.
    EXPECT_TRUE(plain.RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), saved);

    // Removing the extended kind deletes every attribute of its table, and nothing else.
    TTagWMA ex(true);
    ASSERT_TRUE(ex.ReadFromFile(name));
    ASSERT_TRUE(ex.RemoveTag(name));
    const auto left = AttributesOf(name);
    // What stays is the picture, which is not a text, and the SDK version, which the tag reads but
    // neither writes nor removes.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].Name, "WM/Picture");
    EXPECT_EQ(left[1].Name, "WMFSDKVersion");
}

TEST(WMA, ReaderTakesDurationBitRateAndTheAudioStream)
{
    TTestFolder folder;
    // 600 s in 100 ns units needs more than 32 bits.
    const QByteArray header = Header({
        FileProperties(6000000000ull + 30000000ull, 3000, 192000),
        StreamProperties(6, 48000, VideoMedia.constData()),
        StreamProperties(1, 22050),
        ExtendedDescription({Text("WM/Encoder", "enc")}),
    });
    auto file = CreateAudioFile(afWMA);
    ASSERT_TRUE(ReadWMA(folder.Write("a.wma", header + Audio()), *file));
    // The file properties state 6,030,000,000 units, and the 3000 ms of preroll are 30,000,000 of
    // them. The rest, 6,000,000,000, is 600 s and lies above the 32-bit limit of 4,294,967,296.
    EXPECT_DOUBLE_EQ(file->Duration, 600.0);
    EXPECT_EQ(file->BitRate, 192u);
    // The first stream has 6 channels at 48000 Hz. Getting 1 and 22050 proves that the reader
    // chose by stream type and not by position.
    EXPECT_EQ(file->Channels, 1);
    EXPECT_EQ(file->SampleRate, 22050u);
    EXPECT_EQ(file->BitsPerSample, 16);
    EXPECT_EQ(TagOf(*file, tkExWMA)->GetField(tfEncoder), "enc");
    // Without a header in front, the audio bytes alone are not an ASF file, and the reader reports
    // this by returning false.
    EXPECT_FALSE(ReadWMA(folder.Write("b.wma", Audio()), *file));
}
