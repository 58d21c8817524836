/*
 * Checks the helpers that sit between file names on disk and the audio and tag objects: format
 * lookup, object creation, number parsing, packed names, replacing a file by its copy and listing
 * folder pictures. The table and text tests call plain functions and compare results, while the
 * file tests write small files into a folder object of their own. Paths reach the file functions
 * as packed byte names, and the picture listing takes a text path. No test relies on state left by
 * another.
 */
#include "AudioFile.h"
#include "AudioFormats.h"
#include "FileHelpers.h"
#include "PictureFiles.h"
#include "platform/AnsiCodePage.h"
#include "PlexorTestFiles.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFile>

TEST(AudioFormats, ExtensionsAreFoundAsTextInAnyLetterCase)
{
    // The lookup works on parts of text, so ".fla" is found inside a longer extension. An empty
    // text is part of every list and must still give afUnknown.
    const struct {
        const char* Ext;
        TAudioFormat Format;
    } cases[] = {
        {".mp3", afMPEG}, {".MP3", afMPEG}, {".mP2", afMPEG}, {".m4b", afMP4}, {".flac", afFLAC},
        {".fla", afFLAC}, {".txt", afUnknown}, {"", afUnknown},
        // part of an earlier list: the first format whose list holds it
        {".mp", afMPEG}, {".wv", afWAVPack}, {".mp+", afMPEGplus},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByExtension(QString::fromLatin1(c.Ext)), c.Format) << c.Ext;
}

TEST(AudioFormats, NamesAndTagKindSets)
{
    EXPECT_EQ(FormatName(afMPEG), QStringLiteral("MPEG"));
    // Numbers that have no name, here 40 and 12, must give a text as well.
    EXPECT_EQ(FormatName(TAudioFormat(40)), QStringLiteral("Unknown"));
    EXPECT_EQ(TagKindName(tkLyrics3), QStringLiteral("ID3v1 Lyrics"));
    EXPECT_EQ(TagKindName(TTagKind(12)), QStringLiteral("Unknown"));
    // The sets are bit masks: 26 is 2 + 8 + 16, three kinds; 384 is 128 + 256, two kinds; 512 is a
    // single kind.
    EXPECT_EQ(TagKindsOfFormat(afMPEG), 26);
    EXPECT_EQ(TagKindsOfFormat(afWMA), 384);
    EXPECT_EQ(TagKindsOfFormat(afMP4), 512);
    EXPECT_EQ(TagKindsOfFormat(afWav), 0);
}

TEST(AudioFile, ObjectHoldsTheTagsOfItsFormatAndStartsReset)
{
    auto file = CreateAudioFile(afMPEG);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Format, afMPEG);
    // ASSERT stops the test here, because the next line dereferences the tag.
    ASSERT_NE(TagOf(*file, tkID3v1), nullptr);
    EXPECT_EQ(TagOf(*file, tkID3v1)->Kind, tkID3v1);
    EXPECT_EQ(TagOf(*file, tkVorbis), nullptr);
    EXPECT_TRUE(file->TagKinds & KindBit(tkID3v1));
    // -1 marks an unknown duration, which keeps it apart from a real length of zero.
    EXPECT_EQ(file->Duration, -1.0);
    EXPECT_EQ(CreateAudioFile(afUnknown), nullptr);

    auto wav = CreateAudioFile(afWav);
    // An empty tag set does not prevent creation: the format still gets an object, and only
    // reading the absent file fails.
    EXPECT_EQ(wav->TagKinds, 0);
    EXPECT_FALSE(ReadAudioFile(*wav, PackFileName(QStringLiteral("/nonexistent.wav"))));
}

TEST(AudioFile, ChannelModeTextComesFromTheReaderOrTheChannelCount)
{
    TAudioFile file;
    const struct {
        uint16_t Channels;
        const char* Text;
    } cases[] = {{0, "Unknown"}, {1, "Mono"}, {2, "Stereo"}, {3, "Multichannel"}, {6, "Multichannel"}};
    for (const auto& c : cases) {
        file.Channels = c.Channels;
        EXPECT_EQ(ChannelModeTextOf(file), QString::fromLatin1(c.Text));
    }
    // Channels is still 6 from the last case, so this shows that a text set by the reader wins
    // over "Multichannel".
    file.ChannelModeText = QStringLiteral("Joint Stereo");
    EXPECT_EQ(ChannelModeTextOf(file), QStringLiteral("Joint Stereo"));
}

