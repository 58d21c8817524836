// The add run over a folder tree of real MP3 files, read through the delivered plug-in.
#include "filework/KXAddFilesRun.h"

#include "catalogue/KXPlayLists.h"
#include "playlists/M3UPlayList.h"
#include "UpdateRunTestSupport.h"
#include "util/KXError.h"
#include "util/KXFormatUtils.h"
#include "util/KXTaskGroup.h"

#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <map>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Copies never overwrite: QFile::copy fails on an existing target, so each target must be new in
// its folder. A failed ASSERT leaves only this helper, and the calling test runs on with the
// failure recorded.
void PutFixture(const QString& fixture, const QString& target)
{
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/") + fixture, target)) << target.toStdString();
    // A copy takes over the fixture's permissions. Owner read and write are set so that a
    // read-only fixture still gives a file that HoldAccessTimes can open for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

// Takes a host path and looks it up in the program's path form. The tests rely on nullptr for a
// path the catalogue does not hold.
TDBFieldID ItemOf(TKXDataBase& db, const QString& hostPath)
{
    return db.FindFile(WindowsPath(hostPath));
}

// The paths (below root) of the items an add run of the host folder root merges, in order.
QStringList AddedBelow(const QString& root)
{
    // A fresh data set for each call, so the result holds nothing from an earlier run.
    TTestDataSet dataSet;
    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    run.SetFileList({WindowsPath(root)});
    RunToEnd(run);
    // Each path loses the root and the separator after it, hence the + 1 below; what remains is
    // like x\1.mp3.
    QStringList added;
    for (TDBFieldID id : run.MergeResults())
        added << dataSet.DataBase().AbsPath(id).mid(WindowsPath(root).size() + 1);
    return added;
}

} // namespace

