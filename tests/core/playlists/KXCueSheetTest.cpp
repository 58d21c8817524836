// Cue sheets read into tracks: album data, track times across INDEX 00/01 and several FILEs,
// broken input skipped, and the times compared with cuetools' cuebreakpoints.
#include "playlists/KXCueSheet.h"
#include "util/KXError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts fall at 0, 3:20:45 and 7:00:00. Only track 2 names its own performer, and track 3 has
// neither title nor performer, so it shows what a track takes from the album lines. The
// cuebreakpoints comparison reads this sheet too, so an edit here changes both tests.
const char* const kAlbumSheet = "REM GENRE Rock\n"
                                "REM DATE 1999\n"
                                "REM COMMENT \"ExactAudioCopy v0.99\"\n"
                                "TITLE \"Album\"\n"
                                "PERFORMER \"Band\"\n"
                                "FILE \"album.flac\" WAVE\n"
                                "  TRACK 01 AUDIO\n"
                                "    TITLE \"One\"\n"
                                "    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n"
                                "    TITLE \"Two\"\n"
                                "    PERFORMER \"Guest\"\n"
                                "    INDEX 01 03:20:45\n"
                                "  TRACK 03 AUDIO\n"
                                "    INDEX 01 07:00:00\n";

// Three FILE blocks, each with times counted from its own beginning. Track 3 has an INDEX 00 at
// the very start of its file, and track 5 begins one second into its file, so the first track of a
// file appears both at zero and past it.
const char* const kTwoFileSheet = "FILE \"one.wav\" WAVE\n"
                                  "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                  "  TRACK 02 AUDIO\n    INDEX 01 02:00:00\n"
                                  "FILE \"two.wav\" WAVE\n"
                                  "  TRACK 03 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
                                  "  TRACK 04 AUDIO\n    INDEX 01 03:00:00\n"
                                  "FILE \"three.wav\" WAVE\n"
                                  "  TRACK 05 AUDIO\n    INDEX 01 00:01:00\n";

// Start times in seconds in the parser's order, so that a case can compare the number of tracks as
// well as their times.
std::vector<double> Starts(const TCueParser& parser)
{
    std::vector<double> result;
    for (int i = 0; i < parser.Count(); ++i)
        result.push_back(parser.GetItem(i)->Start);
    return result;
}

} // namespace

TEST(CueSheet, ReadsAlbumAndTracks)
{
    TCueParser parser;
    parser.SetCue(QString::fromUtf8(kAlbumSheet));
    EXPECT_EQ(parser.Genre(), "Rock");
    EXPECT_EQ(parser.Data(), "1999");
    // A REM value keeps its quotes, unlike TITLE, PERFORMER and FILE below, whose quotes are
    // removed.
    EXPECT_EQ(parser.Comment(), "\"ExactAudioCopy v0.99\"");
    EXPECT_EQ(parser.Album(), "Album");
    EXPECT_EQ(parser.Artist(), "Band");
    EXPECT_EQ(parser.SourceFileName(), "album.flac");
    ASSERT_EQ(parser.Count(), 3);
    const TCueItemData& one = *parser.GetItem(0);
    const TCueItemData& two = *parser.GetItem(1);
    const TCueItemData& three = *parser.GetItem(2);
    EXPECT_EQ(one.Title, "One");
    // A track without a PERFORMER line takes the album's, and track 2's own line must not carry
    // over to track 3.
    EXPECT_EQ(one.Artist, "Band");
    EXPECT_EQ(two.Artist, "Guest");
    EXPECT_EQ(three.Artist, "Band");
    // Index is the number of the track, counted from 1 here, while GetItem counts from 0.
    EXPECT_EQ(three.Index, 3);
    // 75 frames make a second: 03:20:45 is 200 + 45/75 = 200.6 s, and the second track lasts 420 -
    // 200.6 = 219.4 s. The tolerance is there because 200.6 has no exact binary form.
    EXPECT_NEAR(one.Duration, 200.6, 1e-9);
    EXPECT_NEAR(two.Duration, 219.4, 1e-9);
    EXPECT_DOUBLE_EQ(three.Duration, 420); // the last track: its own start
    EXPECT_TRUE(three.LastInFile);
    EXPECT_FALSE(two.LastInFile);
    // An index equal to Count() is already out of range and throws instead of returning null.
    EXPECT_THROW(parser.GetItem(3), EKXError);

    // Clear must empty the sheet text and the album fields along with the tracks, as a parser can
    // be filled again.
    parser.Clear();
    EXPECT_EQ(parser.Count(), 0);
    EXPECT_TRUE(parser.Album().isEmpty() && parser.Cue().isEmpty() && parser.Genre().isEmpty());
}

