/*
 * Checks how TTagID3v2 reads, edits, saves and removes tags of versions 2.2, 2.3 and 2.4. Most
 * tests run over a table: frames built byte by byte are wrapped in a tag, written to a file in
 * front of filler audio, and read back, usually through ReadTag. Where a test saves, a second
 * object reads the file again, so that the check covers what reached the disk. The closing tests
 * compare a read that leaves out picture data with a whole one, and make sure that such a partial
 * read cannot be saved over the file.
 */
#include "FileHelpers.h"
#include "ID3v2FrameText.h"
#include "ID3v2Header.h"
#include "ID3v2TestTags.h"
#include "platform/AnsiCodePage.h"
#include "PlexorTestFiles.h"
#include "TagID3v2.h"

namespace {

// Letters and a dash outside ASCII, so that a wrong encoding or byte order cannot give the right
// text by chance.
const QString Cyrillic = QStringLiteral("Кино — Группа крови");

// Reads into a new object and hands it over even when the read fails. The check is an EXPECT
// because an ASSERT can only stand in a function that returns void; a failed read is reported and
// the caller's own checks still run.
std::unique_ptr<TTagID3v2> ReadTag(const QByteArray& Name)
{
    auto tag = std::make_unique<TTagID3v2>();
    EXPECT_TRUE(tag->ReadFromFile(Name));
    return tag;
}

QByteArray Bom(bool BigEndian)
{
    // The mark is U+FEFF in the byte order of the text that follows, so the two orders are told
    // apart by which byte comes first.
    return BigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
}

} // namespace

TEST(ID3v2, TitlesInEveryVersionAndEncoding)
{
    const QByteArray cp = AnsiCodePage::FromUnicode(Cyrillic);
    const QByteArray z2("\0\0", 2);
    // The number given to Text is the encoding byte in front of the text: 0 for the code page, 1
    // for UTF-16 with a byte-order mark, 2 for big-endian UTF-16 without one, 3 for UTF-8. The
    // last number of some tags is padding in bytes. Terminated and unterminated texts must both
    // give the same title.
    const struct {
        const char* What;
        QByteArray Tag;
    } cases[] = {
        {"2.2 code page", ID3v2Tag(2, Frame2("TT2", Text(0, cp)))},
        {"2.3 code page, terminated", ID3v2Tag(3, Frame3("TIT2", Text(0, cp + '\0')), 20)},
        {"2.3 UTF-16 LE", ID3v2Tag(3, Frame3("TIT2", Text(1, Bom(false) + Utf16(Cyrillic, false) + z2)))},
        {"2.3 UTF-16 BE mark", ID3v2Tag(3, Frame3("TIT2", Text(1, Bom(true) + Utf16(Cyrillic, true))))},
        {"2.4 UTF-16 BE", ID3v2Tag(4, Frame4("TIT2", Text(2, Utf16(Cyrillic, true))))},
        {"2.4 UTF-8", ID3v2Tag(4, Frame4("TIT2", Text(3, Cyrillic.toUtf8())), 100)},
        // a second value of a 2.4 text is not part of the title
        {"2.4 two values", ID3v2Tag(4, Frame4("TIT2", Text(3, Cyrillic.toUtf8() + '\0' + "Other")))},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const auto tag = ReadTag(folder.Write(QStringLiteral("t.mp3"), c.Tag + FillerBytes(100)));
        EXPECT_TRUE(tag->Exists) << c.What;
        // Size covers the header, the frames and the padding, so it is also where the audio
        // begins.
        EXPECT_EQ(tag->Size, uint32_t(c.Tag.size())) << c.What;
        EXPECT_EQ(QString::fromUtf8(tag->GetField(tfTitle)), Cyrillic) << c.What;
    }
}

TEST(ID3v2, CommentsAndLyricsSkipLanguageAndDescriptor)
{
    const QByteArray z2("\0\0", 2);
    // COMM and USLT hold the encoding, three letters of language, a descriptor with its
    // terminator, and then the text. With encoding 1 the descriptor and the text each carry a mark
    // of their own. In WXXX the encoding applies to the descriptor alone: the link after it is
    // single-byte even though the encoding byte is 1.
    const QByteArray body =
        Frame4("COMM", Text(2, "rus" + Utf16(QStringLiteral("desc"), true) + z2 + Utf16(QStringLiteral("Text"), true)))
        + Frame4("USLT", Text(1, "eng" + Bom(false) + Utf16(QStringLiteral("d"), false) + z2 + Bom(false)
                                 + Utf16(QStringLiteral("Слова"), false)))
        + Frame4("WXXX", Text(1, Bom(false) + z2 + "http://x.example/"));
    TTestFolder folder;
    const auto tag = ReadTag(folder.Write(QStringLiteral("c.mp3"), ID3v2Tag(4, body)));
    EXPECT_EQ(tag->GetField(tfComment), QByteArray("Text"));
    EXPECT_EQ(QString::fromUtf8(tag->GetField(tfLyrics)), QStringLiteral("Слова"));
    EXPECT_EQ(tag->GetField(tfURL), QByteArray("http://x.example/"));
}