// Six audio fixtures are laid out and four become items: the two album files, the hidden file
// directly in music, and the file outside, which only the play list names. The file in a hidden
// folder and the one with the extension mp3x must stay out.
TEST(AddFilesRun, AddsAFolderTreeWithTagsNamesAndPlayListsAndMergesIt)
{
    QTemporaryDir root;
    const QString music = root.filePath("music");
    const QString album = music + S("/Ария/1987 - Игра с огнём");
    // This file has no tag, so all its expected texts below have to come from its path.
    PutFixture("untagged.mp3", album + S("/05 - Беспечный ангел.mp3"));
    PutFixture("id3v23.mp3", album + S("/06 - Имя из файла.mp3"));
    PutFixture("id3v24-cyrillic.mp3", music + "/.hidden-file.mp3");
    PutFixture("untagged.mp3", music + "/.hidden-folder/never.mp3");
    PutFixture("untagged.mp3", music + "/not-audio.mp3x");
    PutFixture("id3v1-only.mp3", root.filePath("elsewhere/outside.mp3"));
    TM3UPlayList m3u;
    m3u.Add(WindowsPath(root.filePath("elsewhere/outside.mp3")), QString(), 0);
    // Nothing exists at this path. The entry must give neither an item nor a line in the imported
    // play list, which is why that list is expected to hold one entry and not two.
    m3u.Add(WindowsPath(root.filePath("elsewhere/missing.mp3")), QString(), 0);
    ASSERT_TRUE(m3u.SaveToFile(WindowsPath(music + "/list.m3u")));

    TTestDataSet dataSet;
    // The expected values fit the second format: Ария is %2, 1987 is %5, Игра с огнём is %3, 05 is
    // %n and Беспечный ангел is %1. The first format needs two dashes in the file name, which has
    // one; the third would take the whole name as the title.
    dataSet.TagFormats = {S("%n - %2 - %1"), S("%2\\%5 - %3\\%n - %1"), S("%1")};
    TKXDataBase& db = dataSet.DataBase();
    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    // The album lies inside music, so its files are reachable through both inputs; the count of
    // four below shows they are added once.
    run.SetFileList({WindowsPath(music), WindowsPath(album)});
    std::vector<TDBUpdateThreadWorkMode> modes;
    // Only changes of mode are recorded, so many reports in a row from one mode leave a single
    // entry and the list can be compared with the expected sequence.
    run.FOnProgress = [&](TDBBaseUpdateThread*, TDBUpdateThreadWorkMode mode, const QString&, int, int) {
        if (modes.empty() || modes.back() != mode)
            modes.push_back(mode);
    };
    RunToEnd(run);
    EXPECT_EQ(db.Count(), 0) << "nothing reaches the catalogue before the merge";
    const TDBFieldIDList added = run.MergeResults();

    EXPECT_EQ(added.size(), 4u);
    EXPECT_EQ(db.Count(), 4);
    const TDBFieldID named = ItemOf(db, album + S("/05 - Беспечный ангел.mp3"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(db.Title(named), S("Беспечный ангел"));
    EXPECT_EQ(db.Track(named), "05");
    EXPECT_EQ(db.Album(named), S("Игра с огнём"));
    EXPECT_EQ(db.Date(named), "1987");
    EXPECT_EQ(db.Artist(named), S("Ария"));
    EXPECT_EQ(db.FileSize(named), uint32_t(QFileInfo(album + S("/05 - Беспечный ангел.mp3")).size()));
    // File dates count in days, so the tolerance of 0.001 / 86400 is one millisecond.
    EXPECT_NEAR(db.FileDate(named), DateTimeFromQt(QFileInfo(album + S("/05 - Беспечный ангел.mp3")).lastModified()),
                0.001 / 86400);
    EXPECT_GT(db.AddedTime(named), 0);
    // The worker's mark is one bit among the item's marks, hence the mask; it must not stay on an
    // item that has reached the catalogue.
    EXPECT_EQ(db.CustMark(named) & CustMarkWorker, 0);

    const TDBFieldID tagged = ItemOf(db, album + S("/06 - Имя из файла.mp3"));
    ASSERT_NE(tagged, nullptr);
    EXPECT_FALSE(db.Title(tagged).isEmpty());
    EXPECT_NE(db.Title(tagged), S("Имя из файла")) << "a file with a tag keeps its title";
    EXPECT_EQ(db.SampleRate(tagged), 22050);

    EXPECT_NE(ItemOf(db, music + "/.hidden-file.mp3"), nullptr);
    EXPECT_EQ(ItemOf(db, music + "/.hidden-folder/never.mp3"), nullptr);
    EXPECT_EQ(ItemOf(db, music + "/not-audio.mp3x"), nullptr);
    const TDBFieldID outside = ItemOf(db, root.filePath("elsewhere/outside.mp3"));
    ASSERT_NE(outside, nullptr) << "a play list's entry outside the walked folders is added";

    ASSERT_EQ(db.PlayLists()->Count(), 1);
    TCustomDBPlayList* list = db.PlayLists()->GetItem(0);
    // An imported list is named after its path without the extension and without the drive's
    // colon, as in C:\a\list giving C\a\list, below a group for imported lists.
    QString expectedName = WindowsPath(music + "/list");
    expectedName.remove(QLatin1Char(':'));
    EXPECT_EQ(list->Name(), S("Импортированные M3U\\") + expectedName);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items(0), outside);

    // Saved and loaded again, every item keeps its fields and the play list its entry.
    const QString catalogueFile = WindowsPath(root.filePath("music.dkb"));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The two calls report differently: the save is expected to return 0, the load below 1. The
    // checks cannot share one constant.
    ASSERT_EQ(db.SaveToStream(stream, catalogueFile), 0u);
    // The save leaves the buffer's position at its end; without going back the load would find
    // nothing to read.
    stream.seek(0);
    TKXDataBase loaded;
    uint32_t version = 0;
    ASSERT_EQ(loaded.LoadFromStream(stream, version, catalogueFile), 1u);
    ASSERT_EQ(loaded.Count(), db.Count());
    // Items are paired by path and not by index or id, since an id belongs to the catalogue that
    // made it.
    for (int i = 0; i < db.Count(); ++i) {
        const TDBFieldID before = db.Items(i);
        const TDBFieldID after = loaded.FindFile(db.FilePath(before));
        ASSERT_NE(after, nullptr) << db.FilePath(before).toStdString();
        for (TFields field : {fkxTitle, fkxArtist, fkxAlbum, fkxDate, fkxTrack, fkxFileSize, fkxSampleRate,
                              fkxAddedTime, fkxState})
            EXPECT_EQ(loaded.FieldAsString(field, after, false), db.FieldAsString(field, before, false)) << int(field);
    }
    ASSERT_EQ(loaded.PlayLists()->Count(), 1);
    EXPECT_EQ(loaded.PlayLists()->GetItem(0)->Name(), list->Name());
    ASSERT_EQ(loaded.PlayLists()->GetItem(0)->Count(), 1);
    // The entry is compared by path for the same reason: the loaded list points at items of the
    // loaded catalogue.
    EXPECT_EQ(loaded.FilePath(loaded.PlayLists()->GetItem(0)->Items(0)), db.FilePath(outside));

    const std::vector<TDBUpdateThreadWorkMode> expectedModes = {wmReadTag, wmM3UListImport};
    EXPECT_EQ(modes, expectedModes) << "the short walk reports nothing; tags and play lists every item";
}

TEST(AddFilesRun, WalksALinkedFolderOnceAndAddsNoBrokenLink)
{
    QTemporaryDir root;
    // The names are made out of order and in mixed case on purpose: a plain comparison of
    // characters would put C.mp3 and Y before a.mp3.
    for (const char* name : {"b.mp3", "a.mp3", "C.mp3", "x/1.mp3", "Y/2.mp3"})
        PutFixture("untagged.mp3", root.filePath(name));
    // A link to a folder walked already adds nothing twice; a broken link adds nothing.
    ASSERT_TRUE(QFile::link(root.filePath("x"), root.filePath("link")));
    ASSERT_TRUE(QFile::link(root.filePath("gone.mp3"), root.filePath("broken.mp3")));
    // In the catalogue's order: by path, case folded.
    EXPECT_EQ(AddedBelow(root.path()), QStringList({"a.mp3", "b.mp3", "C.mp3", "x\\1.mp3", "Y\\2.mp3"}));
}

// The extension has to match as a whole: mp3x is too long, mp too short, f has none and g. has an
// empty one, while MP3 and Mp3 count as mp3.
TEST(AddFilesRun, TakesTheExtensionsOfFilesWithoutCase)
{
    QTemporaryDir root;
    for (const char* name : {"a.MP3", "b.Mp3", "c.mp3", "d.mp3x", "e.mp", "f", "g.", "h.\xD0\x9C\xD0\xA03"})
        PutFixture("untagged.mp3", root.filePath(QString::fromUtf8(name)));
    EXPECT_EQ(AddedBelow(root.path()), QStringList({"a.MP3", "b.Mp3", "c.mp3"}));
}

// A listed play list is known without case; the files after it in its folder keep their own
// paths.
TEST(AddFilesRun, APlayListAmongAFoldersFilesAddsItsEntries)
{
    QTemporaryDir root;
    for (const char* name : {"a.mp3", "z.mp3", ".hidden/x.mp3"})
        PutFixture("untagged.mp3", root.filePath(name));
    TM3UPlayList m3u;
    // The walk does not enter hidden folders, so x.mp3 can reach the catalogue only through this
    // entry.
    m3u.Add(WindowsPath(root.filePath(".hidden/x.mp3")), QString(), 0);
    ASSERT_TRUE(m3u.SaveToFile(WindowsPath(root.filePath("List.M3U"))));
    EXPECT_EQ(AddedBelow(root.path()), QStringList({".hidden\\x.mp3", "a.mp3", "z.mp3"}));
}

TEST(AddFilesRun, FillsTheFullAlbumNameOfNewItemsUnlessTurnedOff)
{
    // Each pass builds its own folder, data set and run, so the pass with filling turned off
    // cannot see a name filled by the other.
    for (const bool onUpdate : {true, false}) {
        QTemporaryDir root;
        const QString file = root.filePath(S("Ария/1987 - Игра с огнём/05 - Беспечный ангел.mp3"));
        PutFixture("untagged.mp3", file);
        TTestDataSet dataSet;
        dataSet.TagFormats = {S("%2\\%5 - %3\\%n - %1")};
        TDBAddFilesThread run;
        run.SetDataSet(&dataSet);
        // Set before the run starts, as the items are filled in the course of it.
        run.AutoFill.OnUpdate = onUpdate;
        run.SetFileList({WindowsPath(root.path())});
        RunToEnd(run);
        run.MergeResults();

        const TDBFieldID item = ItemOf(dataSet.DataBase(), file);
        ASSERT_NE(item, nullptr);
        // The album is checked first: without it, an empty full name in the second pass would
        // prove nothing about the setting.
        ASSERT_EQ(dataSet.DataBase().Album(item), S("Игра с огнём"));
        EXPECT_EQ(dataSet.DataBase().FullAlbumName(item).isEmpty(), !onUpdate) << onUpdate;
    }
}

TEST(AddFilesRun, ACueSheetAddsItsAudioFileAndOneCutTrackPerTrack)
{
    QTemporaryDir root;
    const QString folder = root.filePath("cue");
    PutFixture("id3v23.mp3", folder + "/x.mp3");
    QFile sheet(folder + "/x.cue");
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // The sheet names x.flac while the folder holds x.mp3. Track 1 has no performer of its own and
    // takes the sheet's; track 2 overrides it. Index times are minutes, seconds and frames, at 75
    // frames a second.
    sheet.write("PERFORMER \"Sheet Artist\"\r\nTITLE \"Sheet Album\"\r\nREM GENRE Rock\r\n"
                "FILE \"x.flac\" WAVE\r\n"
                "  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    PERFORMER \"Guest\"\r\n    INDEX 01 00:00:30\r\n");
    // Closing writes out the buffered bytes, so the run reads a complete sheet.
    sheet.close();

    TTestDataSet dataSet;
    TKXDataBase& db = dataSet.DataBase();
    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    run.SetFileList({WindowsPath(folder)});
    RunToEnd(run);
    run.MergeResults();

    // One audio file and two cut tracks; the sheet itself does not become an item.
    ASSERT_EQ(db.Count(), 3);
    const TDBFieldID audio = ItemOf(db, folder + "/x.mp3");
    ASSERT_NE(audio, nullptr) << "the sheet's missing x.flac is found as x.mp3";
    const QString sheetPath = WindowsPath(folder + "/x.cue");
    // Cut tracks are addressed as if the sheet were a folder, with a number counted from 0. TRACK
    // 02 is therefore 1.cuepart, although its track field reads 2.
    const TDBFieldID first = db.FindFile(sheetPath + "\\0.cuepart");
    const TDBFieldID second = db.FindFile(sheetPath + "\\1.cuepart");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(db.Title(first), "First");
    EXPECT_EQ(db.Artist(first), "Sheet Artist");
    EXPECT_EQ(db.Title(second), "Second");
    EXPECT_EQ(db.Artist(second), "Guest");
    EXPECT_EQ(db.Album(second), "Sheet Album");
    EXPECT_EQ(db.Track(second), "2");
    EXPECT_EQ(db.SampleRate(second), db.SampleRate(audio));
    // The first track ends where the second begins, at frame 30: 30 / 75 = 0.4 seconds.
    EXPECT_NEAR(db.Time(first), 0.4, 1e-6);
    EXPECT_NEAR(db.Time(second), db.Time(audio) - 0.4, 1e-6) << "the last track runs to the file's end";
}

TEST(AddFilesRun, CancelDuringTheWalkReadsNoTagAndMergesNothing)
{
    QTemporaryDir root;
    // The test depends on the walk reporting at least once before any tag is read. A small tree
    // reports nothing while it is walked, as the first test shows, so cutting the number of
    // folders can make this test fail.
    for (int i = 0; i < 40; ++i)
        PutFixture("id3v23.mp3", root.filePath(QStringLiteral("f%1/a.mp3").arg(i)));
    TTestDataSet dataSet;
    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    run.SetFileList({WindowsPath(root.path())});
    bool tagModeSeen = false;
    run.FOnProgress = [&](TDBBaseUpdateThread* sender, TDBUpdateThreadWorkMode mode, const QString&, int, int) {
        // The flag stays set once a tag report is seen, and it is updated before the abort, so a
        // report that arrives after the first one counts too.
        tagModeSeen = tagModeSeen || mode == wmReadTag;
        sender->Abort();
    };
    RunToEnd(run);
    EXPECT_FALSE(tagModeSeen);
    EXPECT_TRUE(run.MergeResults().empty());
    EXPECT_EQ(dataSet.DataBase().Count(), 0);
    // Files found before the cancel may remain in the run's own catalogue. The fixture has a tag
    // with a title, so an empty title shows that the tag was not taken.
    for (int i = 0; i < run.DBUpdates()->Count(); ++i)
        EXPECT_TRUE(run.DBUpdates()->Title(run.DBUpdates()->Items(i)).isEmpty());
}

namespace {

// An add run over a tree of 300 tagged files, ten to a folder: more than the tags read ahead
// at a time.
struct TTreeRun
{
    // Members are destroyed in reverse order: the run goes first, while the data set it was given
    // still exists, and the folder with the files goes last. Keep this order.
    QTemporaryDir Root;
    TTestDataSet DataSet;
    TDBAddFilesThread Run;

    TTreeRun()
    {
        // File 123 becomes f12/a123.mp3: the folder is i / 10, and the running number keeps names
        // unique over the whole tree.
        for (int i = 0; i < 300; ++i)
            PutFixture("id3v23.mp3", Root.filePath(QStringLiteral("f%1/a%2.mp3").arg(i / 10).arg(i)));
        Run.SetDataSet(&DataSet);
        Run.SetFileList({WindowsPath(Root.path())});
    }
};

} // namespace

// Tags are read ahead of the run on helper threads: a cancel at the first item still takes
// none of them into an item, and merges nothing.
TEST(AddFilesRun, CancelAtTheFirstTagTakesNoTagReadAhead)
{
    TTreeRun tree;
    TDBAddFilesThread& run = tree.Run;
    run.FOnProgress = [&](TDBBaseUpdateThread* sender, TDBUpdateThreadWorkMode mode, const QString&, int, int) {
        // The walk's own reports pass untouched, so the abort falls exactly on the first tag
        // report.
        if (mode == wmReadTag)
            sender->Abort();
    };
    RunToEnd(run);
    EXPECT_TRUE(run.MergeResults().empty());
    // The walk was complete by then, so all 300 files are present in the run's own catalogue; only
    // their tags are missing.
    ASSERT_EQ(run.DBUpdates()->Count(), 300);
    for (int i = 0; i < run.DBUpdates()->Count(); ++i) {
        const TDBFieldID id = run.DBUpdates()->Items(i);
        EXPECT_TRUE(run.DBUpdates()->Title(id).isEmpty()) << i;
        // The worker's mark must be clear after a cancel as well, just as it is on merged items.
        EXPECT_EQ(run.DBUpdates()->CustMark(id) & CustMarkWorker, 0) << i;
    }
}

// Tags are read ahead on helper threads, yet every item's report comes from the run, on the
// main thread, in the run's order: the last item first, counting up to all of them.
TEST(AddFilesRun, ReportsEveryTagReadInTheRunsOrder)
{
    TTreeRun tree;
    TDBAddFilesThread& run = tree.Run;
    TTestDataSet& dataSet = tree.DataSet;
    QStringList reported;
    std::vector<int> counts;
    bool onMainThread = true;
    run.FOnProgress = [&](TDBBaseUpdateThread*, TDBUpdateThreadWorkMode mode, const QString& item, int max, int cur) {
        // Reports from the walk are left out, so that the texts and counts gathered here belong to
        // tags alone.
        if (mode != wmReadTag)
            return;
        // Combined with its earlier value, so one report from another thread is enough to fail the
        // check at the end.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        reported << item;
        counts.push_back(cur);
        EXPECT_EQ(max, 300);
    };
    RunToEnd(run);
    EXPECT_TRUE(onMainThread);
    const TDBFieldIDList added = run.MergeResults();
    ASSERT_EQ(added.size(), 300u);
    ASSERT_EQ(reported.size(), 300);
    for (int i = 0; i < 300; ++i) {
        // The merge gives the items in path order and the run reads from the last one back: report
        // 0 is added[299], report 299 is added[0], and the current count goes from 1 to 300.
        EXPECT_EQ(reported[i], dataSet.DataBase().AbsPath(added[size_t(299 - i)])) << i;
        EXPECT_EQ(counts[size_t(i)], i + 1);
    }
}

// Three items cover the cases: one present but marked broken, one missing inside the input folder,
// and one missing outside it. The first has to be cleared, the second marked and listed as dead,
// the third left as it was.
TEST(AddFilesRun, ChecksTheLinksOfTheCatalogueItemsUnderItsFolders)
{
    QTemporaryDir root;
    PutFixture("untagged.mp3", root.filePath("in/here.mp3"));
    TTestDataSet dataSet(false);
    TKXDataBase& db = dataSet.DataBase();
    TKXMultiQueryParam query;
    const TDBFieldID here = db.AddFile(WindowsPath(root.filePath("in/here.mp3")), query);
    // Only here.mp3 was put on disk; this path and the next name files that do not exist.
    const TDBFieldID gone = db.AddFile(WindowsPath(root.filePath("in/gone.mp3")), query);
    const TDBFieldID outside = db.AddFile(WindowsPath(root.filePath("out/gone.mp3")), query);
    db.SetBrokenLinkSilent(here, true);

    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    run.SetFileList({WindowsPath(root.filePath("in"))});
    RunToEnd(run);
    ASSERT_NE(run.DeadFiles(), nullptr);
    EXPECT_EQ(run.DeadFiles()->List, TDBFieldIDList{gone});
    EXPECT_FALSE(db.BrokenLink(here));
    EXPECT_TRUE(db.BrokenLink(gone));
    EXPECT_FALSE(db.BrokenLink(outside)) << "only the input folders are checked";
    // Dead files are only listed and marked. They stay in the catalogue, and the file known
    // already is not added again.
    EXPECT_EQ(db.Count(), 3);
}

TEST(AddFilesRun, NestedInputPathsAreWalkedOnce)
{
    struct TCase
    {
        QStringList Input;
        QStringList Kept;
    };
    // These cases work on path texts alone. A parent wins even when it comes second; Music2 is not
    // inside Music, since the match must end at a separator; of two paths differing in case the
    // first stays; a drive root already ends in its separator; a.mp3x only begins like a.mp3.
    const TCase cases[] = {
        {{"D:\\Music\\Rock", "D:\\Music"}, {"D:\\Music"}},
        {{"D:\\Music", "D:\\Music2"}, {"D:\\Music", "D:\\Music2"}},
        {{"D:\\music", "D:\\MUSIC"}, {"D:\\music"}},
        {{"D:\\", "D:\\Music\\a.mp3"}, {"D:\\"}},
        {{"D:\\Music\\a.mp3", "D:\\Music\\a.mp3x"}, {"D:\\Music\\a.mp3", "D:\\Music\\a.mp3x"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RemoveNestedPaths(c.Input), c.Kept) << c.Input.join(';').toStdString();
}

namespace {

// Every field's text of every item of the run's child catalogue, by path, without the times
// the run itself stamps.
std::map<QString, QStringList> FieldTextsOf(TKXDataBase& db)
{
    std::map<QString, QStringList> items;
    for (int i = 0; i < db.Count(); ++i) {
        const TDBFieldID id = db.Items(i);
        QStringList texts;
        // The loop runs over the field numbers up to fkxNull, so a field added before it is
        // compared without a change here.
        for (int f = 0; f < fkxNull; ++f) {
            const auto field = TFields(f);
            if (field == fkxAddedTime || field == fkxLastChangeListTime || field == fkxHotPoint)
                continue;
            try {
                texts << db.FieldAsString(field, id, false);
            } catch (const EKXError&) {
                // A field that has no text for this item leaves an empty one in its place, which
                // keeps the later texts at the same positions in both runs.
                texts << QString();
            }
        }
        // State, rate and size go in as plain numbers too, in case their texts look alike for
        // different values.
        texts << QString::number(db.State(id)) << QString::number(db.Rate(id)) << QString::number(db.FileSize(id));
        // Keyed by path, so the comparison does not depend on the order of items in the catalogue.
        items[db.FilePath(id)] = texts;
    }
    return items;
}

// Runs an add over root with the given thread limit and returns the texts from the run's own
// catalogue, without a merge. They are copied out before the run and its data set end with this
// function.
std::map<QString, QStringList> AddRunFieldTexts(const QString& root, int threads)
{
    TKXTaskGroup::LimitMachineThreads(threads);
    TTestDataSet dataSet;
    dataSet.TagFormats = {S("%2 - %1")};
    TDBAddFilesThread run;
    run.SetDataSet(&dataSet);
    run.SetFileList({WindowsPath(root)});
    RunToEnd(run);
    // The limit is a static setting shared by the whole process; left in place it would hold for
    // the tests that follow.
    TKXTaskGroup::LimitMachineThreads(0);
    return FieldTextsOf(*run.DBUpdates());
}

// A read moves a file's access time (its last-played time) on most mounts, so the second run
// could see another minute than the first. An access time ahead of the file's changes and of
// now is left where it is by a read.
void HoldAccessTimes(const QString& root)
{
    const QDateTime ahead = QDateTime::currentDateTime().addDays(2);
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        // setFileTime works only on an open file. ReadWrite does not empty the file, as WriteOnly
        // alone would.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(ahead, QFileDevice::FileAccessTime));
    }
}

} // namespace

// Tags read ahead on helper threads and taken back in groups give every item exactly what the
// run's own reads, one file after another, give it.
TEST(AddFilesRun, ReadingAheadFillsTheCatalogueAsReadingOneByOne)
{
    QTemporaryDir root;
    const char* fixtures[] = {"id3v23.mp3", "id3v24-cyrillic.mp3", "id3v1-only.mp3", "untagged.mp3"};
    // The four kinds of fixture alternate, and the number sets the folders: song 117 lies in
    // Исполнитель 2/Альбом 14, as 117 / 40 is 2 and 117 / 8 is 14. The sheet below is put beside
    // that song.
    for (int i = 0; i < 120; ++i)
        PutFixture(fixtures[i % 4], root.filePath(QStringLiteral("Исполнитель %1/Альбом %2/Артист - Песня %3.mp3")
                                                      .arg(i / 40).arg(i / 8).arg(i)));
    QFile cover(root.filePath(S("Исполнитель 0/Альбом 0/folder.jpg")));
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write("\xFF\xD8\xFF\xE0");
    cover.close();
    // A sheet met late in the walk reads its audio file's tag there: the reads taken during
    // the walk before it stand no more.
    QFile sheet(root.filePath(S("Исполнитель 2/Альбом 14/Артист - Песня 117.cue")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("PERFORMER \"Sheet Artist\"\r\nTITLE \"Sheet Album\"\r\nFILE \"x.flac\" WAVE\r\n"
                "  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:00:01\r\n");
    sheet.close();
    // All files must exist by now: one made later would have an access time that the first run's
    // read could move.
    HoldAccessTimes(root.path());

    const std::map<QString, QStringList> alone = AddRunFieldTexts(root.path(), 1);
    const std::map<QString, QStringList> ahead = AddRunFieldTexts(root.path(), 4);
    // 120 songs and the sheet's two cut tracks. Checking the size first also keeps two empty
    // results from passing as equal.
    ASSERT_EQ(alone.size(), 122u);
    EXPECT_EQ(ahead, alone);
    // Guards against two equal sets of blank texts: a field of the first item must contain the
    // word from its file name.
    EXPECT_FALSE(alone.begin()->second.filter(S("Песня")).isEmpty());
}
