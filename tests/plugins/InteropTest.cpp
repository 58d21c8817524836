// What we read of the tool-made fixtures equals what mutagen reads of them; what we write,
// mutagen and ffprobe read back with the same values, and the audio between the tags stays
// byte for byte. The fixtures come from scripts/make-mp3-fixtures.sh at build time; the oracle
// runs with the system python and Debian's python3-mutagen.
#include "AudioMPEG.h"
#include "FileHelpers.h"
#include "ID3v2Header.h"
#include "PlexorTestFiles.h"
#include "TagID3v1.h"
#include "TagID3v2.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A timeout or a non-zero exit is only an EXPECT failure, so the function still parses whatever
// came out. Output that is not JSON gives an empty object, and the caller then fails on missing
// values instead of crashing. One call may cover every fixture, which the two-minute limit has to
// allow for.
QJsonObject RunJson(const QString& Program, const QStringList& Arguments)
{
    QProcess process;
    process.start(Program, Arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << Program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject Mutagen(const QStringList& Files)
{
    // One python process reads the whole list. The result is looked up by path, so callers must
    // use exactly the string they passed in.
    return RunJson(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KORVEX_ID3_ORACLE)} + Files);
}

QJsonObject FfprobeTags(const QString& File)
{
    const QJsonObject out = RunJson(QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "format_tags", "-of", "json", File});
    // Keys are lowered so that callers can look them up without knowing how the container spells
    // them. Two keys that differ only in case fall together, and the later one in iteration order
    // wins.
    QJsonObject tags;
    const QJsonObject raw = out.value("format").toObject().value("tags").toObject();
    for (auto it = raw.begin(); it != raw.end(); ++it)
        tags.insert(it.key().toLower(), it.value());
    return tags;
}

