// Vorbis comments in FLAC, Ogg Vorbis and Ogg Speex files made by the encoders: read as
// mutagen reads them, rewritten with every other block, item and audio packet kept, and
// checked by flac, ogginfo and mutagen afterwards.
#include "FlacMetadata.h"
#include "ItemTagTools.h"
#include "OggHeaderPackets.h"
#include "OggPages.h"
#include "PlexorTestFiles.h"
#include "TagVorbis.h"

#include <QTemporaryDir>
#include <QtEndian>

namespace {

// The body is kept apart from the header values because a rewrite may renumber the audio pages,
// which changes their headers and checksums but must leave their bodies alone.
struct TPageInfo {
    uint32_t Serial = 0;
    uint32_t Sequence = 0;
    bool CrcValid = false;
    QByteArray Body;
};

// Every page of an Ogg file, with its checksum checked.
QList<TPageInfo> Pages(const QByteArray& File)
{
    QList<TPageInfo> pages;
    qsizetype at = 0;
    // Stops at the first bytes that are no page. The position then differs from the file size, as
    // it also does when the last page is cut short, and the check after the loop fails.
    while (at + OggHeaderSize <= File.size() && File.mid(at, 4) == "OggS") {
        // Byte 26 is the number of segments, and their lengths follow the fixed header, one byte
        // each. Segments of 255, 255 and 90 make a body of 600 bytes and a page of OggHeaderSize +
        // 3 + 600.
        const int segments = uint8_t(File[at + 26]);
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += uint8_t(File[at + OggHeaderSize + i]);
        const qsizetype size = OggHeaderSize + segments + body;
        QByteArray page = File.mid(at, size);
        TPageInfo info;
        info.Serial = qFromLittleEndian<uint32_t>(page.constData() + 14);
        info.Sequence = qFromLittleEndian<uint32_t>(page.constData() + 18);
        const uint32_t stored = qFromLittleEndian<uint32_t>(page.constData() + 22);
        // An Ogg checksum is computed with its own field set to zero, so the stored value has to
        // be read before the field is blanked in this copy.
        page.replace(22, 4, QByteArray(4, '\0'));
        info.CrcValid = OggCrc32(page) == stored;
        info.Body = page.mid(OggHeaderSize + segments);
        pages.append(info);
        at += size;
    }
    EXPECT_EQ(at, File.size()) << "bytes after the last page";
    return pages;
}

// The page bodies from the first audio page on (after the header pages).
QByteArray AudioBodies(const QList<TPageInfo>& Pages, int HeaderPages)
{
    QByteArray out;
    for (qsizetype i = HeaderPages; i < Pages.size(); ++i)
        out += Pages[i].Body;
    return out;
}

// Needs a file with a single stream: page numbers are expected to run from 0 without a gap over
// the whole file. A warning from ogginfo fails the check even when its exit code is 0.
void ExpectValidPages(const QString& Path)
{
    const QList<TPageInfo> pages = Pages(TTestFolder::Contents(PackFileName(Path)));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].CrcValid) << "page " << i;
        EXPECT_EQ(pages[i].Sequence, uint32_t(i)) << "page " << i;
    }
    const TToolRun check = RunTool(QStringLiteral("ogginfo"), {Path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_FALSE(check.Output.contains("WARNING")) << check.Output.toStdString();
}

// With -t flac decodes the whole file without writing anything, so a wrong last-block flag or
// damaged audio shows up here.
void ExpectFlacDecodes(const QString& Path)
{
    const TToolRun check = RunTool(QStringLiteral("flac"), {"-t", "-s", Path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

// Builds the list in the form MutagenItems gives: an array of [key, value] pairs. Unlike an
// object, it keeps the order and allows a key to appear twice, as ARTIST does in the FLAC fixture.
QJsonArray Items(std::initializer_list<std::pair<const char*, QString>> List)
{
    QJsonArray out;
    for (const auto& [key, value] : List)
        out.append(QJsonArray{QString::fromUtf8(key), value});
    return out;
}

// The start of the audio is looked up anew at each call, because a longer or shorter comment can
// move it. What is compared is the bytes from there to the end of the file.
QByteArray AfterMetadata(const QString& Path)
{
    const QByteArray name = PackFileName(Path);
    const TFileHandle file(Path, TFileHandle::fmRead);
    return TTestFolder::Contents(name).mid(ReadFlacMetadata(file, 0).AudioStart);
}

// Tests change a copy in a temporary folder, so the fixtures stay as the encoders made them.
class VorbisTest : public ::testing::Test {
protected:
    QString Copy(const char* Name) { return CopyFixture(QString::fromLatin1(Name), FDir.path()); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(VorbisTest, FlacCommentReadsAsMutagenReadsItAndKeepsEveryOtherBlock)
{
    const QString path = Copy("tagged.flac");
    const QByteArray name = PackFileName(path);
    const QJsonObject before = MutagenItems(path);
    const QByteArray audio = AfterMetadata(path);

    TTagVorbis tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_TRUE(tag.Exists);
    EXPECT_EQ(tag.Container, vcFLAC);
    EXPECT_EQ(QString::fromUtf8(tag.Vendor), before.value("vendor").toString());
    EXPECT_EQ(tag.FlacPictureCount, 1);
    const QJsonArray items = before.value("items").toArray();
    // Has to stop the test when it fails, since the loop below indexes both lists by the same
    // number. The loop also pins down the order of the items and the spelling of their keys.
    ASSERT_EQ(tag.Items.Count(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(QString::fromUtf8(tag.Items.List()[i].Key), items[i].toArray()[0].toString());
        EXPECT_EQ(QString::fromUtf8(tag.Items.List()[i].Value), items[i].toArray()[1].toString());
    }
    EXPECT_EQ(tag.GetField(tfTitle), "Заголовок");
    EXPECT_EQ(tag.GetField(tfArtist), "First");
    EXPECT_EQ(tag.GetField(tfPublisher), "Label");
    EXPECT_TRUE(tag.GetItem("cuesheet").startsWith("FILE \"a.flac\" WAVE"));

    // The first of two ARTIST items changes, the second stays; a new item goes last.
    tag.SetField(tfArtist, "Changed");
    // An empty value removes the item. The composer set next has no item yet and is stored under
    // the key AUTHOR, as the expected list below shows.
    tag.SetField(tfGenre, "");
    tag.SetField(tfComposer, "Композитор");
    ASSERT_TRUE(tag.SaveTag(name));

    const QJsonObject after = MutagenItems(path);
    EXPECT_EQ(after.value("blocks"), before.value("blocks"));
    EXPECT_EQ(after.value("pictures").toInt(), 1);
    EXPECT_EQ(after.value("vendor"), before.value("vendor"));
    QJsonArray expected;
    // The expected list is made from the items read before the save: GENRE is left out, ARTIST
    // changes only where its value was "First", and the rest keep their places.
    for (const QJsonValue& item : items) {
        QJsonArray pair = item.toArray();
        if (pair[0] == "GENRE")
            continue;
        if (pair[0] == "ARTIST" && pair[1] == "First")
            pair[1] = "Changed";
        expected.append(pair);
    }
    expected.append(QJsonArray{"AUTHOR", "Композитор"});
    EXPECT_EQ(after.value("items").toArray(), expected);
    EXPECT_EQ(AfterMetadata(path), audio);
    ExpectFlacDecodes(path);
}

TEST_F(VorbisTest, FlacCommentBlockKeepsItsLastFlagOrIsAddedAfterStreamInfo)
{
    // Blocks lists the block types after the save: 0 is STREAMINFO, 4 the Vorbis comment. In both
    // cases the comment ends up last and must carry the last-block flag, or a decoder would take
    // the audio for one more block.
    const struct {
        const char* Fixture;
        QJsonArray Blocks;
    } cases[] = {
        {"lastcomment.flac", {0, 4}},
        {"nocomment.flac", {0, 4}},   // STREAMINFO passes its last-block flag on
    };
    for (const auto& c : cases) {
        const QString path = Copy(c.Fixture);
        const QByteArray name = PackFileName(path);
        const QByteArray audio = AfterMetadata(path);
        TTagVorbis tag;
        ASSERT_TRUE(tag.ReadFromFile(name)) << c.Fixture;
        tag.SetField(tfTitle, "Новое");
        ASSERT_TRUE(tag.SaveTag(name)) << c.Fixture;
        const QJsonObject after = MutagenItems(path);
        EXPECT_EQ(after.value("blocks").toArray(), c.Blocks) << c.Fixture;
        EXPECT_EQ(after.value("items").toArray(), Items({{"TITLE", "Новое"}})) << c.Fixture;
        EXPECT_EQ(AfterMetadata(path), audio) << c.Fixture;
        ExpectFlacDecodes(path);
    }
}

TEST_F(VorbisTest, OggCommentSharingItsPageWithTheSetupHeader)
{
    const QString path = Copy("tagged.ogg");
    const QByteArray name = PackFileName(path);
    const QByteArray original = TTestFolder::Contents(name);
    {
        // The braces end the life of this read handle before the tag is saved to the same file.
        const TFileHandle file(path, TFileHandle::fmRead);
        const TOggHeaderPackets headers = ReadOggHeaderPackets(file, 0);
        ASSERT_TRUE(headers.Found);
        // The count leaves out the identification header's own page. With that page the headers
        // take two pages, hence the 2 passed to AudioBodies below.
        EXPECT_EQ(headers.PageCount, 1);        // comment and setup header on the second page
        EXPECT_EQ(headers.Packets.size(), 2);
    }
    const QList<TPageInfo> before = Pages(original);

    TTagVorbis tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_EQ(tag.Container, vcOggVorbis);
    EXPECT_EQ(tag.GetField(tfTitle), "Ogg title");
    EXPECT_EQ(tag.GetField(tfTrack), "7");
    EXPECT_EQ(tag.GetItem("CUESHEET"), "REM one");
    tag.SetField(tfTitle, "Другое название");
    ASSERT_TRUE(tag.SaveTag(name));

    const QList<TPageInfo> after = Pages(TTestFolder::Contents(name));
    // The longer title still fits in the same page, so no page is added.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(AudioBodies(after, 2), AudioBodies(before, 2));
    {
        const TFileHandle file(path, TFileHandle::fmRead);
        const TOggHeaderPackets headers = ReadOggHeaderPackets(file, 0);
        EXPECT_EQ(headers.PageCount, 1);        // the setup header follows in the same page
    }
    ExpectValidPages(path);
    const QJsonObject read = MutagenItems(path);
    // The item keeps its place and its lower-case key; only the value is new.
    EXPECT_EQ(read.value("items").toArray()[2], QJsonArray({"title", "Другое название"}));
    EXPECT_EQ(read.value("length").toDouble(), 2.0);
}

TEST_F(VorbisTest, OggCommentGrowingOverPagesRenumbersTheAudioPages)
{
    const QString path = Copy("plain.ogg");
    const QByteArray name = PackFileName(path);
    const QByteArray original = TTestFolder::Contents(name);
    const QList<TPageInfo> before = Pages(original);

    TTagVorbis tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    // A page body holds at most 255 * 255 = 65025 bytes, so these 180000 bytes cannot fit in fewer
    // than three pages.
    const QByteArray lyrics = QByteArray("la ").repeated(60000);   // needs three more pages
    tag.SetField(tfLyrics, lyrics);
    ASSERT_TRUE(tag.SaveTag(name));
    const QList<TPageInfo> grown = Pages(TTestFolder::Contents(name));
    EXPECT_GT(grown.size(), before.size());
    // Pages gained by the save can only be header pages, so they are added to the two there were
    // before. If the file grew by two pages, the audio would start after page four.
    const int headerPages = int(grown.size() - before.size()) + 2;
    EXPECT_EQ(AudioBodies(grown, headerPages), AudioBodies(before, 2));
    ExpectValidPages(path);
    EXPECT_EQ(MutagenItems(path).value("items").toArray(),
              Items({{"TITLE", "Only title"}, {"LYRICS", QString::fromLatin1(lyrics)}}));

    // Shrinking it back lays the pages out as the encoder did.
    TTagVorbis again;
    // Reading with a new object shows that a comment spread over several pages is put together
    // again from the file.
    ASSERT_TRUE(again.ReadFromFile(name));
    EXPECT_EQ(again.GetField(tfLyrics), lyrics);
    again.SetField(tfLyrics, "");
    ASSERT_TRUE(again.SaveTag(name));
    // Comparing the whole file also proves that the page numbers and checksums of the audio pages
    // went back to their first values.
    EXPECT_EQ(TTestFolder::Contents(name), original);
}

TEST_F(VorbisTest, SpeexCommentAndRemovalKeepTheVendor)
{
    const QString path = Copy("tagged.spx");
    const QByteArray name = PackFileName(path);
    const QJsonObject before = MutagenItems(path);
    TTagVorbis tag;
    ASSERT_TRUE(tag.ReadFromFile(name));
    EXPECT_EQ(tag.Container, vcOggSpeex);
    EXPECT_EQ(tag.GetField(tfTitle), "Speex title");   // keys compare without letter case
    tag.SetField(tfTitle, "Новый");
    ASSERT_TRUE(tag.SaveTag(name));
    ExpectValidPages(path);
    QJsonObject after = MutagenItems(path);
    EXPECT_EQ(after.value("items").toArray(),
              Items({{"title", "Новый"}, {"author", "Speex artist"}, {"CUSTOMKEY", "kept"}}));

    for (const char* fixture : {"tagged.spx", "tagged.ogg", "tagged.flac"}) {
        const QString file = Copy(fixture);
        TTagVorbis removed;
        ASSERT_TRUE(removed.ReadFromFile(PackFileName(file)));
        // Taken before the removal, to be compared after it. RemoveTag empties the list of items
        // but leaves the comment itself in place, since the vendor text is stored there.
        const QJsonValue vendor = MutagenItems(file).value("vendor");
        ASSERT_TRUE(removed.RemoveTag(PackFileName(file))) << fixture;
        after = MutagenItems(file);
        EXPECT_EQ(after.value("vendor"), vendor) << fixture;
        EXPECT_EQ(after.value("items").toArray(), QJsonArray()) << fixture;
    }
}

TEST_F(VorbisTest, DamagedStreamsFailToReadAndAreNotWritten)
{
    TTestFolder folder;
    const QByteArray ogg = TTestFolder::Contents(PackFileName(ItemFixture("tagged.ogg")));
    const QByteArray flac = TTestFolder::Contents(PackFileName(ItemFixture("tagged.flac")));
    const TFileHandle file(ItemFixture("tagged.ogg"), TFileHandle::fmRead);
    // Found in the intact file, so that the cut below falls 100 bytes past the start of the
    // comment.
    const int64_t commentStart = ReadOggHeaderPackets(file, 0).CommentStart;
    // An identification header sharing its page with the start of the comment packet.
    const QByteArray ident = "\x01vorbis" + QByteArray(23, '\0');
    // The smallest comment packet: 7 bytes of type and name, a vendor length of 0, an item count
    // of 0 and the closing 1, which is 7 + 4 + 4 + 1 = 16 bytes.
    const QByteArray comment = QByteArray("\x03vorbis\0\0\0\0\0\0\0\0\x01", 16);
    // The first page, flagged 2 as the start of the stream, holds the 30-byte identification
    // header and 4 bytes of the comment. The other 12 are on a second page, flagged 1 as a
    // continuation.
    const QByteArray shared = BuildOggPage(2, 0, 7, 0, OggLacing(ident.size()) + char(4), ident + comment.left(4))
        + BuildOggPage(1, 0, 7, 1, OggLacing(comment.size() - 4), comment.mid(4));
    // Reads is what ReadFromFile must return. The cut FLAC file is still recognised, so it reads
    // but has no tag. In the codec case the name begins at byte 29, after the page header, one
    // segment length and the packet type; a name of equal length keeps all other offsets.
    const struct {
        const char* What;
        QByteArray Bytes;
        bool Reads;
    } cases[] = {
        {"Ogg comment begun on the first page", shared, false},
        {"Ogg cut inside the comment page", ogg.left(commentStart + 100), false},
        {"Ogg of another codec", QByteArray(ogg).replace(29, 6, "theora"), false},
        {"neither FLAC nor Ogg", FillerBytes(4000), false},
        {"FLAC comment block longer than the file", flac.left(flac.indexOf("reference") + 20), true},
    };
    // All cases go under one .ogg name. The FLAC case still has to read, so the container is told
    // by the content and not by the extension.
    for (const auto& c : cases) {
        const QByteArray name = folder.Write("damaged.ogg", c.Bytes);
        TTagVorbis tag;
        EXPECT_EQ(tag.ReadFromFile(name), c.Reads) << c.What;
        EXPECT_FALSE(tag.Exists) << c.What;
        // Gives the save something to write even though the read found no tag. It must refuse all
        // the same and leave each byte as it was, also for the FLAC file that did read.
        tag.SetField(tfTitle, "T");
        EXPECT_FALSE(tag.SaveTag(name)) << c.What;
        EXPECT_EQ(TTestFolder::Contents(name), c.Bytes) << c.What;
    }
}