TEST(CueSheet, TrackTimes)
{
    struct TCase
    {
        const char* Name;
        const char* Sheet;
        // Expected starts in seconds, one for each track the parser should keep; a track it drops
        // has no entry here.
        std::vector<double> Starts;
    };
    // INDEX 00 wins over INDEX 01, so a gap belongs to the track it precedes. Four-part times are
    // hours, minutes, seconds and frames: 1:00:00:15 is 3600 + 15/75 = 3600.2 s. A broken INDEX
    // leaves the track open for a later valid one, which is how 00:30:00 still gives 30. Lines may
    // end in LF, CR LF or a lone CR.
    const TCase cases[] = {
        {"INDEX 00 before 01 starts the track",
         "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 01:00:00\n"
         "INDEX 01 01:02:00\n",
         {0, 60}},
        {"the first track starts at 0 whatever its INDEX",
         "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 01:00:00\n", {0, 60}},
        {"hours in front, frames at the end",
         "TRACK 01 AUDIO\nINDEX 01 0:0:0\nTRACK 02 AUDIO\nINDEX 01 1:00:00:15\n", {0, 3600.2}},
        {"a track without INDEX is left out",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTRACK 03 AUDIO\nINDEX 01 03:00:00\nTRACK 04 AUDIO\n",
         {0, 180}},
        {"broken and huge times are skipped",
         "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 99999999999999999999:00:00\n"
         "INDEX 01 0x:10:00\nINDEX 01 1:2:3:4:5\nINDEX 01\nINDEX 01 00:30:00\n",
         {0, 30}},
        {"lines of nonsense, blank lines and CR line ends",
         "\r\n\"\r\nTRACK\r\nTRACK 01 AUDIO\r\n\tINDEX\t01\t00:00:00\r\nTITLE \"\r\nPERFORMER\r\nFILE \"\r\n"
         "TRACK 02 AUDIO\rINDEX 01 00:10:00\r",
         {0, 10}},
        {"a sheet without tracks", "TITLE \"x\"\nINDEX 01 00:10:00\n", {}},
    };
    for (const TCase& c : cases) {
        TCueParser parser;
        parser.SetCue(QString::fromUtf8(c.Sheet));
        const std::vector<double> starts = Starts(parser);
        // Stops the test on a wrong count, because the loop below indexes the expected starts by
        // the parser's count.
        ASSERT_EQ(starts.size(), c.Starts.size()) << c.Name;
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], c.Starts[i], 1e-9) << c.Name << " track " << i;
    }
}

TEST(CueSheet, SeveralFilesKeepTheirOwnTimes)
{
    TCueParser parser;
    parser.SetCue(QString::fromUtf8(kTwoFileSheet));
    ASSERT_EQ(parser.Count(), 5);
    const char* files[] = {"one.wav", "one.wav", "two.wav", "two.wav", "three.wav"};
    // Track 3 starts at its INDEX 00, not two seconds later. Track 5 keeps its 1 s: the start
    // forced to 0 is for the first track of the sheet, not of each file.
    const double starts[] = {0, 120, 0, 180, 1};
    const bool last[] = {false, true, false, true, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parser.GetItem(i)->FileName, files[i]) << i;
        EXPECT_DOUBLE_EQ(parser.GetItem(i)->Start, starts[i]) << i;
        EXPECT_EQ(parser.GetItem(i)->LastInFile, last[i]) << i;
    }
    // Durations are differences within one file: 120 - 0 for track 1 and 180 - 0 for track 3.
    EXPECT_DOUBLE_EQ(parser.GetItem(0)->Duration, 120);
    EXPECT_DOUBLE_EQ(parser.GetItem(2)->Duration, 180);
}

