// The loaded plug-in library reads and writes APE tags and Vorbis comments as the host uses
// it: FLAC, Ogg Vorbis, Ogg Speex and APE-tagged MP3 fixtures read into records with their
// technical values and cue sheets, changed records written back, then read by mutagen and
// ffprobe and checked by flac and ogginfo.
#include "ItemTagTools.h"
#include "PlexorTestHost.h"

#include <QTemporaryDir>
#include <dlfcn.h>

namespace {

// Offsets let the host's Text and SetText pick a record's text field by a plain value.
constexpr size_t Title = offsetof(TKXExportData, rwTitle);
constexpr size_t Artist = offsetof(TKXExportData, rwArtist);
constexpr size_t Album = offsetof(TKXExportData, rwAlbum);
constexpr size_t Track = offsetof(TKXExportData, rwTrackNo);
constexpr size_t Publisher = offsetof(TKXExportData, rwPublisher);
constexpr size_t Cue = offsetof(TKXExportData, rwCUESheet);
constexpr size_t Encoder = offsetof(TKXExportData, rwEncoder);

// ffprobe's tags of the file (container and first stream), keys in lower case.
QMap<QString, QString> FfprobeTags(const QString& Path)
{
    const TToolRun run = RunTool(QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "json", Path});
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(run.Output).object();
    QMap<QString, QString> tags;
    QJsonObject all = out.value("format").toObject().value("tags").toObject();
    // With no stream in the output, at(0) gives an undefined value and this becomes an empty
    // object, so the container's tags stand alone.
    const QJsonObject stream = out.value("streams").toArray().at(0).toObject().value("tags").toObject();
    // Stream tags go in second and replace a container tag of the same spelling. Keys that differ
    // only in case meet in the loop below, where the later one wins.
    for (auto it = stream.begin(); it != stream.end(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = all.begin(); it != all.end(); ++it)
        tags.insert(it.key().toLower(), it.value().toString());
    return tags;
}

// Every test gets a new fixture object, and with it a new host, a new folder and a new call of the
// library's init function.
class ItemTagLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString library = QStringLiteral(KORVEX_BUILD_DIR "/plugins/gen_plexor.so");
        // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here with
        // a message and not in the middle of a test. RTLD_LOCAL keeps its symbols from serving
        // libraries loaded later.
        void* handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        // A fatal failure in SetUp keeps the test body from running, so the tests need no checks
        // of their own for a library that did not load.
        ASSERT_NE(handle, nullptr) << dlerror();
        auto init = reinterpret_cast<TKXPlugInInitFunction>(dlsym(handle, KXPlugInInitFunctionName));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init(Host.Handler(), &TPlexorTestHost::CallBack), 3u);
        // Checked after init, because the tests call the library through these two pointers.
        ASSERT_TRUE(Host.ReadTag && Host.WriteTag);
    }

    TKXExportData* Read(const QString& Path)
    {
        // A new record for each read, so that a second read of a file cannot pass on values left
        // by the first.
        TKXExportData* record = Host.NewRecord(Path);
        EXPECT_EQ(Host.ReadTag(record), prDone) << Path.toStdString();
        return record;
    }

    // Tests that write work on a copy; the folder is deleted together with the fixture object.
    QString Copy(const char* Name) { return CopyFixture(QString::fromLatin1(Name), FDir.path()); }

    TPlexorTestHost Host;
    QTemporaryDir FDir;
};

} // namespace

TEST_F(ItemTagLibraryTest, ReadsFieldsTechnicalValuesAndCueSheets)
{
    const struct {
        const char* Fixture;
        // Title, Artist and Cue hide the offsets of the same names only inside this struct. In the
        // loop, Title is the offset and c.Title the expected text.
        const char* Title;
        const char* Artist;
        const char* Cue;         // start of rwCUESheet
        const char* Codec;
        int SampleRate;
        bool Picture;
    } cases[] = {
        {"tagged.flac", "Заголовок", "First", "FILE \"a.flac\"", "FLAC, 16 bit, 2 ch", 44100, true},
        {"lastcomment.flac", "Last block", "", "", "FLAC, 16 bit, 2 ch", 44100, false},
        {"tagged.ogg", "Ogg title", "Ogg artist", "REM one", "OGG, 16 bit, 2 ch", 44100, false},
        {"tagged.spx", "Speex title", "", "", "OGG, 16 bit, 1 ch", 16000, false},
        {"ape.mp3", "Титул", "APE artist", "REM ape", "MPEG, 16 bit, 2 ch", 44100, false},
        {"tagged.wv", "WV title", "WV artist", "REM wv", "WAVPack, 16 bit, 2 ch", 44100, false},
        {"tagged.ape", "Monkey title", "Monkey artist", "", "Monkey, 16 bit, 2 ch", 44100, false},
    };
    for (const auto& c : cases) {
        // Each file alone in its folder, so that no picture file lies beside it.
        QTemporaryDir folder;
        const QString path = CopyFixture(QString::fromLatin1(c.Fixture), folder.path());
        TKXExportData* record = Read(path);
        EXPECT_EQ(Host.Text(*record, Title), QString::fromUtf8(c.Title)) << c.Fixture;
        EXPECT_EQ(Host.Text(*record, Artist), c.Artist[0] ? QString::fromUtf8(c.Artist) : QStringLiteral("")) << c.Fixture;
        // A tag without a cue sheet still replaces the record's by an empty text.
        EXPECT_TRUE(Host.Text(*record, Cue).startsWith(QString::fromUtf8(c.Cue))) << c.Fixture;
        // Every text starts with an empty one, so the check above proves nothing for a file
        // without a cue sheet such as tagged.ape. This one demands that the text is empty exactly
        // when none is expected.
        EXPECT_EQ(Host.Text(*record, Cue).isEmpty(), c.Cue[0] == 0) << c.Fixture;
        // After a read rwEncoder holds the format, bit depth and channel count, not an encoder
        // name from the tag.
        EXPECT_EQ(Host.Text(*record, Encoder), QString::fromLatin1(c.Codec)) << c.Fixture;
        // Two seconds has an exact binary value, so no tolerance is needed, but the reader must
        // get the length exactly.
        EXPECT_EQ(double(record->rwTime), 2.0) << c.Fixture;
        EXPECT_EQ(int(record->rwSampleRate), c.SampleRate) << c.Fixture;
        // The rate depends on how the encoder packed the audio, so only a positive value is asked
        // for.
        EXPECT_GT(int(record->rwBitRate), 0) << c.Fixture;
        // Bit 8 of rwState tells that a picture was found. The comparison with 0 makes it a bool;
        // the bare 8 would not equal true.
        EXPECT_EQ((record->rwState & 8) != 0, c.Picture) << c.Fixture;
    }
}