TEST(ID3v2, GenreRatingYearAndRepeatedFrames)
{
    // Small POPM and MARK values are stars and are multiplied by 51: 3 gives 153 and 2 gives 102,
    // while 200 is kept as it is. In a genre, the text after a number in brackets wins over the
    // number, and a number without a genre, such as 300, gives nothing. An empty frame is passed
    // over for the next one with the same ID, but a filled one is not replaced by a later one.
    const struct {
        QByteArray Frames;
        TTagField Field;
        const char* Expected;
    } cases[] = {
        {Frame3("TCON", Text(0, "(17)")), tfGenre, "Rock"},
        {Frame3("TCON", Text(0, "(17)Live set")), tfGenre, "Live set"},
        {Frame3("TCON", Text(0, "Rock (live)")), tfGenre, "Rock (live)"},
        {Frame3("TCON", Text(0, "(300)")), tfGenre, ""},
        {Frame3("POPM", QByteArray("a@b\0\x03", 5)), tfRating, "153"},
        {Frame3("POPM", QByteArray("a@b\0\xC8\0\0\0\x01", 9)), tfRating, "200"},
        {Frame3("MARK", "\x02") + Frame3("POPM", QByteArray("\0\xC8", 2)), tfRating, "102"},
        {Frame4("TDRC", Text(3, "2004-05-06")), tfYear, "2004-05-06"},
        {Frame3("TYER", Text(0, "1999")) + Frame3("TDRC", Text(0, "2004")), tfYear, "1999"},
        {Frame3("TIT2", Text(0, "")) + Frame3("TIT2", Text(0, "Second")), tfTitle, "Second"},
        {Frame3("TIT2", Text(0, "First")) + Frame3("TIT2", Text(0, "Second")), tfTitle, "First"},
        {Frame3("TOPE", Text(0, "Orig")), tfImageLink, "Orig"},
        {Frame3("TIT3", Text(0, "Subtitle")), tfTitle, ""},
        {Frame3("TIT2", Text(0, "T")), tfVersion, "3"},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        // The TDRC case puts a 2.4 frame into a 2.3 tag. This works because a size below 128 has
        // the same bytes as a plain and as a synch-safe number.
        const auto tag = ReadTag(folder.Write(QStringLiteral("g.mp3"), ID3v2Tag(3, c.Frames)));
        EXPECT_EQ(tag->GetField(c.Field), QByteArray(c.Expected)) << c.Expected;
    }
    // Files never hold lower-case frame IDs, but frames set by hand may: fields find them.
    TTagID3v2 byHand;
    // Frames put straight into the list, as ID, flags and data, have not passed the reader's check
    // of IDs. The subtitle must not be taken for a title in this spelling either.
    byHand.FrameList.append({"tit3", 0, Text(0, "Sub")});
    byHand.FrameList.append({"tpe1", 0, Text(0, "Lower")});
    EXPECT_EQ(byHand.GetField(tfArtist), QByteArray("Lower"));
    EXPECT_EQ(byHand.GetField(tfTitle), QByteArray());
}

// A reader asks only for the fields FieldsWithText names: every field that has a text must be
// among them, whatever version, frame ID spelling or repeated frames hold it.
TEST(ID3v2, FieldsWithTextNameEveryFieldThatHasOne)
{
    const QByteArray z2("\0\0", 2);
    // The three cases spread the fields over the frame IDs of each version. The 2.4 one also has
    // an empty title before a filled one, so looking at only the first frame of an ID would miss
    // the title.
    const struct {
        const char* What;
        uint8_t Version;
        QByteArray Frames;
    } cases[] = {
        {"2.2", 2, Frame2("TT2", Text(0, "T")) + Frame2("TP1", Text(0, "A")) + Frame2("TAL", Text(0, "B"))
                       + Frame2("TYE", Text(0, "1999")) + Frame2("COM", Text(0, QByteArray("eng\0C", 5)))
                       + Frame2("TCO", Text(0, "(17)")) + Frame2("ULT", Text(0, QByteArray("eng\0L", 5)))
                       + Frame2("TRK", Text(0, "3")) + Frame2("POP", QByteArray("a@b\0\x03", 5))},
        {"2.3", 3, Frame3("TRCK", Text(0, "1/9")) + Frame3("TCOM", Text(0, "C")) + Frame3("TENC", Text(0, "E"))
                       + Frame3("TCOP", Text(0, "(c)")) + Frame3("WXXX", Text(0, QByteArray("\0http://x/", 10)))
                       + Frame3("TIT1", Text(0, "G")) + Frame3("TLAN", Text(0, "rus")) + Frame3("TOPE", Text(0, "O"))
                       + Frame3("TOFN", Text(0, "f.mp3")) + Frame3("TPE2", Text(0, "AA"))
                       + Frame3("TPUB", Text(0, "P")) + Frame3("TBPM", Text(0, "120")) + Frame3("MARK", "\x02")},
        {"2.4", 4, Frame4("TDRC", Text(3, "2004-05-06")) + Frame4("TIT2", Text(3, ""))
                       + Frame4("TIT2", Text(3, "Second"))
                       + Frame4("COMM", Text(2, "rus" + Utf16(QStringLiteral("d"), true) + z2
                                                    + Utf16(QStringLiteral("Text"), true)))},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto tag = ReadTag(folder.Write(QStringLiteral("w.mp3"), ID3v2Tag(c.Version, c.Frames)));
        // The set may name too much but never too little: a bit without a text costs a needless
        // request, while a missing bit would lose a field for a reader that trusts the set.
        const TTagFieldSet withText = tag->FieldsWithText();
        int texts = 0;
        for (int field = 0; field < TagFieldCount; ++field) {
            if (tag->GetField(TTagField(field)).isEmpty())
                continue;
            ++texts;
            EXPECT_NE(withText & FieldBit(TTagField(field)), 0u) << field;
        }
        // The loop skips empty fields, so a tag that was not read would pass without one check.
        // Four is what the 2.4 case surely gives: year, title, comment and the version itself.
        EXPECT_GE(texts, 4); // the tag was read
    }
    TTagID3v2 byHand;
    byHand.FrameList.append({"tpe1", 0, Text(0, "Lower")});
    byHand.FrameList.append({"popm", 0, QByteArray("a@b\0\x03", 5)});
    EXPECT_NE(byHand.FieldsWithText() & FieldBit(tfArtist), 0u);
    EXPECT_NE(byHand.FieldsWithText() & FieldBit(tfRating), 0u);
    // The set must still be selective: with no title frame in the list, the title's bit stays
    // clear.
    EXPECT_EQ(byHand.FieldsWithText() & FieldBit(tfTitle), 0u);
}

