// WMA and M4A files through the built plug-in library, as the host drives it: the read brings
// the tags and technical data into the record, a WMA write changes the file as mutagen then
// reads it, and an M4A write is refused as not supported with the file untouched.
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

// Byte offsets serve as names of the record's text fields: the host helper takes them both to fill
// a new record and to read a text back.
constexpr size_t Title = offsetof(TKXExportData, rwTitle);
constexpr size_t Artist = offsetof(TKXExportData, rwArtist);
constexpr size_t Track = offsetof(TKXExportData, rwTrackNo);
constexpr size_t Genre = offsetof(TKXExportData, rwGenre);
constexpr size_t Encoder = offsetof(TKXExportData, rwEncoder);

// Each test gets its own host and temporary folder, and SetUp connects the host to the library
// before the test body runs. A failed assertion in SetUp keeps the body from running, so the tests
// can call ReadTag and WriteTag without checking them.
class PlexorAsfMp4EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves all functions at once, so a missing symbol fails here with the text of
        // dlerror and not in the middle of a test.
        void* library = dlopen(KORVEX_BUILD_DIR "/plugins/gen_plexor.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto init = reinterpret_cast<TKXPlugInInitFunction>(dlsym(library, KXPlugInInitFunctionName));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init(Host.Handler(), &TPlexorTestHost::CallBack), 3u);
        ASSERT_TRUE(Host.ReadTag && Host.WriteTag);
    }

    // A test may copy a given fixture only once, because QFile::copy does not overwrite. It also
    // copies the permissions, so write access is set afterwards in case the fixture is read-only.
    QString Copy(const QString& Fixture)
    {
        const QString path = Folder.filePath(Fixture);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KORVEX_ASF_MP4_FIXTURES "/") + Fixture, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    static QByteArray Contents(const QString& Path)
    {
        QFile file(Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TPlexorTestHost Host;
    QTemporaryDir Folder;
};

TEST_F(PlexorAsfMp4EndToEndTest, ReadsTagsAndTechnicalData)
{
    const struct {
        const char* File;
        const char* Title;
        const char* Track;
        const char* Genre;
        const char* Codec;
    } cases[] = {
        {"mutagen_attributes.wma", "Группа крови", "", "Rock", "WMA, 16 bit, 2 ch"},
        {"ffmpeg_wmav2.wma", "Песня", "3", "Rock", "WMA, 16 bit, 2 ch"},
        {"atomicparsley.m4a", "AtomicParsley title", "7/10", "Rock", "MP4, 16 bit, 2 ch"},
        {"ffmpeg_aac.m4a", "Песня", "3/12", "Own genre", "MP4, 16 bit, 2 ch"},
    };
    for (const auto& c : cases) {
        TKXExportData* record = Host.NewRecord(Copy(c.File));
        ASSERT_EQ(Host.ReadTag(record), prDone) << c.File;
        EXPECT_EQ(Host.Text(*record, Title), QString::fromUtf8(c.Title)) << c.File;
        EXPECT_EQ(Host.Text(*record, Track), QString::fromUtf8(c.Track)) << c.File;
        EXPECT_EQ(Host.Text(*record, Genre), QString::fromUtf8(c.Genre)) << c.File;
        // The technical summary arrives in the encoder field of the record, for WMA and MP4 alike.
        EXPECT_EQ(Host.Text(*record, Encoder), QString::fromUtf8(c.Codec)) << c.File;
        EXPECT_EQ(double(record->rwTime), 2.0) << c.File;
        EXPECT_EQ(int(record->rwSampleRate), 44100) << c.File;
        EXPECT_GT(int(record->rwBitRate), 0) << c.File;
        EXPECT_EQ(record->rwState & esNoTag, 0) << c.File;
    }
}

TEST_F(PlexorAsfMp4EndToEndTest, WritesWmaAndRefusesMp4)
{
    const QString wma = Copy(QStringLiteral("mutagen_attributes.wma"));
    // Only these three fields are filled in, keyed by their offsets; they are the ones looked up
    // in the file below.
    TKXExportData* record = Host.NewRecord(wma, {{Title, QStringLiteral("Записано")}, {Artist, QStringLiteral("Кто-то")}, {Track, "9"}});
    ASSERT_EQ(Host.WriteTag(record), prDone);
    QProcess python;
    // A reader independent of the plug-in checks the file. If one of the three keys is missing,
    // the script ends before printing, the parsed object is empty and the comparisons fail.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {"-c", "import sys, json, mutagen.asf; f = mutagen.asf.ASF(sys.argv[1]);"
                        "print(json.dumps({k: str(f[k][0]) for k in ('Title', 'Author', 'WM/TrackNumber')}))",
                  wma});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QJsonObject tags = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(tags.value("Title").toString(), "Записано");
    EXPECT_EQ(tags.value("Author").toString(), "Кто-то");
    EXPECT_EQ(tags.value("WM/TrackNumber").toString(), "9");
    // A new record, so that the title can only come from the file and not from the record used for
    // writing.
    TKXExportData* again = Host.NewRecord(wma);
    ASSERT_EQ(Host.ReadTag(again), prDone);
    EXPECT_EQ(Host.Text(*again, Title), "Записано");

    const QString m4a = Copy(QStringLiteral("atomicparsley.m4a"));
    // Taken before the refused write, so the comparison covers every byte of the file and not just
    // its tags.
    const QByteArray before = Contents(m4a);
    EXPECT_EQ(Host.WriteTag(Host.NewRecord(m4a, {{Title, QStringLiteral("Not written")}})), prNotSupported);
    EXPECT_EQ(Contents(m4a), before);
}

} // namespace
