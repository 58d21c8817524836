// The cue cache and virtual track paths: sheets in ".cue" files and embedded in a FLAC file
// (read through the delivered plug-in), audio files found under other extensions and
// relative names, several FILEs per sheet, and the paths that must not resolve.
#include "catalogue/KXDataBase.h"
#include "filework/KXCueCache.h"
#include "filework/KXPlugInManager.h"
#include "PlugInTestSupport.h"
#include "util/KXError.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes cue sheets and dummy audio files into temporary folders and checks what ResolveCuePart
// and the cue cache make of them. Files are written by host path, while the cache is asked in
// Windows form, with the host root as drive Z:. A virtual track path is the sheet's path, a
// backslash, a track number counted from zero and ".cuepart". Start must come first in each test:
// it loads the plug-ins, builds the cache on their file support and installs it for the whole
// process, because ResolveCuePart is handed no cache.
QString WindowsPath(const QString& hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Truncates, so a second write to the same path replaces the old contents. A failed ASSERT returns
// from this helper alone; the calling test goes on.
void WriteFile(const QString& hostPath, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(hostPath).path());
    QFile file(hostPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

const QByteArray kAlbumSheet = "REM GENRE Rock\nTITLE \"Album\"\nPERFORMER \"Band\"\nFILE \"album.wav\" WAVE\n"
                               "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n    INDEX 01 03:20:45\n"
                               "  TRACK 03 AUDIO\n    INDEX 01 07:00:00\n";

struct TResolved
{
    bool Ok = false;
    double Start = -1;
    double End = -1;
    QString Source;
};

TResolved Resolve(const QString& path)
{
    TResolved r;
    r.Ok = ResolveCuePart(path, r.Start, r.End, r.Source);
    return r;
}

// A catalogue, a plug-in manager with the given test plug-ins and the process's cue cache.
class CueCache : public ::testing::Test
{
protected:
    void Start(const QStringList& plugIns)
    {
        // The plug-ins must lie in the folder before LoadPlugIns reads it. "gen_plexor" is the
        // built library, copied in; other names are left to the test folder's Add.
        for (const QString& name : plugIns)
            if (name == "gen_plexor")
                ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_BUILD_DIR "/plugins/gen_plexor.so"),
                                        FPlugIns.PathOf("gen_plexor.so")));
            else
                FPlugIns.Add(name);
        FManager = std::make_unique<TKXPlugInManager>(&FDataBase, FPlugIns.GuardDir());
        FManager->LoadPlugIns(FPlugIns.Dir());
        FCache = std::make_unique<TCueFilesCashe>(FManager->FileSupport());
        SetCueFilesCashe(FCache.get());
    }
    // The process-wide pointer is cleared first so that it never points to a destroyed cache; the
    // cache goes before the manager whose file support it was built on.
    void TearDown() override
    {
        SetCueFilesCashe(nullptr);
        FCache.reset();
        FManager.reset();
    }
    QString Host(const QString& name) const { return FMusic.filePath(name); }
    QString Win(const QString& name) const { return WindowsPath(Host(name)); }

    QTemporaryDir FMusic;
    TTestPlugInFolder FPlugIns;
    // Declared ahead of the manager, which is given its address, so that it is destroyed after it.
    TKXDataBase FDataBase;
    std::unique_ptr<TKXPlugInManager> FManager;
    std::unique_ptr<TCueFilesCashe> FCache;
};

} // namespace