// A field read straight into a string is the UTF-8 field decoded, for every stored encoding,
// byte-order mark, terminator, surrogate (paired or not) and odd length; and whether a field
// has a text is told as its text tells it.
TEST(ID3v2, FieldTextsAreTheFieldsDecoded)
{
    const QByteArray z2("\0\0", 2);
    // The last character lies above U+FFFF and so takes two UTF-16 units, D83D and DE00, which
    // must be joined again when UTF-8 is made of them.
    const QString emoji = QString::fromUcs4(U"Звезда \U0001F600");
    const QByteArray lone("\x00\xD8\x41\x00", 4); // a high surrogate alone, then "A"
    // The odd forms are UTF-16 without its mark, a mark with no text after it, a single byte left
    // over at the end, a frame with no data at all, and text behind a terminator. The year,
    // comment and genre cases add fields where a frame has to be chosen among several or its text
    // worked on before it is returned.
    const struct {
        const char* What;
        QByteArray Frames;
    } cases[] = {
        {"code page", Frame3("TIT2", Text(0, AnsiCodePage::FromUnicode(Cyrillic) + '\0' + "rest"))
                          + Frame3("TPE1", Text(0, "ASCII only"))},
        {"UTF-16 marks and orders", Frame3("TIT2", Text(1, Bom(false) + Utf16(Cyrillic, false) + z2 + "junk"))
                                        + Frame3("TPE1", Text(1, Bom(true) + Utf16(Cyrillic, true)))
                                        + Frame3("TALB", Text(1, Utf16(Cyrillic, false)))
                                        + Frame3("TCOM", Text(2, Utf16(QStringLiteral("\uFFFF\u0416"), true)))},
        {"surrogates and an odd byte", Frame3("TIT2", Text(1, Bom(false) + Utf16(emoji, false)))
                                           + Frame3("TPE1", Text(1, Bom(false) + lone))
                                           + Frame3("TALB", Text(2, Utf16(Cyrillic, true) + 'x'))},
        {"UTF-8, repeated frames, a link", Frame3("TIT2", Text(3, "")) + Frame3("TIT2", Text(3, Cyrillic.toUtf8()))
                                               + Frame3("TPE1", Text(1, Bom(false))) + Frame3("TPE1", Text(0, "Second"))
                                               + Frame3("WXXX", Text(1, Bom(false) + z2 + "http://x.example/"))
                                               + Frame3("TPE2", QByteArray())},
        {"an empty year before a date, comments with descriptors",
         Frame3("TYER", Text(0, "")) + Frame3("TDRC", Text(1, Bom(false) + Utf16(QStringLiteral("2021-05"), false)))
             + Frame3("COMM", Text(0, QByteArray("engiTunNORM\0 0000", 17)))
             + Frame3("COMM", Text(0, QByteArray("eng\0", 4)))
             + Frame3("COMM", Text(1, QByteArray("rus", 3) + Bom(false) + Utf16(QStringLiteral("Мой"), false) + z2
                                        + Bom(false) + Utf16(Cyrillic, false)))},
        {"a year and a plain comment after a described one",
         Frame3("TYER", Text(0, "1999")) + Frame3("TDRC", Text(0, "2001"))
             + Frame3("COMM", Text(0, QByteArray("engMine\0described", 18)))
             + Frame3("COMM", Text(3, QByteArray("eng\0", 4) + Cyrillic.toUtf8()))},
        {"a numbered genre after an empty one", Frame3("TCON", Text(0, ""))
                                                    + Frame3("TCON", Text(1, Bom(false) + Utf16(QStringLiteral("(17)"), false)))},
        {"a named genre", Frame3("TCON", Text(1, Bom(true) + Utf16(QStringLiteral("Рок (live)"), true)))},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto tag = ReadTag(folder.Write(QStringLiteral("t.mp3"), ID3v2Tag(3, c.Frames)));
        for (int field = 0; field < TagFieldCount; ++field) {
            // No text is written out as expected here. The test ties the three ways of asking
            // together, so a change to how one of them picks or decodes a frame must be made in
            // the others too.
            EXPECT_EQ(tag->GetFieldText(TTagField(field)), QString::fromUtf8(tag->GetField(TTagField(field))))
                << field;
            EXPECT_EQ(tag->HasField(TTagField(field)), !tag->GetField(TTagField(field)).isEmpty()) << field;
        }
    }
}

// Whether a frame's descriptor is empty is told as its decoded descriptor tells it.
TEST(ID3v2, EmptyDescriptorsAreToldAsTheirTexts)
{
    const QByteArray z2("\0\0", 2);
    // The lengths are spelled out because the data begins with or contains zero bytes. Besides
    // code-page comments with and without a descriptor there are data that end inside the language
    // or are missing altogether, and frames with other layouts: TXXX and WXXX have no language,
    // and TIT2 has no descriptor. FrameDescription is the measure for each.
    const TID3v2Frame frames[] = {
        {"COMM", 0, QByteArray("\0eng\0text", 9)},
        {"COMM", 0, QByteArray("\0engd\0text", 10)},
        {"COMM", 0, QByteArray("\0eng") + AnsiCodePage::FromUnicode(QStringLiteral("Мой")) + QByteArray("\0t", 2)},
        {"COMM", 0, QByteArray("\x01eng", 4) + Bom(false) + z2 + Bom(false) + Utf16(QStringLiteral("t"), false)},
        {"COMM", 0, QByteArray("\x01eng", 4) + Bom(true) + Utf16(QStringLiteral("Мой"), true) + z2},
        {"COMM", 0, QByteArray("\x02eng", 4) + z2 + "t"},
        {"COMM", 0, QByteArray("\x03eng\0t", 6)},
        {"COMM", 0, QByteArray("\x03eng") + QStringLiteral("Мой").toUtf8()},
        {"COMM", 0, QByteArray("\0e", 2)},
        {"COMM", 0, QByteArray()},
        {"TXXX", 0, QByteArray("\0key\0value", 10)},
        {"WXXX", 0, QByteArray("\0\0http://x/", 12)},
        {"TIT2", 0, QByteArray("\0title", 6)},
    };
    for (const TID3v2Frame& frame : frames)
        EXPECT_EQ(FrameDescriptionIsEmpty(frame), FrameDescription(frame).isEmpty()) << frame.Data.toHex().toStdString();
}

