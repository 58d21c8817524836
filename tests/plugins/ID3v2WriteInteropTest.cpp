// What other readers see after the write procedure puts a record back into files that taggers
// made: the record is read from the file, some values change as a user would change them, the
// record is written, and mutagen reads the frames as they are stored. Fixtures come from
// scripts/make-id3-write-fixtures.sh at build time.
#include "HostBinding.h"
#include "PlexorTestFiles.h"
#include "PlexorTestHost.h"
#include "ReadTagProc.h"
#include "TagSettings.h"
#include "WriteTagProc.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

constexpr size_t Title = offsetof(TKXExportData, rwTitle);
constexpr size_t Album = offsetof(TKXExportData, rwAlbum);
constexpr size_t Date = offsetof(TKXExportData, rwDate);
constexpr size_t Comment = offsetof(TKXExportData, rwComment);
constexpr size_t Lyrics = offsetof(TKXExportData, rwLirics);

QJsonObject StoredFrames(const QString& File)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVEX_ID3_FRAMES_ORACLE), File});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(File).toObject();
}

QStringList Strings(const QJsonValue& Array)
{
    QStringList out;
    for (const QJsonValue& value : Array.toArray())
        out.append(value.toString());
    return out;
}

struct TFrameWanted {
    const char* Key;
    QStringList Values;
    int Encoding = -1; // -1: any
};

struct TWriteCase {
    const char* File;
    QList<std::pair<size_t, QString>> Changes;
    int Rating; // -1: as read
    QList<TFrameWanted> Frames;
    QStringList Absent;
    const char* ShownDate;  // nullptr: not looked at
    QStringList Unknown;
};

class ID3v2WriteInteropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentTagSettings(BuiltInTagSettings());
        BindHost(Host.Handler(), &TPlexorTestHost::CallBack);
    }

    QString Copy(const char* Name)
    {
        const QString copy = Files.Path(QString::fromLatin1(Name));
        EXPECT_TRUE(QFile::copy(QDir(QStringLiteral(KORVEX_ID3_WRITE_FIXTURES)).filePath(QString::fromLatin1(Name)), copy));
        return copy;
    }

    TKXExportData* Read(const QString& Path)
    {
        TKXExportData* record = Host.NewRecord(Path);
        record->rwOperationFlags = ofFirstReading;
        EXPECT_EQ(PluginReadTag(record), prDone);
        return record;
    }

    TPlexorTestHost Host;
    TTestFolder Files;
};

} // namespace

TEST_F(ID3v2WriteInteropTest, OtherReadersSeeWhatWasWrittenAndWhatWasLeft)
{
    const TWriteCase cases[] = {
        // a version 2.4 date becomes the year and the day of version 2.3
        {"full_date.mp3", {{Title, "Other"}}, -1,
         {{"TYER", {"1958"}}, {"TDAT", {"1102"}}}, {"TDRC"}, "1958-02-11", {}},
        // a new year takes the old day and time with it
        {"year_day_time.mp3", {{Date, "1960"}}, -1, {{"TYER", {"1960"}}}, {"TDAT", "TIME"}, "1960", {}},
        // what the write does not change stays as stored
        {"latin1_genre_number.mp3", {{Album, "Другой"}}, -1,
         {{"TIT2", {"Müller"}, 0}, {"TCON", {"(150)"}}, {"TALB", {"Другой"}}}, {}, nullptr, {}},
        {"two_artists.mp3", {{Title, "Other"}}, -1, {{"TPE1", {"Один", "Два"}}}, {}, nullptr, {}},
        {"version22.mp3", {{Title, "Other"}}, -1,
         {{"TIT2", {"Other"}}, {"TPE2", {"Band"}}, {"TBPM", {"120"}}, {"TCMP", {"1"}}, {"TCON", {"(RX)"}}},
         {}, nullptr, {"XCRM"}},
        // one frame per key, each comment and lyrics in its own language
        {"repeated_frames.mp3", {{Title, "Neu"}, {Comment, "Kommentar"}, {Lyrics, "Lied"}}, -1,
         {{"TIT2", {"Neu"}}, {"COMM::deu", {"Kommentar"}}, {"COMM::eng", {"English"}},
          {"COMM:iTunNORM:eng", {" 00000A 00000B"}}, {"USLT::deu", {"Lied"}}, {"USLT::eng", {"Words"}}},
         {}, nullptr, {}},
        // the rating goes where it is read from
        {"mark_rating.mp3", {}, 200, {{"POPM:Windows Media Player 9 Series", {"200"}}}, {}, nullptr, {}},
    };
    for (const TWriteCase& c : cases) {
        const QString path = Copy(c.File);
        TKXExportData* record = Read(path);
        for (const auto& [offset, text] : c.Changes)
            Host.SetText(*record, offset, text);
        if (c.Rating >= 0)
            record->rwRate = uint8_t(c.Rating);
        ASSERT_EQ(PluginWriteTag(record), prDone) << c.File;

        const QJsonObject stored = StoredFrames(path);
        EXPECT_EQ(stored.value("version").toInt(), 3) << c.File;
        const QJsonObject frames = stored.value("frames").toObject();
        for (const TFrameWanted& wanted : c.Frames) {
            const QJsonObject frame = frames.value(QString::fromUtf8(wanted.Key)).toObject();
            EXPECT_EQ(Strings(frame.value("values")), wanted.Values) << c.File << ": " << wanted.Key;
            if (wanted.Encoding >= 0)
                EXPECT_EQ(frame.value("encoding").toInt(), wanted.Encoding) << c.File << ": " << wanted.Key;
        }
        for (const QString& key : c.Absent)
            EXPECT_FALSE(frames.contains(key)) << c.File << ": " << key.toStdString();
        if (c.ShownDate)
            EXPECT_EQ(stored.value("date").toString(), QString::fromUtf8(c.ShownDate)) << c.File;
        EXPECT_EQ(Strings(stored.value("unknown")), c.Unknown) << c.File;

        // and the file reads back here as written
        const TKXExportData* again = Read(path);
        for (const auto& [offset, text] : c.Changes)
            EXPECT_EQ(TPlexorTestHost::Text(*again, offset), text) << c.File;
        EXPECT_EQ(again->rwRate, record->rwRate) << c.File;
    }
}

TEST_F(ID3v2WriteInteropTest, CommentIsTheOneWithoutDescriptor)
{
    const TKXExportData* record = Read(Copy("repeated_frames.mp3"));
    EXPECT_EQ(TPlexorTestHost::Text(*record, Comment), QStringLiteral("Deutsch"));
    EXPECT_EQ(TPlexorTestHost::Text(*record, Lyrics), QStringLiteral("Worte"));
    EXPECT_EQ(TPlexorTestHost::Text(*record, Title), QStringLiteral("First"));
}
