// What we read of the WMA and M4A fixtures equals what mutagen reads of them; what we write
// into WMA files, mutagen and ffprobe read back, with every other attribute and the audio
// after the header as they were. The fixtures come from scripts/make-asf-mp4-fixtures.sh at
// build time; the oracle runs with the system python and Debian's python3-mutagen.
#include "AsfEditor.h"
#include "AudioMP4.h"
#include "AudioWMA.h"
#include "PlexorTestFiles.h"
#include "TagMP4.h"
#include "TagWMA.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>

namespace {

// Runs a program for at most two minutes and parses its output as JSON. A failure is recorded with
// the program's error text but does not stop the test: the result is then whatever could be
// parsed, an empty object if nothing could.
QJsonObject ToolJson(const QString& Program, const QStringList& Arguments)
{
    QProcess tool;
    tool.start(Program, Arguments);
    const bool finished = tool.waitForFinished(120000);
    EXPECT_TRUE(finished && tool.exitCode() == 0) << Program.toStdString() << ": "
                                                   << tool.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
}

// One run serves the whole list of files; the answer is an object keyed by the paths exactly as
// they were passed in, so callers must look up with the same string.
QJsonObject Oracle(const QStringList& Files)
{
    return ToolJson(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KORVEX_ASF_MP4_ORACLE)} + Files);
}