TEST(ID3v2, SettingFieldsWritesUtf16FramesAndKeepsOtherFrames)
{
    // Frames that a save has to carry through: two TXXX with different names, a comment with a
    // descriptor, binary private data, and an unknown ID with a flag set. They stand in one run
    // between the old title and the plain comment.
    const QByteArray others = Frame3("TXXX", Text(0, QByteArray("A\0one", 5))) + Frame3("TXXX", Text(0, QByteArray("B\0two", 5)))
        + Frame3("COMM", Text(0, QByteArray("engiTunNORM\0 0000", 17))) + Frame3("PRIV", QByteArray("owner\0\x01\x02", 8))
        + Frame3("ZZZZ", "opaque", 0x0020);
    TTestFolder folder;
    const QByteArray audio = FillerBytes(5000);
    const QByteArray name = folder.Write(QStringLiteral("s.mp3"),
        ID3v2Tag(3, Frame3("TIT2", Text(0, "Old")) + others + Frame3("COMM", Text(0, QByteArray("eng\0old", 7))), 500) + audio);
    const auto tag = ReadTag(name);
    tag->SetField(tfTitle, Cyrillic.toUtf8());
    tag->SetField(tfRating, "200");
    tag->SetField(tfURL, "http://a.example/");
    ASSERT_TRUE(tag->SaveTag(name));

    const auto again = ReadTag(name);
    EXPECT_EQ(QString::fromUtf8(again->GetField(tfTitle)), Cyrillic);
    EXPECT_EQ(again->GetField(tfRating), QByteArray("200"));
    EXPECT_EQ(again->GetField(tfURL), QByteArray("http://a.example/"));
    const int title = again->FrameIndex("TIT2");
    ASSERT_GE(title, 0);
    // A changed text is stored as encoding 1 with a little-endian mark and no terminator, whatever
    // encoding the old frame used.
    EXPECT_EQ(again->FrameList[title].Data, QByteArray("\x01\xFF\xFE", 3) + Utf16(Cyrillic, false));
    // frames the plug-in does not interpret come back byte for byte, repeated ones too
    QByteArray stored;
    // The frames are put together again from ID, data and flags. Since the whole run is searched
    // for at once, a lost flag, a changed order or a frame pushed in between would fail the test
    // as well.
    for (const TID3v2Frame& frame : again->FrameList)
        stored += Frame3(frame.ID, frame.Data, frame.Flags);
    EXPECT_TRUE(stored.contains(others));
    EXPECT_EQ(TTestFolder::Contents(name).right(audio.size()), audio);

    // Clearing the comment removes the frame it came from; the other comment stays.
    const auto cleared = ReadTag(name);
    const int comments = std::count_if(cleared->FrameList.begin(), cleared->FrameList.end(),
                                       [](const TID3v2Frame& f) { return f.ID == "COMM"; });
    // The tag has two COMM frames, one described and one plain. The field stands for one of them,
    // so clearing it must lower the count by exactly one.
    cleared->SetField(tfComment, "");
    EXPECT_EQ(std::count_if(cleared->FrameList.begin(), cleared->FrameList.end(),
                            [](const TID3v2Frame& f) { return f.ID == "COMM"; }),
              comments - 1);
}

TEST(ID3v2, WritingTheYearReplacesAVersion24Date)
{
    TTestFolder folder;
    const QByteArray name = folder.Write(QStringLiteral("y.mp3"), ID3v2Tag(4, Frame4("TDRC", Text(3, "2004"))) + FillerBytes(100));
    const auto tag = ReadTag(name);
    tag->SetField(tfYear, "1987");
    ASSERT_TRUE(tag->SaveTag(name));
    const auto again = ReadTag(name);
    EXPECT_EQ(again->GetField(tfYear), QByteArray("1987"));
    // If the old date stayed beside the new year, the tag would hold both 2004 and 1987, and
    // readers could disagree about which one counts.
    EXPECT_EQ(again->FrameIndex("TDRC"), -1);
}

TEST(ID3v2, YearGoesIntoTheVersion23DateFrames)
{
    const QByteArray dayAndTime = Frame3("TYER", Text(0, "1958")) + Frame3("TDAT", Text(0, "1102")) + Frame3("TIME", Text(0, "2030"));
    // TYER holds four digits, TDAT the day and then the month, TIME the hour and minute. So
    // 1958-02-11T20:30:00 becomes 1958, 1102 and 2030. A new date without a time drops the old
    // TIME. A bare year equal to the stored one keeps the day and time, but a text that is no date
    // removes them, since they would no longer belong to it. TDRC is gone in every case.
    const struct {
        const char* What;
        QByteArray Frames;
        const char* Year;
        const char* TYER;
        const char* TDAT;
        const char* TIME;
    } cases[] = {
        {"timestamp", QByteArray(), "1958-02-11T20:30:00", "1958", "1102", "2030"},
        {"date over a day and time", dayAndTime, "1960-03-04", "1960", "0403", ""},
        {"same year keeps the day", dayAndTime + Frame3("TDRC", Text(0, "1958")), "1958", "1958", "1102", "2030"},
        {"a date kept in TYER by an older write", Frame3("TYER", Text(0, "1958-02-11")), "1958-02-11", "1958", "1102", ""},
        {"no four digits", dayAndTime, "ca. 58", "ca. 58", "", ""},
        {"a year text left as it is", Frame3("TYER", Text(0, "1958/59")), "1958/59", "1958/59", "", ""},
        {"cleared", dayAndTime, "", "", "", ""},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray name = folder.Write(QStringLiteral("y.mp3"), ID3v2Tag(3, c.Frames, 64) + FillerBytes(100));
        const auto tag = ReadTag(name);
        tag->SetField(tfYear, c.Year);
        ASSERT_TRUE(tag->SaveTag(name)) << c.What;
        const auto again = ReadTag(name);
        // A missing frame and an empty one both give an empty text here, so an empty expected
        // value does not tell them apart.
        const auto text = [&](const char* ID) {
            const int index = again->FrameIndex(ID);
            return index < 0 ? QByteArray() : FrameText(again->FrameList[index]);
        };
        EXPECT_EQ(text("TYER"), QByteArray(c.TYER)) << c.What;
        EXPECT_EQ(text("TDAT"), QByteArray(c.TDAT)) << c.What;
        EXPECT_EQ(text("TIME"), QByteArray(c.TIME)) << c.What;
        EXPECT_EQ(again->FrameIndex("TDRC"), -1) << c.What;
    }
}

