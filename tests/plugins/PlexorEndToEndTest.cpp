// The built plug-in library as the host uses it: loaded from the build tree, bound through its
// one export, made to read a folder of MP3 files into catalogue items and to write changed
// items back; mutagen then reads what was written.
#include "PlexorTestHost.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The fields of a catalogue item that this test follows.
struct TTestItem {
    QString Path, Title, Artist, Album, Year, Track, Genre, Comment, Encoder, ChannelMode;
    double Time = 0;
    int BitRate = 0;
    int SampleRate = 0;
};

// One row ties an item member to its byte offset in the record and to the frame name in the JSON,
// so filling, reading back and both comparisons loop over the same table. A new text field needs a
// row here and its frame in the script.
struct TItemField {
    QString TTestItem::*Member;
    size_t Offset;
    const char* Frame; // as the oracle names it
};

// Encoder and ChannelMode have no row: ReadItem copies them from the record, but WriteItem never
// sends them.
const TItemField ItemFields[] = {
    {&TTestItem::Title, offsetof(TKXExportData, rwTitle), "TIT2"},
    {&TTestItem::Artist, offsetof(TKXExportData, rwArtist), "TPE1"},
    {&TTestItem::Album, offsetof(TKXExportData, rwAlbum), "TALB"},
    {&TTestItem::Year, offsetof(TKXExportData, rwDate), "TDRC"},
    {&TTestItem::Track, offsetof(TKXExportData, rwTrackNo), "TRCK"},
    {&TTestItem::Genre, offsetof(TKXExportData, rwGenre), "TCON"},
    {&TTestItem::Comment, offsetof(TKXExportData, rwComment), "COMM"},
};

// Prints {file: {frame: text}} for the files named, with mutagen's view of their ID3 tags
// (an ID3v1 tag alone included).
const char MutagenScript[] = R"(
import json, sys
import mutagen.id3
out = {}
for path in sys.argv[1:]:
    try:
        tags = mutagen.id3.ID3(path)
    except mutagen.id3.ID3NoHeaderError:
        out[path] = {}
        continue
    values = {}
    for frame in ("TIT2", "TPE1", "TALB", "TDRC", "TRCK"):
        if frame in tags:
            values[frame] = str(tags[frame])
    if "TCON" in tags:
        values["TCON"] = tags["TCON"].genres[0]
    comments = tags.getall("COMM")
    if comments:
        values["COMM"] = str(comments[0])
    out[path] = values
print(json.dumps(out, ensure_ascii=False))
)";

// The result is keyed by the paths exactly as passed, so callers look a file up with the same
// string. A frame the tag lacks has no key, and toString() on it gives an empty string, which
// compares equal to an empty item field.
QJsonObject MutagenTags(const QStringList& Paths)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), MutagenScript} + Paths);
    // Waits up to one minute. A failure is recorded but does not stop the caller, which then gets
    // an empty object.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

class PlexorEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString library = QStringLiteral(KORVEX_BUILD_DIR "/plugins/gen_plexor.so");
        // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the load
        // and not a later call.
        FLibrary = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(FLibrary, nullptr) << dlerror();
        auto init = reinterpret_cast<TKXPlugInInitFunction>(dlsym(FLibrary, KXPlugInInitFunctionName));
        ASSERT_NE(init, nullptr);
        // Init sends its registrations through CallBack while it runs, so ReadTag and WriteTag are
        // null before this call and are checked after it.
        ASSERT_EQ(init(Host.Handler(), &TPlexorTestHost::CallBack), 3u);
        ASSERT_TRUE(Host.ReadTag && Host.WriteTag);
        const QDir fixtures(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end"));
        for (const QString& name : fixtures.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name)) {
            ASSERT_TRUE(QFile::copy(fixtures.filePath(name), Folder.filePath(name)));
            // QFile::copy carries the source's permissions over, so copies of read-only fixtures
            // could not be written without this.
            QFile::setPermissions(Folder.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
            Paths << Folder.filePath(name);
        }
        // Guards against a missing or changed fixture folder, where the loops over Paths would
        // pass without testing anything.
        ASSERT_EQ(Paths.size(), 4);
    }

    // The library stays loaded, as the host keeps a loaded plug-in until it ends.
    void TearDown() override {}

    // The host's read: a record from the item, the plug-in's read, the record back into it.
    int32_t ReadItem(TTestItem& Item)
    {
        // The record starts with the item's present texts, so whatever the plug-in leaves alone
        // comes back unchanged. The copying below also runs after a failed read, which the test of
        // unreadable files relies on.
        TKXExportData* record = ItemRecord(Item);
        const int32_t result = Host.ReadTag(record);
        for (const TItemField& field : ItemFields)
            Item.*field.Member = Host.Text(*record, field.Offset);
        Item.Encoder = Host.Text(*record, offsetof(TKXExportData, rwEncoder));
        Item.ChannelMode = Host.Text(*record, offsetof(TKXExportData, rwFileChanelMode));
        Item.Time = record->rwTime;
        Item.BitRate = record->rwBitRate;
        Item.SampleRate = record->rwSampleRate;
        return result;
    }

    int32_t WriteItem(const TTestItem& Item) { return Host.WriteTag(ItemRecord(Item)); }

    // Texts are keyed by field offset. String fields outside the table, except the path, become
    // empty strings and not null pointers.
    TKXExportData* ItemRecord(const TTestItem& Item)
    {
        QMap<size_t, QString> texts;
        for (const TItemField& field : ItemFields)
            texts[field.Offset] = Item.*field.Member;
        return Host.NewRecord(Item.Path, texts);
    }

    // With both tests in one process the library is already loaded for the second, so SetUp must
    // call init again to bind it to the new Host.
    void* FLibrary = nullptr;
    TPlexorTestHost Host;
    QTemporaryDir Folder;
    QStringList Paths;
};