TEST(CueSheet, LoadsFilesByTheirByteOrderMark)
{
    QTemporaryDir dir;
    const QString sheet = QStringLiteral("TITLE \"Альбом\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
    };
    QByteArray utf16 = QByteArray("\xFF\xFE");
    for (QChar c : sheet)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    // One album title in three encodings. The last has no mark and holds Windows-1251 bytes, so it
    // reads correctly only when that is the ANSI code page in use.
    const TCase cases[] = {{"utf8.cue", QByteArray("\xEF\xBB\xBF") + sheet.toUtf8()},
                           {"utf16.cue", utf16},
                           {"ansi.cue", QByteArray("TITLE \"\xC0\xEB\xFC\xE1\xEE\xEC\"\nTRACK 01 AUDIO\n"
                                                   "INDEX 01 00:00:00\n")}};
    for (const TCase& c : cases) {
        QFile file(dir.filePath(c.Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        TCueParser parser;
        ASSERT_TRUE(parser.LoadFromFile(dir.filePath(c.Name))) << c.Name;
        EXPECT_EQ(parser.Album(), "Альбом") << c.Name;
        EXPECT_EQ(parser.Count(), 1) << c.Name;
    }
    TCueParser parser;
    // Filled first, so the zero count after the failed load shows that old tracks are dropped.
    parser.SetCue(sheet);
    EXPECT_FALSE(parser.LoadFromFile(dir.filePath("missing.cue")));
    EXPECT_EQ(parser.Count(), 0);
}

// cuebreakpoints --prepend-gaps prints, for each track after the first of its file, where it
// begins (its INDEX 00 when present) as m:ss.ff; our starts must be the same points.
TEST(CueSheet, TimesAgreeWithCuebreakpoints)
{
    const QString tool = QStringLiteral("/usr/bin/cuebreakpoints");
    ASSERT_TRUE(QFile::exists(tool)) << "cuetools is not installed (scripts/install-deps.sh)";
    const char* sheets[] = {
        kAlbumSheet,
        kTwoFileSheet,
        "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 04:10:12\n"
        "INDEX 01 04:12:00\nTRACK 03 AUDIO\nINDEX 01 09:59:74\nTRACK 04 AUDIO\nINDEX 00 75:00:01\nINDEX 01 75:01:00\n",
        "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nTRACK 03 AUDIO\n"
        "INDEX 01 03:00:00\n",
    };
    QTemporaryDir dir;
    for (const char* sheet : sheets) {
        QFile file(dir.filePath("s.cue"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sheet);
        file.close();
        QProcess process;
        process.start(tool, {QStringLiteral("--prepend-gaps"), file.fileName()});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString expected = QString::fromUtf8(process.readAllStandardOutput());

        TCueParser parser;
        parser.SetCue(QString::fromUtf8(sheet));
        QString ours;
        // Begins at 1 because the first track of the sheet gets no break point.
        for (int i = 1; i < parser.Count(); ++i) {
            const TCueItemData& track = *parser.GetItem(i);
            if (track.FileName != parser.GetItem(i - 1)->FileName && track.Start == 0)
                continue; // a file's first track at its very start is no break point
            // Rounding comes before the split, since a product such as 200.6 * 75 may land just
            // under 15045 and would lose a frame if cut. 15045 frames give 200 s and 45 frames,
            // printed as 3:20.45. Minutes are not folded into hours, so 75:00:01 prints as
            // 75:00.01.
            const qint64 frames = qRound64(track.Start * 75);
            ours += QStringLiteral("%1:%2.%3\n")
                        .arg(frames / 75 / 60)
                        .arg(frames / 75 % 60, 2, 10, QLatin1Char('0'))
                        .arg(frames % 75, 2, 10, QLatin1Char('0'));
        }
        EXPECT_EQ(ours, expected) << sheet;
    }
}