TEST(ID3v2, SaveWritesInPlaceOrRebuildsWithRoomForLaterEdits)
{
    const QByteArray audio = FillerBytes(3000);
    // The 22 bytes taken off are the tag header (10), the frame header (10), the encoding byte and
    // the letter, so those tags are exactly 2048 and 8192 bytes. A title of 740 letters takes 1493
    // bytes and fits the first in place. A rebuilt tag gets 4096 bytes if its frames fit,
    // otherwise just what they need, which is marked by NewSize 0. The 8192-byte tags are rebuilt
    // although their frames would fit.
    const struct {
        const char* What;
        QByteArray Tag;
        int TitleBytes;
        bool InPlace;
        uint32_t NewSize;
    } cases[] = {
        {"2048-byte tag, 1500 bytes of frames", ID3v2Tag(3, Frame3("TIT2", Text(0, "x")), 2048 - 22), 740, true, 2048},
        {"8 kB tag, small frames", ID3v2Tag(3, Frame3("TIT2", Text(0, "x")), 8192 - 22), 10, false, 4096},
        {"8 kB tag, 5000 bytes of frames", ID3v2Tag(3, Frame3("TIT2", Text(0, "x")), 8192 - 22), 2490, false, 0},
        {"no tag", QByteArray(), 10, false, 4096},
        {"frames do not fit", ID3v2Tag(3, Frame3("TIT2", Text(0, "x")), 100), 200, false, 4096},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray name = folder.Write(QStringLiteral("p.mp3"), c.Tag + audio);
        TFileTimes old;
        // Both times lie years in the past, so a save that let the system set the time would be
        // noticed even though only whole seconds are compared.
        old.Access = {1000000000, 0};
        old.Write = {1100000000, 0};
        old.Valid = true;
        ASSERT_TRUE(SetFileTimesP(name, old));
        const auto tag = ReadTag(name);
        tag->SetField(tfTitle, QByteArray(c.TitleBytes, 'T')); // 2 bytes per letter and 13 more
        // Taken after the title is set, because it measures the frames as they now stand. For the
        // case of 5000 bytes it is the expected size of the whole tag.
        const uint32_t needed = tag->FramesSize();
        const uint32_t expected = c.NewSize ? c.NewSize : needed;
        ASSERT_TRUE(tag->SaveTag(name)) << c.What;
        const QByteArray stored = TTestFolder::Contents(name);
        EXPECT_EQ(stored.size(), qsizetype(expected) + audio.size()) << c.What;
        EXPECT_EQ(stored.right(audio.size()), audio) << c.What;
        EXPECT_EQ(tag->Size, expected) << c.What;
        // Writing in place shows as an unchanged tag size. This line holds the table's InPlace
        // column to the sizes; the audio check above shows that nothing after the tag was damaged.
        EXPECT_EQ(c.InPlace, expected == uint32_t(c.Tag.size())) << c.What;
        EXPECT_EQ(ReadTag(name)->GetField(tfTitle), QByteArray(c.TitleBytes, 'T')) << c.What;
        // Asks the file itself, apart from the object, so the size in the stored header is checked
        // too.
        EXPECT_EQ(ID3v2SizeOf(name), expected) << c.What;
        EXPECT_EQ(GetFileTimesP(name).Write.tv_sec, old.Write.tv_sec) << c.What; // a save keeps the file times
    }
}

TEST(ID3v2, ExtendedHeadersAndUnsynchronisationAreRead)
{
    const QByteArray title = Frame3("TIT2", Text(1, Bom(false) + Utf16(QStringLiteral("ÿà"), false))); // FF, E0 bytes
    QByteArray unsynced;
    // Unsynchronises the frame by putting a zero after each FF that is last or is followed by zero
    // or by E0 and above. The data 01 FF FE FF 00 E0 00 gets two zeros and grows from 7 to 9
    // bytes. The size in the frame header still says 7, the length after the zeros are taken out
    // again.
    for (int i = 0; i < title.size(); ++i) {
        unsynced += title[i];
        if (uchar(title[i]) == 0xFF && (i + 1 == title.size() || uchar(title[i + 1]) >= 0xE0 || title[i + 1] == 0))
            unsynced += '\0';
    }
    const QByteArray v4title = Frame4("TIT2", Text(3, "Four"));
    // Header flags: 0x80 for unsynchronisation, 0x40 for an extended header, 0x10 for a footer.
    // The extended header's size leaves out its own four bytes in 2.3 but includes them in 2.4, so
    // 6 means ten bytes in the first case and six in the second. Frame flags 0x0003 say that the
    // data is unsynchronised and starts with its real length, 7.
    const struct {
        const char* What;
        QByteArray Tag;
        const char* Title;
    } cases[] = {
        {"2.3 extended header", ID3v2Tag(3, BE32(6) + QByteArray(6, '\0') + Frame3("TIT2", Text(0, "Ext")), 0, 0x40), "Ext"},
        {"2.4 extended header", ID3v2Tag(4, EncodeSyncSafe(6) + QByteArray("\x01\0", 2) + v4title, 0, 0x40), "Four"},
        {"2.3 unsynchronised", ID3v2Tag(3, unsynced, 0, 0x80), "ÿà"},
        {"2.4 frame unsynchronised, data length",
         ID3v2Tag(4, Frame4("TIT2", EncodeSyncSafe(uint32_t(title.size() - 10)) + unsynced.mid(10), 0x0003)), "ÿà"},
        {"2.4 with footer", ID3v2Tag(4, v4title, 0, 0x10) + "3DI" + QByteArray(7, '\0'), "Four"},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const auto tag = ReadTag(folder.Write(QStringLiteral("x.mp3"), c.Tag + FillerBytes(50)));
        EXPECT_EQ(tag->GetField(tfTitle), QByteArray(c.Title)) << c.What;
        // The footer's ten bytes belong to the tag: if Size left them out, they would be taken for
        // audio.
        EXPECT_EQ(tag->Size, uint32_t(c.Tag.size())) << c.What;
    }
}