TEST_F(CueCache, ResolvesTracksOfACueFile)
{
    Start({"fmt_breader"}); // claims mp3 and flac
    WriteFile(Host("CD/album.cue"), kAlbumSheet);
    WriteFile(Host("CD/album.flac"), "audio"); // the sheet names album.wav: it was converted

    const struct
    {
        int Track;
        double Start;
        double End;
    } tracks[] = {{0, 0, 200.6}, {1, 200.6, 420}, {2, 420, kCueOpenEnd}};
    for (const auto& t : tracks) {
        const TResolved r = Resolve(Win("CD/album.cue") + QStringLiteral("\\%1.cuepart").arg(t.Track));
        ASSERT_TRUE(r.Ok) << t.Track;
        EXPECT_NEAR(r.Start, t.Start, 1e-9) << t.Track;
        // Exact equality is tried first, so the open-end mark matches as itself without any
        // arithmetic on it.
        EXPECT_TRUE(r.End == t.End || std::abs(r.End - t.End) < 1e-9) << t.Track;
        EXPECT_EQ(r.Source, Win("CD/album.flac")) << t.Track;
    }
    // Three lookups in one sheet share a single entry.
    EXPECT_EQ(FCache->Count(), 1);

    // In turn: not a number, one past the last track (0 to 2 exist), negative, a sheet that is not
    // on disk, and no sheet path at all.
    const QString refused[] = {Win("CD/album.cue") + "\\x.cuepart", Win("CD/album.cue") + "\\3.cuepart",
                               Win("CD/album.cue") + "\\-1.cuepart", Win("CD/other.cue") + "\\0.cuepart",
                               QStringLiteral("0.cuepart")};
    for (const QString& path : refused)
        EXPECT_FALSE(Resolve(path).Ok) << path.toStdString();

    // Without an installed cache even a path that resolved above fails.
    SetCueFilesCashe(nullptr);
    EXPECT_FALSE(Resolve(Win("CD/album.cue") + "\\0.cuepart").Ok);
}

TEST_F(CueCache, FindsAudioFilesByTheCandidateNames)
{
    Start({"fmt_breader"});
    struct TCase
    {
        const char* Name;
        const char* FileLine;
        const char* Present; // relative to the music folder; null: none
        const char* Expected;
    };
    // Each case puts one audio file on disk, so a match shows that this candidate is tried, not
    // which of two would win. In the "D:\Rips" case both the folder and the extension differ from
    // the file found.
    const TCase cases[] = {
        {"as written", "album.wav", "CD/album.wav", "CD/album.wav"},
        {"relative to the sheet, not the current folder", "sub/disc 1.flac", "CD/sub/disc 1.flac",
         "CD/sub/disc 1.flac"},
        {"another extension", "album.wav", "CD/album.mp3", "CD/album.mp3"},
        {"the file name in the sheet's folder", "D:\\Rips\\album.wav", "CD/album.flac", "CD/album.flac"},
        {"the sheet's own name", "gone.wav", "CD/sheet.flac", "CD/sheet.flac"},
    };
    for (const TCase& c : cases) {
        QTemporaryDir music;
        const QString sheet = WindowsPath(music.filePath("CD/sheet.cue"));
        // The sheet can be empty because the FILE text is passed in directly.
        WriteFile(music.filePath("CD/sheet.cue"), "");
        WriteFile(music.filePath(c.Present), "audio");
        EXPECT_EQ(FCache->FindCueAudioFile(sheet, QString::fromUtf8(c.FileLine)),
                  WindowsPath(music.filePath(c.Expected)))
            << c.Name;
    }
    // Nothing exists: the last candidate tried is kept, so the player fails on it later.
    QTemporaryDir music;
    // Only the start is compared: the last candidate takes the sheet's name, "s.", and not
    // "a.wav", but its extension is left open.
    EXPECT_TRUE(FCache->FindCueAudioFile(WindowsPath(music.filePath("s.cue")), "a.wav")
                    .startsWith(WindowsPath(music.filePath("s."))));
}