QStringList Fixtures(const QStringList& Patterns)
{
    const QDir dir(QStringLiteral(KORVEX_ASF_MP4_FIXTURES));
    QStringList files;
    for (const QString& name : dir.entryList(Patterns, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    // Without this check an empty folder would let the loops over the fixtures pass without
    // comparing anything.
    EXPECT_FALSE(files.isEmpty());
    return files;
}

// The attributes mutagen finds in the three objects the tags live in, as "name=value" lines
// ("name" alone for values that are not texts).
QStringList MutagenAttributes(const QJsonObject& File, bool TextsOnly)
{
    QStringList out;
    for (const QJsonValue& v : File.value("attributes").toArray()) {
        const QJsonObject a = v.toObject();
        // Attributes from the metadata library object are left out, so the comparisons in both
        // tests do not cover them.
        if (a.value("place").toString() == "library")
            continue;
        const bool text = a.value("type").toString() == "ASFUnicodeAttribute";
        // Texts bound to a particular stream are dropped as well, which leaves those that describe
        // the file as a whole. With TextsOnly false they stay in, and an attribute that is not a
        // text adds its bare name.
        if (TextsOnly && (!text || a.value("stream").toInt() != 0))
            continue;
        out << (text ? a.value("name").toString() + '=' + a.value("value").toString() : a.value("name").toString());
    }
    return out;
}

// Pairs a tag field with its key in the oracle's answer. A key missing there reads as an empty
// text, so a field that mutagen does not find must be empty on our side too.
const struct {
    TTagField Field;
    const char* Name;
} Mp4Fields[] = {
    {tfTitle, "title"}, {tfArtist, "artist"}, {tfAlbum, "album"}, {tfYear, "year"}, {tfComment, "comment"},
    {tfGenre, "genre"}, {tfComposer, "composer"}, {tfEncoder, "encoder"}, {tfTrack, "track"},
};

void ExpectSameTechnicalData(const TAudioFile& Ours, const QJsonObject& Theirs, const std::string& What)
{
    // The two durations are computed separately in floating point, so they may differ by a
    // microsecond; channels and sample rate must match exactly.
    EXPECT_NEAR(Ours.Duration, Theirs.value("length").toDouble(), 1e-6) << What;
    EXPECT_EQ(Ours.Channels, Theirs.value("channels").toInt()) << What;
    EXPECT_EQ(int(Ours.SampleRate), Theirs.value("sample_rate").toInt()) << What;
}

} // namespace

TEST(AsfMp4Interop, WmaFixturesReadAsMutagenReadsThem)
{
    const QStringList files = Fixtures({"*.wma", "*.asf"});
    const QJsonObject oracle = Oracle(files);
    for (const QString& path : files) {
        const std::string what = path.toStdString();
        auto file = CreateAudioFile(afWMA);
        ASSERT_TRUE(ReadWMA(PackFileName(path), *file)) << what;
        const QJsonObject theirs = oracle.value(path).toObject();
        ExpectSameTechnicalData(*file, theirs, what);
        EXPECT_GT(file->BitRate, 0u) << what;
        // The cast is needed to reach Entries, and it relies on the tag of kind tkExWMA being a
        // TTagWMA.
        const auto& tag = *static_cast<const TTagWMA*>(TagOf(*file, tkExWMA));
        QStringList ours;
        for (const TExTag& entry : tag.Entries)
            ours << entry.Name + '=' + QString::fromUtf8(entry.Value);
        // Comparing lists makes order and repeated names count, so an attribute read twice or out
        // of place fails.
        EXPECT_EQ(ours, MutagenAttributes(theirs, true)) << what;
    }
}

TEST(AsfMp4Interop, Mp4FixturesReadAsMutagenReadsThem)
{
    const QStringList files = Fixtures({"*.m4a", "*.mp4"});
    const QJsonObject oracle = Oracle(files);
    for (const QString& path : files) {
        const std::string what = path.toStdString();
        auto file = CreateAudioFile(afMP4);
        ASSERT_TRUE(ReadMP4(PackFileName(path), *file)) << what;
        const QJsonObject theirs = oracle.value(path).toObject();
        ExpectSameTechnicalData(*file, theirs, what);
        EXPECT_EQ(file->BitsPerSample, theirs.value("bits").toInt()) << what;
        EXPECT_GT(file->BitRate, 0u) << what;
        const TTagBase& tag = *TagOf(*file, tkMp4);
        EXPECT_TRUE(tag.Exists) << what;
        const QJsonObject fields = theirs.value("fields").toObject();
        // The fields are compared as text, so a year or track number must also have the same form
        // as in the oracle's answer.
        for (const auto& f : Mp4Fields)
            EXPECT_EQ(QString::fromUtf8(tag.GetField(f.Field)), fields.value(f.Name).toString()) << what << " " << f.Name;
    }
}

TEST(AsfMp4Interop, WrittenWmaTagsReadBackInMutagenAndFfprobe)
{
    // One row per field written: the attribute name under which mutagen must find it, the value,
    // and the ffprobe name. A null name leaves the field out of the ffprobe comparison. Cyrillic
    // texts and a line break are among the values, so encoding is checked as well.
    const struct {
        TTagField Field;
        const char* Attribute;
        QByteArray Value;
        const char* Ffprobe; // the name ffprobe gives it, if any
    } written[] = {
        {tfTitle, "Title", "Новое название", "title"},
        {tfArtist, "Author", "Новый исполнитель", "artist"},
        {tfAlbum, "WM/AlbumTitle", "Album", "album"},
        {tfTrack, "WM/TrackNumber", "7", "track"},
        {tfYear, "WM/Year", "2024", nullptr},
        {tfGenre, "WM/Genre", "Jazz", "genre"},
        {tfComment, "Description", "Новый комментарий", "comment"},
        {tfComposer, "WM/Composer", "Composer", "composer"},
        {tfCopyright, "Copyright", "(c) 2024", "copyright"},
        {tfAlbumArtist, "WM/AlbumArtist", "Album artist", "album_artist"},
        {tfPublisher, "WM/Publisher", "Publisher", "publisher"},
        {tfURL, "WM/URL", "http://example.org/new", nullptr},
        {tfLyrics, "WM/Lyrics", "Первая строка\nВторая строка", nullptr},
        {tfRating, "WM/Rating", "128", nullptr},
    };
    TTestFolder folder;
    QStringList copies;
    for (const QString& path : Fixtures({"*.wma", "*.asf"})) {
        // Saving changes the file, so the test works on copies and the fixtures stay usable for
        // other tests.
        const QString copy = folder.Path(QFileInfo(path).fileName());
        ASSERT_TRUE(QFile::copy(path, copy));
        copies << copy;
    }
    // Taken before the first save, as this is the state that the untouched attributes are compared
    // with later.
    const QJsonObject before = Oracle(copies);
    for (const QString& path : copies) {
        const std::string what = path.toStdString();
        const QByteArray name = PackFileName(path);
        const QByteArray old = TTestFolder::Contents(name);
        // An ASF file opens with the header object: a 16-byte identifier, then its length in 8
        // bytes. That length is also the offset at which the rest of the file begins.
        const int64_t oldHeader = ReadASFNumber(TByteView(old), 16, 8);
        TTagWMA tag(true);
        ASSERT_TRUE(tag.ReadFromFile(name)) << what;
        for (const auto& w : written)
            tag.SetField(w.Field, w.Value);
        ASSERT_TRUE(tag.SaveTag(name)) << what;

        const QByteArray now = TTestFolder::Contents(name);
        const int64_t newHeader = ReadASFNumber(TByteView(now), 16, 8);
        // New tags may change the length of the header, so the two files are compared from the end
        // of their own headers. If it grew from 500 to 620 bytes, byte 620 of the new file must
        // equal byte 500 of the old one, and so on to the end.
        EXPECT_EQ(now.mid(qsizetype(newHeader)), old.mid(qsizetype(oldHeader))) << what;

        // A fresh run of the oracle is needed, since the earlier answer describes the file before
        // saving.
        const QJsonObject after = Oracle({path}).value(path).toObject();
        const QStringList texts = MutagenAttributes(after, true);
        for (const auto& w : written) {
            const QString line = QString::fromLatin1(w.Attribute) + '=' + QString::fromUtf8(w.Value);
            EXPECT_TRUE(texts.contains(line)) << what << ": " << line.toStdString();
        }
        // Attributes of other kinds, streams and objects are all still there.
        const auto others = [&written](const QJsonObject& File) {
            QStringList out = MutagenAttributes(File, false);
            // Removes the names this test wrote, so that what is left should be equal before and
            // after. The part from the first equals sign on is cut off, which lets WM/Year=2024
            // match WM/Year whatever the year, and letter case is ignored.
            for (const auto& w : written)
                out.removeIf([&w](const QString& a) { return a.section('=', 0, 0).compare(QLatin1String(w.Attribute), Qt::CaseInsensitive) == 0;
                });
            return out;
        };
        EXPECT_EQ(others(after), others(before.value(path).toObject())) << what;

        // ffprobe puts the tags inside a format object, hence the two steps down. It serves as a
        // second reader that is independent of mutagen.
        const QJsonObject probed = ToolJson(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "format_tags", "-of", "json", path})
            .value("format").toObject().value("tags").toObject();
        for (const auto& w : written)
            if (w.Ffprobe)
                EXPECT_EQ(probed.value(w.Ffprobe).toString(), QString::fromUtf8(w.Value)) << what << " " << w.Ffprobe;
    }
}