TEST(ID3v2, BrokenTagsKeepWhatWasReadAndLoseNothingOnSave)
{
    const QByteArray good = Frame3("TIT2", Text(0, "Kept"));
    // Synch-safe numbers keep the top bit of each byte clear, so 0x80 makes a size invalid. The
    // bytes 7F 7F are valid and mean 127 * 128 + 127 = 16383, far more than the file holds. With
    // such a tag size nothing is read; a bad frame only ends the list, and the title before it is
    // kept.
    const struct {
        const char* What;
        QByteArray File;
        bool SizeRead;
        const char* Title;
    } cases[] = {
        {"frame longer than the tag", ID3v2Tag(3, good + "TALB" + BE32(5000) + "xx\0\0"), true, "Kept"},
        {"size not synch-safe", QByteArray("ID3\x03\0\0\0\0\x80\0", 10) + good, false, ""},
        {"tag longer than the file", QByteArray("ID3\x03\0\0\0\0\x7F\x7F", 10) + good, false, ""},
        {"unknown version", ID3v2Tag(5, good), true, ""},
        {"lower-case frame id ends frames", ID3v2Tag(3, good + Frame3("tALB", Text(0, "no"))), true, "Kept"},
        {"2.4 frame size not synch-safe", ID3v2Tag(4, Frame4("TIT2", Text(0, "Four")) + "TALB\x80\0\0\x01\0\0"), true, "Four"},
        {"extended header longer than the tag", ID3v2Tag(3, BE32(900) + good, 0, 0x40), true, ""},
    };
    TTestFolder folder;
    for (const auto& c : cases) {
        const QByteArray name = folder.Write(QStringLiteral("b.mp3"), c.File + FillerBytes(64));
        // ReadTag expects success, so broken bytes are no failed read. The signature is enough for
        // Exists, even when the size is unusable.
        const auto tag = ReadTag(name);
        EXPECT_TRUE(tag->Exists) << c.What;
        // A size of 0 tells SaveTag that there are no old bytes it may replace. The new tag then
        // goes in front of the whole old file, damaged header included, which is what the endsWith
        // check below asks for.
        const uint32_t size = c.SizeRead ? uint32_t(c.File.size()) : 0;
        EXPECT_EQ(tag->Size, size) << c.What;
        EXPECT_EQ(tag->GetField(tfTitle), QByteArray(c.Title)) << c.What;
        // Saving a tag whose size could not be read keeps the old bytes behind the new tag.
        const QByteArray before = TTestFolder::Contents(name);
        ASSERT_TRUE(tag->SaveTag(name)) << c.What;
        EXPECT_TRUE(TTestFolder::Contents(name).endsWith(before.mid(int(size)))) << c.What;
    }
}

TEST(ID3v2, PicturesFromVersion22And23)
{
    const QByteArray jpeg("\xFF\xD8\xFF\xE0jpeg-bytes", 14);
    const QByteArray png("\x89PNG-bytes", 10);
    TTestFolder folder;
    // A 2.2 picture names its format in three letters where later versions have a MIME type. The
    // literal is split after \x03 because the C of Cover would otherwise be read as one more hex
    // digit.
    const QByteArray v22 = folder.Write(QStringLiteral("p22.mp3"),
        ID3v2Tag(2, Frame2("TT2", Text(0, "Old")) + Frame2("PIC", Text(0, QByteArray("JPG\x03" "Cover\0", 10) + jpeg))) + FillerBytes(50));
    const auto tag = ReadTag(v22);
    EXPECT_EQ(tag->GetField(tfTitle), QByteArray("Old"));
    ASSERT_EQ(tag->PictureCount(), 1);
    // The 2.2 PIC frame is listed under the later ID, so the picture methods deal with one kind of
    // frame. Frames and pictures are counted apart: this is frame 1 but picture 0.
    EXPECT_EQ(tag->FrameIndex("APIC"), 1);
    TTagPicture cover = tag->GetPicture(0);
    EXPECT_EQ(cover.Kind, pkJPEG);
    EXPECT_EQ(cover.PictureType, 3);
    EXPECT_EQ(cover.Description, QByteArray("Cover"));
    EXPECT_EQ(cover.Data, jpeg);

    TTagPicture back;
    back.Kind = pkPNG;
    back.PictureType = 4;
    // Descriptions go in and come out as code-page bytes, unlike the UTF-8 that SetField takes for
    // texts.
    back.Description = AnsiCodePage::FromUnicode(QStringLiteral("Обложка"));
    back.Data = png;
    // The result is the index of the new picture, which goes behind those already there. Moving it
    // to the front shifts the cover to index 1, and the saved file must keep this order.
    EXPECT_EQ(tag->AddPicture(back), 1);
    tag->MakePictureFirst(1);
    EXPECT_EQ(tag->GetPicture(0).Data, png);
    ASSERT_TRUE(tag->SaveTag(v22));

    const auto again = ReadTag(v22);
    ASSERT_EQ(again->PictureCount(), 2);
    EXPECT_EQ(again->GetPicture(0).Kind, pkPNG);
    EXPECT_EQ(again->GetPicture(0).Description, back.Description);
    EXPECT_EQ(again->GetPicture(1).Data, jpeg);
    cover.Data = "new";
    again->ReplacePicture(1, cover);
    EXPECT_EQ(again->GetPicture(1).Data, QByteArray("new"));
    // Deleting shifts the later pictures down by one, so an index held from before is no longer
    // valid.
    again->DeletePicture(0);
    EXPECT_EQ(again->PictureCount(), 1);
    again->DeleteAllPictures();
    EXPECT_EQ(again->PictureCount(), 0);
    EXPECT_EQ(again->FrameIndex("APIC"), -1);
}