TEST_F(PlexorEndToEndTest, ReadsAFolderAndWritesChangedItemsBack)
{
    // Taken before any write, as the independent reference for the first reads.
    const QJsonObject before = MutagenTags(Paths);
    std::vector<TTestItem> items;
    for (const QString& path : Paths) {
        TTestItem item;
        item.Path = path;
        ASSERT_EQ(ReadItem(item), prDone) << path.toStdString();
        const QJsonObject tags = before.value(path).toObject();
        for (const TItemField& field : ItemFields)
            EXPECT_EQ(item.*field.Member, tags.value(QLatin1String(field.Frame)).toString())
                << path.toStdString() << " " << field.Frame;
        EXPECT_EQ(item.Time, 1.0) << path.toStdString();
        EXPECT_EQ(item.BitRate, 32) << path.toStdString();
        EXPECT_EQ(item.SampleRate, 22050) << path.toStdString();
        EXPECT_EQ(item.ChannelMode, "Mono") << path.toStdString();
        // Only the two ends are fixed, since an encoder name in brackets may stand between them,
        // as in "MPEG (name), 16 bit, 1 ch".
        EXPECT_TRUE(item.Encoder.startsWith(QStringLiteral("MPEG")) && item.Encoder.endsWith(", 16 bit, 1 ch"))
            << item.Encoder.toStdString();
        items.push_back(item);
    }

    for (TTestItem& item : items) {
        // The base name makes each title different, so a value written to the wrong file shows up.
        item.Title = QStringLiteral("Новое название ") + QFileInfo(item.Path).baseName();
        item.Artist = QStringLiteral("Исполнитель");
        item.Album = QStringLiteral("Сборник");
        item.Year = QStringLiteral("2024");
        item.Track = QStringLiteral("7");
        item.Genre = QStringLiteral("Jazz");
        item.Comment = QString(); // clears the comment
        ASSERT_EQ(WriteItem(item), prDone) << item.Path.toStdString();
    }

    const QJsonObject after = MutagenTags(Paths);
    for (const TTestItem& written : items) {
        const QJsonObject tags = after.value(written.Path).toObject();
        for (const TItemField& field : ItemFields)
            EXPECT_EQ(tags.value(QLatin1String(field.Frame)).toString(), written.*field.Member)
                << written.Path.toStdString() << " " << field.Frame;
        TTestItem again;
        again.Path = written.Path;
        ASSERT_EQ(ReadItem(again), prDone);
        EXPECT_EQ(again.Title, written.Title);
        EXPECT_EQ(again.Time, 1.0);
    }
}

TEST_F(PlexorEndToEndTest, FilesThatAreNotAudioFailThroughTheLibrary)
{
    // A deleted copy, a file of zero bytes, 4400 bytes of text (200 times 22) and a name that was
    // never created are the four cases below.
    QFile::remove(Paths[0]);
    QFile empty(Folder.filePath(QStringLiteral("empty.mp3")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile text(Folder.filePath(QStringLiteral("notes.mp3")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("plain text, no frames\n").repeated(200));
    text.close();
    for (const QString& path : {Paths[0], empty.fileName(), text.fileName(), Folder.filePath(QStringLiteral("a.xyz"))}) {
        TTestItem item;
        item.Path = path;
        item.Title = QStringLiteral("Kept");
        EXPECT_EQ(ReadItem(item), prFailed) << path.toStdString();
        EXPECT_EQ(item.Title, "Kept");
        EXPECT_EQ(WriteItem(item), prFailed) << path.toStdString();
    }
    // The failed writes must neither create the missing file nor add a tag to the empty one.
    EXPECT_FALSE(QFile::exists(Paths[0]));
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
}

} // namespace