TEST_F(ItemTagLibraryTest, WavPackApeTagWrittenKeepsTheAudio)
{
    const QString path = Copy("tagged.wv");
    TKXExportData* record = Read(path);
    Host.SetText(*record, Title, QStringLiteral("Новое"));
    Host.SetText(*record, Album, QStringLiteral("Альбом"));
    ASSERT_EQ(Host.WriteTag(record), prDone);
    const QJsonArray items = MutagenItems(path).value("items").toArray();
    // The key and value are matched as one pair, so the spelling of the key counts: "Title" here,
    // but "ALBUM" in capitals below.
    EXPECT_TRUE(items.contains(QJsonArray({"Title", "Новое"})));
    EXPECT_TRUE(items.contains(QJsonArray({"ALBUM", "Альбом"})));
    // The test never sets the cue sheet, so it must come through the read and the write unchanged.
    EXPECT_TRUE(items.contains(QJsonArray({"Cuesheet", "REM wv"})));
    EXPECT_EQ(FfprobeTags(path).value("title"), QStringLiteral("Новое"));
    // -v makes wvunpack decode and verify the audio without writing a file, so the exit code shows
    // whether the stream survived the tag write.
    const TToolRun check = RunTool(QStringLiteral("wvunpack"), {"-vq", path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
}

TEST_F(ItemTagLibraryTest, WrittenRecordsReadBackInMutagenAndFfprobe)
{
    for (const char* fixture : {"tagged.flac", "tagged.ogg", "tagged.spx"}) {
        const QString path = Copy(fixture);
        TKXExportData* record = Read(path);
        Host.SetText(*record, Title, QStringLiteral("Новое название"));
        // An empty text asks for removal: the album key must then be gone from the file, not
        // present with an empty value.
        Host.SetText(*record, Album, QString());
        Host.SetText(*record, Track, QStringLiteral("12"));
        Host.SetText(*record, Publisher, QStringLiteral("Издатель"));
        ASSERT_EQ(Host.WriteTag(record), prDone) << fixture;

        const QMap<QString, QString> probed = FfprobeTags(path);
        EXPECT_EQ(probed.value("title"), QStringLiteral("Новое название")) << fixture;
        EXPECT_EQ(probed.value("track"), QStringLiteral("12")) << fixture;
        EXPECT_FALSE(probed.contains("album")) << fixture;
        QMap<QString, QString> items;
        // Keys are put in upper case because Vorbis comment names do not depend on case. Of a
        // repeated key only the last value stays in the map, so this suits keys that occur once.
        for (const QJsonValue& item : MutagenItems(path).value("items").toArray())
            items.insert(item.toArray()[0].toString().toUpper(), item.toArray()[1].toString());
        EXPECT_EQ(items.value("TITLE"), QStringLiteral("Новое название")) << fixture;
        // The record's publisher is stored under the Vorbis name ORGANIZATION.
        EXPECT_EQ(items.value("ORGANIZATION"), QStringLiteral("Издатель")) << fixture;
        // The test sets nothing for this key, so its value shows that the write keeps items it was
        // not asked to change.
        EXPECT_EQ(items.value("CUSTOMKEY"), QStringLiteral("kept")) << fixture;
        // Each container gets its own checker: flac -t decodes the whole stream, while ogginfo
        // looks over the Ogg pages, which a changed comment header can force to be laid out anew.
        const TToolRun check = QString::fromLatin1(fixture).endsWith(".flac")
            ? RunTool(QStringLiteral("flac"), {"-t", "-s", path})
            : RunTool(QStringLiteral("ogginfo"), {path});
        EXPECT_EQ(check.ExitCode, 0) << fixture << check.Output.toStdString();
        TKXExportData* again = Read(path);
        // The length must still be found after the rewrite, so the stream data it is worked out
        // from has to be intact.
        EXPECT_EQ(double(again->rwTime), 2.0) << fixture;
    }
}