TEST(ID3v2, PicturesStopAtAnUnknownPictureType)
{
    // In the first picture the empty description is a UTF-16 mark and two zero bytes, and the data
    // starts only after both. The GIF type is the one that is not known.
    const QByteArray body = Frame3("APIC", Text(1, QByteArray("image/png\0\x03\xFF\xFE\0\0", 15) + "png"))
        + Frame3("APIC", Text(0, QByteArray("image/gif\0\x03\0gif", 14))) + Frame3("APIC", Text(0, QByteArray("image/jpeg\0\x03\0j", 14)));
    TTestFolder folder;
    const auto tag = ReadTag(folder.Write(QStringLiteral("q.mp3"), ID3v2Tag(3, body)));
    // There are three frames but the count is two: the unknown picture is still counted, as
    // pkOther without data, and ends the count, so the JPEG behind it is not reached.
    ASSERT_EQ(tag->PictureCount(), 2);
    EXPECT_EQ(tag->GetPicture(0).Data, QByteArray("png"));
    EXPECT_EQ(tag->GetPicture(1).Kind, pkOther);
    EXPECT_EQ(tag->GetPicture(1).DataSize, 0u);
}

TEST(ID3v2, RemoveTagKeepsTheAudio)
{
    TTestFolder folder;
    const QByteArray audio = FillerBytes(2000);
    const QByteArray name = folder.Write(QStringLiteral("r.mp3"), ID3v2Tag(3, Frame3("TIT2", Text(0, "x")), 300) + audio);
    const auto tag = ReadTag(name);
    ASSERT_TRUE(tag->RemoveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), audio);
    // A second removal reports false and must not touch the file: with the tag gone, cutting again
    // would take audio.
    EXPECT_FALSE(tag->RemoveTag(name)); // nothing left to remove
    EXPECT_EQ(TTestFolder::Contents(name), audio);
}