TEST_F(CueCache, SeveralFilesResolveToTheirOwnFiles)
{
    Start({"fmt_breader"});
    // Track numbers run on through the sheet while times start again at zero in each FILE. Track
    // 02 therefore has an open end: track 03 follows it, but in another file.
    WriteFile(Host("CD/live.cue"), "FILE \"one.flac\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                   " TRACK 02 AUDIO\n  INDEX 01 02:00:00\n"
                                   "FILE \"two.flac\" WAVE\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n"
                                   " TRACK 04 AUDIO\n  INDEX 01 03:00:00\n");
    WriteFile(Host("CD/one.flac"), "audio");
    WriteFile(Host("CD/two.flac"), "audio");
    const struct
    {
        double Start;
        double End;
        const char* File;
    } tracks[] = {{0, 120, "CD/one.flac"}, {120, kCueOpenEnd, "CD/one.flac"}, {0, 180, "CD/two.flac"},
                  {180, kCueOpenEnd, "CD/two.flac"}};
    for (int i = 0; i < 4; ++i) {
        const TResolved r = Resolve(Win("CD/live.cue") + QStringLiteral("\\%1.cuepart").arg(i));
        ASSERT_TRUE(r.Ok) << i;
        EXPECT_DOUBLE_EQ(r.Start, tracks[i].Start) << i;
        EXPECT_EQ(r.End, tracks[i].End) << i;
        EXPECT_EQ(r.Source, Win(tracks[i].File)) << i;
    }
    // The entry as a whole reports the first FILE as its source.
    EXPECT_EQ(FCache->GetItem(FCache->IndexOf(Win("CD/live.cue"))).SourceFile(), Win("CD/one.flac"));
}

TEST_F(CueCache, AddReadsAgainAndDropsWhatItCannotRead)
{
    Start({"fmt_breader"});
    // No audio file is written in this test, so a sheet is accepted even when its FILE is absent.
    WriteFile(Host("a.cue"), kAlbumSheet);
    const int index = FCache->Add(Win("a.cue"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(FCache->GetItem(index).Count(), 3);
    EXPECT_EQ(FCache->IndexOf(Win("A.CUE")), index);

    WriteFile(Host("a.cue"), "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    // Adding a known path reads the sheet again in place: the index stays and the track count
    // falls from 3 to 1, which puts track 1 out of range.
    ASSERT_EQ(FCache->Add(Win("a.cue")), index);
    EXPECT_EQ(FCache->GetItem(index).Count(), 1);
    EXPECT_THROW(FCache->GetItem(index).GetTimeParam(1), EKXError);

    WriteFile(Host("empty.cue"), "garbage\n\"\"\"\n");
    EXPECT_EQ(FCache->Add(Win("empty.cue")), -1);
    EXPECT_EQ(FCache->Add(Win("missing.cue")), -1);
    EXPECT_EQ(FCache->Add(Win("a.mp3")), -1); // no embedded sheet (and no file)
    // The three failed calls left no entries behind.
    EXPECT_EQ(FCache->Count(), 1);
}

TEST_F(CueCache, ReadsASheetEmbeddedInAFlacFile)
{
    for (const char* tool : {"/usr/bin/sox", "/usr/bin/flac", "/usr/bin/metaflac"})
        ASSERT_TRUE(QFile::exists(tool)) << tool << " missing (scripts/install-deps.sh)";
    Start({"gen_plexor"});
    QDir().mkpath(Host("CD"));
    const QString wav = Host("CD/tone.wav");
    const QString flac = Host("CD/album.flac");
    // A one-second tone is enough, although the sheet's times run to 420 s: they come from the
    // sheet and are not checked against the audio.
    ASSERT_EQ(QProcess::execute("/usr/bin/sox", {"-n", "-r", "8000", "-c", "1", wav, "synth", "1", "sine", "440"}), 0);
    ASSERT_EQ(QProcess::execute("/usr/bin/flac", {"-s", "-f", "-o", flac, wav}), 0);
    ASSERT_EQ(QProcess::execute("/usr/bin/metaflac",
                                {"--set-tag=CUESHEET=" + QString::fromUtf8(kAlbumSheet), flac}),
              0);

    // The FLAC file stands where the sheet's path would and is also the source, whatever the
    // embedded FILE line says.
    const TResolved r = Resolve(Win("CD/album.flac") + "\\1.cuepart");
    ASSERT_TRUE(r.Ok);
    EXPECT_NEAR(r.Start, 200.6, 1e-9);
    EXPECT_NEAR(r.End, 420, 1e-9);
    EXPECT_EQ(r.Source, Win("CD/album.flac"));
}