TEST(TextHelpers, NumbersAndTrimming)
{
    // The whole text must be a number, otherwise the fallback is returned; LeadingNumber below
    // stops at the first other character instead.
    EXPECT_EQ(NumberOr("12a", 5), 5);
    EXPECT_EQ(NumberOr("-3", 0), -3);
    EXPECT_EQ(NumberOr("", 9), 9);
    EXPECT_EQ(NumberOr("-", 9), 9);
    // One above the largest 32-bit value gives the fallback, while the lowest value on the next
    // line still fits.
    EXPECT_EQ(NumberOr("2147483648", 1), 1);
    EXPECT_EQ(NumberOr("-2147483648", 1), INT32_MIN);
    EXPECT_EQ(LeadingNumber("7/12"), 7u);
    EXPECT_EQ(LeadingNumber("x7"), 0u);
    // The length 8 is passed because the text holds a zero byte, where a plain C string would end.
    // The inner space stays.
    EXPECT_EQ(TrimCtl(QByteArray("\t a b \0\x1f", 8)), QByteArray("a b"));
}

TEST(FileHelpers, PackedNamesKeepCharactersOutsideTheCodePage)
{
    TTestFolder folder;
    // Japanese and Greek letters have no place in windows-1251.
    const QByteArray name = folder.Write(QStringLiteral("曲 Ωμέγα.mp3"), "data");
    EXPECT_TRUE(FileExistsP(name));
    EXPECT_EQ(OpenRead(name).Read(0, 10), QByteArray("data"));

    // A name without the two zero bytes is a path in the system code page.
    folder.Write(QStringLiteral("Песня.mp3"), "cp");
    const QByteArray ansi = AnsiCodePage::FromUnicode(folder.Path(QStringLiteral("Песня.mp3")));
    EXPECT_EQ(OpenRead(ansi).Read(0, 10), QByteArray("cp"));
    // An empty name gives the folder itself, which does not count as a file.
    EXPECT_FALSE(FileExistsP(PackFileName(folder.Path(QString()))));

    // A packed name is the UTF-8 form of its path, surrogates paired and alone as Qt settles them.
    for (const std::u16string& path : {std::u16string(), std::u16string(u"/музыка/曲 \u07FF\u0800\uFFFF.mp3"),
                                        std::u16string(u"/emoji \U0001F3B5.mp3"), std::u16string(u"/lone \xD83C.mp3"),
                                        std::u16string(u"/low \xDFB5 and \xD83C"), std::u16string(u"\xD83C"),
                                        std::u16string(u"/home/user/Music/Artist 12/Album 123/01234 - Song.mp3"),
                                        std::u16string(u"/home/user/Музыка/Кино/1988 - Группа крови/01 Группа крови.mp3"),
                                        std::u16string(u"/ascii run then a surrogate pair at the end \U0001F3B5")}) {
        const QString text = QString::fromStdU16String(path);
        // The cases cross the UTF-8 length steps: U+07FF takes two bytes, U+0800 three and a
        // surrogate pair four. An empty path packs to the two zero bytes alone.
        EXPECT_EQ(PackFileName(text), QByteArray(2, '\0') + text.toUtf8()) << text.toStdString();
    }
}

TEST(FileHelpers, ReplaceWithTempFileKeepsThePermissionsOfTheOriginal)
{
    TTestFolder folder;
    const QByteArray name = folder.Write(QStringLiteral("a.mp3"), "old");
    folder.Write(QStringLiteral("a.mp3~"), "new");
    // The mode is set on the original only, so finding 0640 after the replacement proves it was
    // carried over to the new contents.
    ASSERT_TRUE(SetAttrP(name, 0640));
    ASSERT_TRUE(ReplaceWithTempFile(name));
    EXPECT_EQ(TTestFolder::Contents(name), QByteArray("new"));
    EXPECT_EQ(GetAttrP(name), 0640u);
    EXPECT_FALSE(FileExistsP(TempCopyName(name)));
    EXPECT_FALSE(ReplaceWithTempFile(name)); // no copy: nothing moves
    EXPECT_EQ(TTestFolder::Contents(name), QByteArray("new"));
}

TEST(PictureFiles, FolderPicturesAreFilesWithPictureExtensionsInAnyCase)
{
    TTestFolder folder;
    folder.Write(QStringLiteral("Cover.JPG"), "x");
    folder.Write(QStringLiteral("back.png"), "x");
    folder.Write(QStringLiteral("notes.txt"), "x");
    ASSERT_TRUE(QDir().mkdir(folder.Path(QStringLiteral("scans.jpg"))));
    // The old entry must be gone afterwards: the listing replaces the list and does not append to
    // it.
    QStringList list{QStringLiteral("stale")};
    const QString base = folder.Path(QString());
    ListFolderPictures(base, list);
    // Folder order is not fixed, so the list is sorted first; capital C sorts before small b.
    list.sort();
    EXPECT_EQ(list, QStringList({base + QStringLiteral("Cover.JPG"), base + QStringLiteral("back.png")}));
}