// A read that draws no cover leaves the picture bytes unread and must see every other frame
// exactly as the whole read does, wherever the pictures stand and however the tag is stored.
TEST(ID3v2, ReadWithoutPictureDataSeesTheSameFrames)
{
    // The picture is far larger than the 16 KiB kept from the first read, so skipping it really
    // means moving on in the file. The long lyrics do the same for a frame that must be read.
    const QByteArray cover = QByteArray("\0image/jpeg\0\x03\0", 14) + QByteArray(100000, '\xFF');
    const QByteArray small = QByteArray("\0image/png\0\x04\0", 13) + "png-bytes";
    const QByteArray title3 = Frame3("TIT2", Text(0, "Title")), artist3 = Frame3("TPE1", Text(0, "Artist"));
    const QByteArray title4 = Frame4("TIT2", Text(3, "Заголовок")), album4 = Frame4("TALB", Text(3, "Альбом"));
    const QByteArray lyrics = Frame3("USLT", Text(0, QByteArray("eng\0", 4) + QByteArray(40000, 'l')));
    // Pictures counts the frames whose data is skipped, not those in the tag: it is 0 where the
    // tag is read whole or no frame can be reached. In the case with a frame header across the end
    // of the head, the tag header (10), title (16) and TXXX (16354) end at 16380. The artist's
    // ten-byte header thus starts four bytes before 16384.
    const struct {
        const char* What;
        QByteArray Tag;
        int Pictures;
    } cases[] = {
        {"2.3, cover between texts, long lyrics after it",
         ID3v2Tag(3, title3 + Frame3("APIC", cover) + lyrics + artist3 + Frame3("APIC", small), 2000), 2},
        // Frames written over those of the read before: version 2.3 flags do not stay on 2.4 frames.
        {"2.3, flagged frames", ID3v2Tag(3, Frame3("TIT2", Text(0, "Flagged"), 0x4000) + Frame3("TPE1", Text(0, "A"), 0x0040)), 0},
        {"2.4, flagged cover with data length", ID3v2Tag(4, title4 + Frame4("APIC", EncodeSyncSafe(uint32_t(cover.size())) + cover, 0x0001) + album4), 1},
        {"2.4 unsynchronised, with footer", ID3v2Tag(4, Frame4("APIC", cover) + title4, 0, 0x90) + "3DI" + QByteArray(7, '\0'), 1},
        {"2.2 picture", ID3v2Tag(2, Frame2("TT2", Text(0, "Old")) + Frame2("PIC", Text(0, QByteArray("JPG\x03\0", 5) + cover.mid(14)))), 1},
        {"2.3 extended header", ID3v2Tag(3, BE32(6) + QByteArray(6, '\0') + Frame3("APIC", cover) + artist3, 0, 0x40), 1},
        {"2.4 extended header of no synch-safe size", ID3v2Tag(4, QByteArray("\x80\0\0\x06\x01\0", 6) + Frame4("APIC", cover) + title4, 0, 0x40), 0},
        {"2.3 unsynchronised as a whole: read whole", ID3v2Tag(3, title3 + Frame3("APIC", small), 0, 0x80), 0},
        {"frame longer than the tag after the cover", ID3v2Tag(3, Frame3("APIC", cover) + title3 + "TALB" + BE32(900) + "x"), 1},
        {"no pictures", ID3v2Tag(3, title3 + artist3, 500), 0},
        // The first 16 KiB of a file are kept from its first read and looked at in place:
        // frames that start in them and end past them, and a frame header across their end.
        {"2.3, a frame header across the kept head's end",
         ID3v2Tag(3, title3 + Frame3("TXXX", Text(0, QByteArray("d\0", 2) + QByteArray(16341, 'x'))) + artist3
                         + Frame3("APIC", small)), 1},
        {"2.4, a long text across the kept head's end after the cover",
         ID3v2Tag(4, title4 + Frame4("APIC", QByteArray("\0image/png\0\x04\0", 13) + QByteArray(16000, 'p'))
                         + Frame4("TXXX", Text(3, QByteArray("d\0", 2) + QByteArray(30000, 'y'))) + album4, 100), 1},
    };
    TTestFolder folder;
    // One object reads every case from the open file, as a run's reads do: its frames are
    // written over those of the read before and take their data blocks, but never one that a
    // copy taken of them still holds.
    TTagID3v2 light;
    light.ReadsPictureData = false;
    // The first list shares its data with the tag's frames, the second holds separate copies of
    // the same bytes. If a later read wrote into a shared block, the two would differ.
    QList<QByteArray> taken, takenBytes;
    // A copy of the whole list, taken after every other read, stays as it was too.
    QList<TID3v2Frame> list;
    QList<QByteArray> listBytes;
    for (const auto& c : cases) {
        const QByteArray name = folder.Write(QStringLiteral("c.mp3"), c.Tag + FillerBytes(50));
        // A new object that reads everything is the measure for each case, free of anything left
        // from earlier reads.
        const auto whole = ReadTag(name);
        ASSERT_TRUE(light.ReadFromOpenFile(OpenRead(name))) << c.What;
        // Must run after the next read and before the lists are cleared, as that read is what
        // could have overwritten the copies. Clearing then lets go of the blocks, so they are free
        // for use again.
        for (int i = 0; i < taken.size(); ++i)
            EXPECT_EQ(taken[i], takenBytes[i]) << c.What << " taken frame " << i;
        taken.clear();
        takenBytes.clear();
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ(list.at(i).ID + list.at(i).Data, listBytes[i]) << c.What << " listed frame " << i;
        list.clear();
        listBytes.clear();
        // Taking only every second frame leaves some blocks shared and others free, so the next
        // read meets both kinds.
        for (int i = 0; i < light.FrameList.size(); i += 2) {
            taken.append(light.FrameList[i].Data);
            // Built from pointer and length to force a real copy; assigning the array would only
            // share the block under test.
            takenBytes.append(QByteArray(light.FrameList[i].Data.constData(), light.FrameList[i].Data.size()));
        }
        EXPECT_EQ(light.PictureDataSkipped, c.Pictures > 0) << c.What;
        EXPECT_EQ(light.Size, whole->Size) << c.What;
        ASSERT_EQ(light.FrameList.size(), whole->FrameList.size()) << c.What;
        int skipped = 0;
        for (int i = 0; i < whole->FrameList.size(); ++i) {
            const TID3v2Frame& frame = light.FrameList[i];
            EXPECT_EQ(frame.ID, whole->FrameList[i].ID) << c.What << " frame " << i;
            // A skipped picture stays in the list under its ID with empty data, so frame positions
            // agree with the whole read. A picture that is empty in the file as well is not
            // counted as skipped.
            if (frame.ID == "APIC" && frame.Data.isEmpty() && !whole->FrameList[i].Data.isEmpty()) {
                ++skipped;
                continue;
            }
            EXPECT_EQ(frame.Data, whole->FrameList[i].Data) << c.What << " frame " << i;
            EXPECT_EQ(frame.Flags, whole->FrameList[i].Flags) << c.What << " frame " << i;
        }
        EXPECT_EQ(skipped, c.Pictures) << c.What;
        for (TTagField field : {tfTitle, tfArtist, tfAlbum, tfComment})
            EXPECT_EQ(light.GetField(field), whole->GetField(field)) << c.What;
        // Whether there is a cover can be told without its bytes, so a caller can decide later to
        // read them.
        EXPECT_EQ(light.FrameIndex("APIC") >= 0, whole->FrameIndex("APIC") >= 0) << c.What;
        if ((&c - cases) % 2 == 0) {
            // In every second case the list itself stays shared during the next read, which must
            // then leave this copy as it is. Reading it through as_const matters: a plain loop
            // could detach it and end the sharing before that read.
            list = light.FrameList;
            for (const TID3v2Frame& frame : std::as_const(list)) // still sharing the tag's list
                listBytes.append(QByteArray(frame.ID.constData(), frame.ID.size()) + QByteArray(frame.Data.constData(), frame.Data.size()));
        }
    }
}

TEST(ID3v2, ATagReadWithoutPictureDataIsNeverSaved)
{
    TTestFolder folder;
    const QByteArray name = folder.Write(QStringLiteral("s.mp3"),
        ID3v2Tag(3, Frame3("TIT2", Text(0, "Title")) + Frame3("APIC", QByteArray("\0image/jpeg\0\x03\0cover-bytes", 25))) + FillerBytes(50));
    const QByteArray before = TTestFolder::Contents(name);
    TTagID3v2 tag;
    tag.ReadsPictureData = false;
    ASSERT_TRUE(tag.ReadFromFile(name));
    tag.SetField(tfTitle, "Changed");
    // Saving would write the skipped picture as an empty one and destroy the cover, so it is
    // refused even though the title has changed. The file must stay the same to the last byte.
    EXPECT_FALSE(tag.SaveTag(name));
    EXPECT_EQ(TTestFolder::Contents(name), before);
    // Asked for the pictures again, the same object reads them and saves them.
    tag.ReadsPictureData = true;
    // Setting the flag alone brings no data back; the file has to be read again. That read also
    // drops the unsaved title, which is why it is set once more below.
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_EQ(tag.GetPicture(0).Data, QByteArray("cover-bytes"));
    tag.SetField(tfTitle, "Changed");
    ASSERT_TRUE(tag.SaveTag(name));
    EXPECT_EQ(ReadTag(name)->GetPicture(0).Data, QByteArray("cover-bytes"));
}