// Full paths sorted by name, so that runs go through the files in the same order. The same strings
// serve as keys into the oracle's answer.
QStringList Fixtures()
{
    const QDir dir(QStringLiteral(KORVEX_MP3_FIXTURES));
    QStringList files;
    for (const QString& name : dir.entryList({"*.mp3", "*.mp2"}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// Tag fields and the oracle's names for them.
const struct {
    // Name is both the key in the oracle's JSON and the label in failure messages. A tag field
    // that is missing from a table is not compared by the loops that use that table.
    TTagField Field;
    const char* Name;
} ID3v2Fields[] = {
    {tfTitle, "title"}, {tfArtist, "artist"}, {tfAlbum, "album"}, {tfYear, "year"}, {tfTrack, "track"},
    {tfComment, "comment"}, {tfGenre, "genre"}, {tfComposer, "composer"}, {tfEncoder, "encoder"},
    {tfCopyright, "copyright"}, {tfURL, "url"}, {tfDescription, "description"}, {tfLanguage, "language"},
    {tfLyrics, "lyrics"}, {tfPerformer, "performer"}, {tfOrigFileName, "origfilename"},
    {tfRating, "rating"}, {tfAlbumArtist, "albumartist"}, {tfPublisher, "publisher"}, {tfBPM, "bpm"},
}, ID3v1Fields[] = {
    {tfTitle, "title"}, {tfArtist, "artist"}, {tfAlbum, "album"}, {tfYear, "year"},
    {tfComment, "comment"}, {tfTrack, "track"}, {tfGenre, "genre"},
};

// Existence is compared first, then the fields, and those only when our reader found the tag. The
// oracle has to store an explicit null for an absent tag: a key that is left out altogether is
// undefined, not null, and would count here as a tag that exists.
void ExpectSameTags(const TAudioFile& Ours, const QJsonObject& Theirs, const QString& What)
{
    const TTagID3v2& v2 = *static_cast<const TTagID3v2*>(TagOf(Ours, tkID3v2));
    const QJsonObject mv2 = Theirs.value("id3v2").toObject();
    EXPECT_EQ(v2.Exists, !Theirs.value("id3v2").isNull()) << What.toStdString();
    if (v2.Exists) {
        EXPECT_EQ(v2.Version, mv2.value("version").toInt()) << What.toStdString();
        // A field the oracle does not list reads as an empty string, so it matches only an empty
        // field on our side.
        for (const auto& f : ID3v2Fields)
            EXPECT_EQ(QString::fromUtf8(v2.GetField(f.Field)), mv2.value(f.Name).toString())
                << What.toStdString() << ": ID3v2 " << f.Name;
        const QJsonArray pictures = mv2.value("pictures").toArray();
        // The counts must agree before the loop below indexes both lists. A failed ASSERT leaves
        // only this helper: the ID3v1 part is skipped for this file, while the calling test goes
        // on.
        ASSERT_EQ(v2.PictureCount(), pictures.size()) << What.toStdString();
        for (int i = 0; i < v2.PictureCount(); ++i)
            EXPECT_EQ(int(v2.GetPicture(i).DataSize), pictures[i].toObject().value("size").toInt()) << What.toStdString();
    }
    const TTagID3v1& v1 = *static_cast<const TTagID3v1*>(TagOf(Ours, tkID3v1));
    EXPECT_EQ(v1.Exists, !Theirs.value("id3v1").isNull()) << What.toStdString();
    if (!v1.Exists)
        return;
    for (const auto& f : ID3v1Fields)
        EXPECT_EQ(QString::fromUtf8(v1.GetField(f.Field)), Theirs.value("id3v1").toObject().value(f.Name).toString())
            << What.toStdString() << ": ID3v1 " << f.Name;
}

// Each call reads the disk into a new object, so a read after a save cannot show values left in
// memory by the one before it.
std::unique_ptr<TAudioFile> ReadOurs(const QString& File)
{
    auto file = CreateAudioFile(afMPEG);
    EXPECT_TRUE(ReadAudioFile(*file, PackFileName(File))) << File.toStdString();
    return file;
}

// The bytes between the ID3v2 tag and the end tags.
QByteArray AudioOf(const QString& File)
{
    auto file = ReadOurs(File);
    const QByteArray all = TTestFolder::Contents(PackFileName(File));
    const auto* v1 = static_cast<const TTagID3v1*>(TagOf(*file, tkID3v1));
    const qsizetype start = TagOf(*file, tkID3v2)->Size;
    // Lyrics3 stands before ID3v1 at the end of the file, so both sizes come off the tail. With
    // 10000 bytes, an ID3v2 tag of 1000, ID3v1 of 128 and no lyrics this is mid(1000, 8872). The
    // sum needs a size of 0 from each absent tag.
    return all.mid(start, all.size() - start - v1->Size - v1->Lyrics.Size);
}

} // namespace

TEST(Interop, FixturesReadAsMutagenReadsThem)
{
    const QStringList files = Fixtures();
    // Without a lower limit an empty or half-made fixture folder would let the loop below pass
    // with little or nothing checked.
    ASSERT_GE(files.size(), 12);
    const QJsonObject oracle = Mutagen(files);
    // In the order of mutagen's mode numbers, 0 to 3. The mask at the lookup keeps the index
    // inside these four.
    static const char* const Modes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
    for (const QString& path : files) {
        const QString what = QFileInfo(path).fileName();
        const QJsonObject theirs = oracle.value(path).toObject();
        auto ours = ReadOurs(path);
        ExpectSameTags(*ours, theirs, what);

        const QJsonObject info = theirs.value("info").toObject();
        EXPECT_EQ(int(ours->SampleRate), info.value("sample_rate").toInt()) << what.toStdString();
        EXPECT_EQ(int(ours->Channels), info.value("channels").toInt()) << what.toStdString();
        EXPECT_EQ(ours->ChannelModeText, QString::fromLatin1(Modes[info.value("mode").toInt() & 3])) << what.toStdString();
        // mutagen leaves out the encoder's delay and padding and the VBR header frame: a few
        // frames at most
        const double frame = (info.value("version").toDouble() == 1 ? 1152.0 : 576.0) / ours->SampleRate;
        // For version 1 at 44100 Hz a frame is 1152 / 44100 = 0.026 s, which allows a difference
        // of about 0.104 s. Version 2 at 22050 Hz comes to the same with 576 samples.
        EXPECT_NEAR(ours->Duration, info.value("length").toDouble(), 4 * frame) << what.toStdString();
        // Five percent plus one: an expected 128000 may be off by 6401. Both sides have to be in
        // the same unit for this to hold.
        EXPECT_NEAR(double(ours->BitRate), info.value("bitrate").toDouble(), info.value("bitrate").toDouble() * 0.05 + 1)
            << what.toStdString();
    }
}

// Works in two passes: first every fixture is copied, measured and written, then one oracle run
// reads all the copies. The lists copies, audio and before grow together, so index i means the
// same file in each of them and in sources.
TEST(Interop, WrittenTagsReadBackInMutagenAndFfprobe)
{
    const struct {
        TTagField Field;
        const char* Value;
        // The names differ from the oracle's in places, such as "date" for the year. nullptr
        // leaves the value out of the ffprobe comparison; mutagen still checks it.
        const char* Ffprobe;
    } written[] = {
        {tfTitle, "Новый заголовок", "title"}, {tfArtist, "Артист", "artist"}, {tfAlbum, "Альбом", "album"},
        {tfYear, "2001", "date"}, {tfTrack, "4/10", "track"}, {tfGenre, "Rock", "genre"},
        {tfComment, "Новый комментарий", "comment"}, {tfComposer, "Композитор", "composer"},
        {tfAlbumArtist, "Сборник", "album_artist"}, {tfPublisher, "Издатель", "publisher"},
        {tfCopyright, "(c) 2001", "copyright"}, {tfLyrics, "Строка", nullptr}, {tfBPM, "128", nullptr},
        {tfRating, "153", nullptr}, {tfURL, "http://example.org/", nullptr}, {tfLanguage, "rus", nullptr},
    };
    TTestFolder folder;
    const QStringList sources = Fixtures();
    QStringList copies;
    QList<QByteArray> audio;
    QList<QJsonObject> before;
    // Taken from the sources, which are never written, so this stays the state before the change.
    const QJsonObject original = Mutagen(sources);
    for (const QString& source : sources) {
        const QString copy = folder.Path(QFileInfo(source).fileName());
        ASSERT_TRUE(QFile::copy(source, copy));
        // Has to come before the saves below, as it is the reference for the audio check in the
        // second pass.
        audio.append(AudioOf(copy));
        auto file = ReadOurs(copy);
        auto* v2 = static_cast<TTagID3v2*>(TagOf(*file, tkID3v2));
        auto* v1 = static_cast<TTagID3v1*>(TagOf(*file, tkID3v1));
        for (const auto& w : written) {
            v2->SetField(w.Field, w.Value);
            // ID3v1 is given the same list, including fields it has no room for; only title, track
            // and genre are compared for it later.
            v1->SetField(w.Field, w.Value);
        }
        ASSERT_TRUE(v2->SaveTag(PackFileName(copy))) << copy.toStdString();
        // Both tags were read before either was saved, so this save meets a file whose length the
        // ID3v2 save may have changed.
        ASSERT_TRUE(v1->SaveTag(PackFileName(copy))) << copy.toStdString();
        copies.append(copy);
        before.append(original.value(source).toObject());
    }
    const QJsonObject oracle = Mutagen(copies);
    for (int i = 0; i < copies.size(); ++i) {
        const std::string what = QFileInfo(copies[i]).fileName().toStdString();
        const QJsonObject theirs = oracle.value(copies[i]).toObject();
        const QJsonObject v2 = theirs.value("id3v2").toObject();
        // The written tag is version 3 whatever version the fixture had, or if it had none.
        EXPECT_EQ(v2.value("version").toInt(), 3) << what;
        for (const auto& w : written) {
            // Finds the oracle's name for the written field. A field added to the list above but
            // not to ID3v2Fields would be passed over here without a failure.
            for (const auto& f : ID3v2Fields) {
                if (f.Field != w.Field)
                    continue;
                EXPECT_EQ(v2.value(f.Name).toString(), QString::fromUtf8(w.Value)) << what << ": " << f.Name;
            }
        }
        const QJsonObject v1 = theirs.value("id3v1").toObject();
        // Fourteen Cyrillic letters and a space fit the 30 bytes of an ID3v1 title even at two
        // bytes a letter (29), so the whole text can be expected back.
        EXPECT_EQ(v1.value("title").toString(), QStringLiteral("Новый заголовок")) << what;
        // ID3v1 holds the track as a single number, so "4/10" comes back without its total.
        EXPECT_EQ(v1.value("track").toString(), QStringLiteral("4")) << what;
        EXPECT_EQ(v1.value("genre").toString(), QStringLiteral("Rock")) << what;

        // Frames we did not touch are all still there, pictures and repeated ones included.
        const QJsonObject was = before[i].value("id3v2").toObject();
        // Compares the whole arrays, so the order and every value the oracle reports for a picture
        // must be unchanged.
        EXPECT_EQ(v2.value("pictures").toArray(), was.value("pictures").toArray()) << what;
        QStringList frames;
        for (const QJsonValue& id : v2.value("frames").toArray())
            frames.append(id.toString());
        // Goes one way only: each earlier id must still be present, while new ids are allowed,
        // since the write adds frames for fields the fixture lacked.
        for (const QJsonValue& id : was.value("frames").toArray())
            EXPECT_TRUE(frames.contains(id.toString())) << what << " lost " << id.toString().toStdString();

        const QJsonObject probe = FfprobeTags(copies[i]);
        for (const auto& w : written) {
            if (!w.Ffprobe)
                continue;
            EXPECT_EQ(probe.value(w.Ffprobe).toString(), QString::fromUtf8(w.Value)) << what << ": " << w.Ffprobe;
        }

        // The start and end are worked out afresh from the new tag sizes, so the bytes must match
        // even where the audio has moved within the file.
        EXPECT_EQ(AudioOf(copies[i]), audio[i]) << what;
        // Exact equality is fair here: both numbers come from our own reader over the same audio,
        // so a difference would mean that the tags influence the duration.
        EXPECT_EQ(ReadOurs(copies[i])->Duration, ReadOurs(sources[i])->Duration) << what;
    }
}
