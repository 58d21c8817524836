/*
 * Runs catalogues on a simulated machine whose discs can be mounted and pulled, and checks stored
 * paths, disc names, deletion and play-list files when a disc is present, missing or back under
 * another letter. The fixture installs a drive table as the current one and lets the drive
 * notifier watch it; Remount changes the mounts and makes the notifier look at once. When a
 * catalogue needs a disc or a name it asks through OnDataQuery, so the tests swap that handler to
 * answer, refuse or count.
 */
#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "catalogue/KXPlayLists.h"
#include "discs/KXDriveManager.h"
#include "FakeMachine.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

constexpr uint32_t StickSerial = 0x1234ABCD;

// The fake machine's drive table is the program's while a test runs. The stick's volume holds
// the disc that the catalogue knows as "Rock".
class RemovableDiscs : public ::testing::Test
{
protected:
    void SetUp() override { Use(Machine.Hive, {Machine.StickLine(), Machine.DiscLine()}); }
    void TearDown() override
    {
        // The notifier has to be pointed back at the default table here, because the fixture's own
        // tables are destroyed with the fixture.
        TDriveTable::SetCurrent(nullptr);
        TDriveListsNotificaor::Instance().Watch(TDriveTable::Current());
    }

    void Use(TRegistryHive& hive, const QStringList& mounts)
    {
        // The mounts must be set before the table is built, so that the table starts from the new
        // state of the machine.
        Machine.SetMounts(mounts);
        // Older tables are kept and not replaced, so whatever still refers to one stays valid
        // until the test ends.
        Tables.push_back(std::make_unique<TDriveTable>(Machine.Environment, hive));
        TDriveTable::SetCurrent(Tables.back().get());
        TDriveListsNotificaor::Instance().Watch(*Tables.back());
        TDriveListsNotificaor::Instance().DrivesChanged();
    }
    // Volumes come and go as the mount watcher reports them.
    void Remount(const QStringList& mounts)
    {
        Machine.SetMounts(mounts);
        // Checks immediately instead of waiting for the watcher, so the next statement of a test
        // already sees the new drives.
        TDriveListsNotificaor::Instance().DriveNotification()->Check();
    }
    QChar LetterOf(const TKXDataBase& db, uint32_t serial) const
    {
        const auto drive = db.DriveList().ItemOfSN(serial);
        // A null character means that no drive in the list has this serial number.
        return drive ? drive->DriveChar : QChar();
    }
    QString HostFile(const QString& hostFolder, const char* name) const
    {
        const QString path = hostFolder + u'/' + S(name);
        // Creates missing parent folders, so a name may contain some, as in "del/a.mp3".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    // Adds a file on a drive of the list, naming its disc when asked.
    static TDBFieldID AddOnDrive(TKXDataBase& db, QChar letter, const char* rest, const char* name)
    {
        // The handler answers with the disc name for this one addition. The test's own handler is
        // put back afterwards, so the helper can be called at any point.
        const auto saved = db.OnDataQuery;
        db.OnDataQuery = [name](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void* data) {
            static_cast<TDiskNameQueryData*>(data)->DiskName = S(name);
        };
        TKXMultiQueryParam query;
        const TDBFieldID id = db.AddFile(QString(letter) + S(rest), query);
        db.OnDataQuery = saved;
        return id;
    }
    TDBFieldID AddOnStick(TKXDataBase& db, const char* rest)
    {
        return AddOnDrive(db, LetterOf(db, StickSerial), rest, "Rock");
    }
    static QChar OpticalLetter(const TKXDataBase& db)
    {
        // Takes the first drive that is not the stick, which is the optical one while the mounts
        // of SetUp are in place.
        for (int i = 0; i < db.DriveList().Count(); ++i)
            if (db.DriveList().GetItem(i).DriveSN != StickSerial)
                return db.DriveList().GetItem(i).DriveChar;
        return QChar();
    }

    TFakeMachine Machine;
    std::vector<std::unique_ptr<TDriveTable>> Tables;
};

void WaitForRemovals(TKXDataBase& db)
{
    // Removal runs on background threads. Without this wait the checks would look at the catalogue
    // and the files while the work is still going on.
    while (db.BkThreadsList().Count() > 0)
        QThread::msleep(5);
}

class TReasons : public TKXDBControlsNotificator
{
public:
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void*, void*) override { Heard.push_back(reason); }
    std::vector<uint32_t> Heard;
};

} // namespace

TEST_F(RemovableDiscs, DiscPathsAreFoundUnderAnyLetterAndAskedForWhenMissing)
{
    TKXDataBase db;
    const QChar first = LetterOf(db, StickSerial);
    ASSERT_FALSE(first.isNull());
    const TDBFieldID id = AddOnStick(db, ":\\Music\\a.mp3");
    ASSERT_TRUE(id);
    // The drive letter is replaced by the disc's name in brackets, so the stored path does not
    // depend on where the stick is mounted. On C: the letter itself serves as the name.
    EXPECT_EQ(db.FilePath(id), S("[Rock]:\\Music\\a.mp3"));
    EXPECT_EQ(db.DiskNameOfFile(QString(first) + S(":\\x")), S("Rock"));
    EXPECT_EQ(db.DiskNameOfFile(S("C:\\x")), S("C"));

    int questions = 0;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void* data) {
        EXPECT_EQ(reason, uint32_t(kxqInsertDisc));
        const auto* query = static_cast<TDiskQueryData*>(data);
        EXPECT_EQ(query->DiskName, S("[Rock]"));
        EXPECT_EQ(query->DiskSN, StickSerial);
        ++questions;
        // The answer is stored in the caller's parameter, so it also holds for later calls that
        // pass the same one.
        param.SkipAll = true;
    };
    TKXMultiQueryParam param;
    QString path;
    db.GetRealFileName(id, param, path, nullptr);
    EXPECT_EQ(path, QString(first) + S(":\\Music\\a.mp3"));
    EXPECT_EQ(questions, 0);

    Remount({Machine.DiscLine()}); // the stick leaves: its name is known from the stored paths
    EXPECT_EQ(db.DiskName(StickSerial), S("Rock"));
    EXPECT_EQ(db.DiskName(0x0BADF00D), QString());
    EXPECT_EQ(db.AbsPath(id), S("[Rock]:\\Music\\a.mp3"));
    // Filled beforehand to show that a failed lookup empties the result instead of leaving the old
    // text.
    path = S("old");
    db.GetRealFileName(id, param, path, nullptr);
    EXPECT_EQ(path, QString());
    EXPECT_EQ(questions, 1);
    db.GetRealFileName(id, param, path, nullptr); // SkipAll stays: nobody is asked again
    EXPECT_EQ(questions, 1);

    // Another machine where a second stick took the letter first: the disc comes back under
    // another letter while the question is open, and is found there.
    TRegistryHive otherHive(Machine.FDir.filePath(S("other.reg")));
    Use(otherHive, {Machine.OtherStickLine()});
    // Makes the catalogue's own drive list take up the table that was just installed.
    db.DriveList().DoDrivesChange();
    db.OnDataQuery = [&](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void*) {
        ++questions;
        // Leaves the parameter untouched, which means neither skip nor abort, so the lookup tries
        // again and finds the stick.
        Remount({Machine.OtherStickLine(), Machine.StickLine()});
    };
    // The earlier parameter still carries SkipAll and would suppress the question this part needs.
    TKXMultiQueryParam fresh;
    db.GetRealFileName(id, fresh, path, nullptr);
    const QChar second = LetterOf(db, StickSerial);
    EXPECT_NE(second, first);
    EXPECT_EQ(path, QString(second) + S(":\\Music\\a.mp3"));
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(db.DiskName(StickSerial), S("Rock")); // the new entry learns the name again

    db.OnDataQuery = nullptr; // without a handler a missing disc counts as skipped
    Remount({Machine.OtherStickLine()});
    db.GetRealFileName(id, fresh, path, nullptr);
    EXPECT_EQ(path, QString());
    EXPECT_TRUE(fresh.SkipCurrent);
}

TEST_F(RemovableDiscs, NewDiscNamesAreMadeUnique)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    for (const char* path : {"[Rock]:\\a.mp3", "[Rock (0001)]:\\b.mp3", "C:\\c.mp3"})
        db.AddFile(S(path), q);
    QString valid;
    // "Rock" and "Rock (0001)" are both taken, so the first free number is 2.
    EXPECT_FALSE(db.IsValidDiskName(S("Rock"), valid));
    EXPECT_EQ(valid, S("Rock (0002)"));
    EXPECT_FALSE(db.IsValidDiskName(S("rock"), valid)); // names compare without case
    EXPECT_TRUE(db.IsValidDiskName(S("Jazz")));
    int32_t counter = 5;
    // Each # in the pattern is one digit: counter 5 in "Disc ##" gives "Disc 05", and the counter
    // moves on to 6 for the next call.
    EXPECT_EQ(db.ValidDiskName(S("Rock"), counter, S("Disc ##")), S("Disc 05"));
    EXPECT_EQ(counter, 6);
    // "%#" is a plain "#", not a counter: a taken name still gets a number instead of the
    // same name for ever
    TKXDataBase discs;
    discs.AddFile(S("[Disc #]:\\e.mp3"), q);
    counter = 1;
    EXPECT_EQ(discs.ValidDiskName(S("Disc #"), counter, S("Disc %#")), S("Disc # (0001)"));

    TKXDataBase empty;
    counter = 3;
    // A free name is returned as it is; the pattern stays unused and the counter keeps its 3.
    EXPECT_EQ(empty.ValidDiskName(S("Rock"), counter, S("x")), S("Rock"));
    EXPECT_EQ(counter, 3);

    // a worker's child catalogue takes a name that neither it nor its parent holds
    TKXDataBaseUpdates child(db);
    child.AddFile(S("[Rock (0002)]:\\d.mp3"), q);
    counter = 1;
    // %l is replaced by the wanted name. Counting starts at 1: 0001 is taken in the parent and
    // 0002 in the child, which leaves 0003.
    EXPECT_EQ(child.ValidDiskName(S("Rock"), counter, S("%l (####)")), S("Rock (0003)"));
}

TEST_F(RemovableDiscs, DeletingWithFilesAsksForDiscsAndKeepsWhatWasSkipped)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    const QString cFolder = Machine.Environment.CDriveFolder;
    const QString fixedFile = HostFile(cFolder, "del/a.mp3");
    const QString discFile = HostFile(Machine.Disc, "track.mp3");
    const TDBFieldID fixed = db.AddFile(S("C:\\del\\a.mp3"), q);
    const TDBFieldID onStick = AddOnStick(db, ":\\b.mp3");
    const TDBFieldID onDisc = AddOnDrive(db, OpticalLetter(db), ":\\track.mp3", "CD");
    // Stops here if an addition failed, since the drive types below are asked for these items.
    ASSERT_TRUE(fixed && onStick && onDisc);
    ASSERT_EQ(db.DriveType(onDisc), dtCDRom);
    ASSERT_EQ(db.DriveType(fixed), dtFixed);
    ASSERT_EQ(db.DriveType(onStick), dtRemovable);
    Remount({Machine.DiscLine()}); // the stick is not in its drive

    // cancelling the question deletes nothing at all
    db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam& param, void*) { param.AbortAction = true; };
    // The snapshot serves both deletions; it is still valid for the second because the cancelled
    // first one removes nothing.
    const TDBFieldIDList all = db.AllItem();
    db.DellItemsFromDrive(all, nullptr);
    WaitForRemovals(db);
    EXPECT_EQ(db.Count(), 3);
    EXPECT_TRUE(QFile::exists(fixedFile));

    // skipping keeps the item on the missing disc; the fixed file goes to the trash, the item
    // of the optical disc leaves the catalogue but its file stays
    db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam& param, void*) { param.SkipCurrent = true; };
    db.DellItemsFromDrive(all, nullptr);
    WaitForRemovals(db);
    EXPECT_EQ(db.AllItem(), (TDBFieldIDList{onStick}));
    EXPECT_FALSE(QFile::exists(fixedFile));
    EXPECT_TRUE(QFile::exists(discFile));
}

TEST_F(RemovableDiscs, FolderItemsLetterCaseAndSilentBrokenLinks)
{
    TKXDataBase db;
    TKXMultiQueryParam q;
    const TDBFieldID a = db.AddFile(S("C:\\Music\\a.mp3"), q);
    const TDBFieldID b = db.AddFile(S("C:\\Music\\Sub\\b.mp3"), q);
    const TDBFieldID z = db.AddFile(S("c:\\music\\z.mp3"), q);
    db.AddFile(S("C:\\Music2\\c.mp3"), q);
    db.AddFile(S("C:\\Musi.mp3"), q);
    // Items in subfolders count, and letter case and a trailing backslash do not matter.
    // "C:\Music2" and "C:\Musi.mp3" merely share leading characters with the folder and must stay
    // out.
    EXPECT_EQ(db.FolderItems(S("C:\\Music")), (TDBFieldIDList{a, b, z}));
    EXPECT_EQ(db.FolderItems(S("C:\\Music\\")), (TDBFieldIDList{a, b, z}));
    EXPECT_TRUE(db.FolderItems(S("C:\\Other")).empty());

    HostFile(Machine.Environment.CDriveFolder, "Music/Abc.mp3");
    const TDBFieldID wrongCase = db.AddFile(S("c:\\music\\ABC.MP3"), q);
    const TDBFieldID missing = db.AddFile(S("c:\\music\\gone.mp3"), q);
    // Created after the files were added, so the final check sees just what the calls below send,
    // which must be nothing.
    TReasons reasons;
    // Takes over the spelling found on disk, for the folder as well as for the file name. The
    // second item has no file to take a spelling from and keeps its path.
    db.CheckFSRegistry(wrongCase);
    db.CheckFSRegistry(missing);
    EXPECT_EQ(db.FilePath(wrongCase), S("C:\\Music\\Abc.mp3"));
    EXPECT_EQ(db.FilePath(missing), S("c:\\music\\gone.mp3"));
    EXPECT_EQ(db.FindFile(S("C:\\MUSIC\\ABC.mp3")), wrongCase); // still in its place
    db.SetBrokenLinkSilent(a, true);
    EXPECT_TRUE(db.BrokenLink(a));
    db.SetBrokenLinkSilent(a, false);
    EXPECT_FALSE(db.BrokenLink(a));
    EXPECT_TRUE(reasons.Heard.empty());
}

TEST_F(RemovableDiscs, PlayListFilesOnDiscsAreLinkedReadAndWritten)
{
    TKXDataBase db;
    const QChar letter = LetterOf(db, StickSerial);
    const TDBFieldID a = AddOnStick(db, ":\\Music\\a.mp3");
    const TDBFieldID b = AddOnStick(db, ":\\Music\\b.mp3");
    db.SetArtist(a, S("Артист"));
    db.SetTitle(a, S("Песня"));
    TCustomDBPlayList pattern(&db, idumDelete, nullptr, {a, b});
    db.PlayLists()->Add(pattern);
    TCustomDBPlayList& list = *db.PlayLists()->GetItem(0);

    const QString listPath = QString(letter) + S(":\\lists\\best.m3u8");
    // The folder has to exist first; saving does not create it, as the failed save further down
    // shows.
    QDir().mkpath(Machine.Stick + S("/lists"));
    ASSERT_TRUE(list.SaveAsM3U(listPath, nullptr));
    // The list was saved under a drive letter, but the link is kept with the disc's name and
    // serial number, so it survives a change of letter.
    EXPECT_EQ(list.M3UFileName(), S("[Rock]:\\lists\\best.m3u8"));
    EXPECT_EQ(list.DiskSN(), StickSerial);
    EXPECT_FALSE(list.DiffFromM3U());
    EXPECT_EQ(db.FindPlayList(S("[ROCK]:\\lists\\BEST.m3u8")), &list);
    EXPECT_EQ(db.FindPlayList(S("[Rock]:\\other.m3u")), nullptr);
    QFile written(Machine.Stick + S("/lists/best.m3u8"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(S("Артист - Песня"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("\\Music\\b.mp3"))) << text.toStdString(); // root-relative on the disc

    // read back into an emptied list
    list.SetItems({});
    // An empty file name stands for the file the list is linked to.
    ASSERT_TRUE(list.UpdateFromFile(QString(), nullptr));
    EXPECT_EQ(list.List, (TDBFieldIDList{a, b}));
    EXPECT_FALSE(list.DiffFromM3U());

    // a file that cannot be written: false, and the list still differs from its file
    list.Add(a);
    EXPECT_FALSE(list.SaveAsM3U(QString(letter) + S(":\\no\\such\\folder\\x.m3u"), nullptr));
    EXPECT_TRUE(list.DiffFromM3U());

    // the disc leaves: its list is asked for once, then never again once skipped
    Remount({Machine.DiscLine()});
    int questions = 0;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void*) {
        EXPECT_EQ(reason, uint32_t(kxqInsertDisc));
        ++questions;
        param.SkipCurrent = true;
    };
    EXPECT_EQ(list.GetRealM3UFileName(nullptr), QString());
    EXPECT_EQ(list.GetRealM3UFileName(nullptr), QString());
    EXPECT_EQ(questions, 1);
    // The linked file cannot be reached without its disc, so the update reports false.
    EXPECT_FALSE(list.UpdateFromFile(QString(), nullptr));
}

TEST_F(RemovableDiscs, LinkingToANewDiscAsksForItsName)
{
    TKXDataBase db;
    const QChar letter = LetterOf(db, StickSerial);
    TCustomDBPlayList list(&db, idumDelete, nullptr);
    // A path on the fixed drive needs no question, and its serial number is stored as 0.
    ASSERT_TRUE(list.SetM3UFileName(S("C:\\lists\\a.m3u")));
    EXPECT_EQ(list.DiskSN(), 0u);

    QString answer;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& param, void* data) {
        EXPECT_EQ(reason, uint32_t(kxqNameNewDisc));
        // An empty answer plays the user who skips the question; a filled one names the disc.
        if (answer.isEmpty())
            param.SkipCurrent = true;
        static_cast<TDiskNameQueryData*>(data)->DiskName = answer;
    };
    EXPECT_FALSE(list.SetM3UFileName(QString(letter) + S(":\\b.m3u"))); // skipped: the old link stays
    EXPECT_EQ(list.M3UFileName(), S("C:\\lists\\a.m3u"));
    EXPECT_EQ(list.DiskSN(), 0u);
    answer = S("Новый");
    // The name given for the link becomes the catalogue's name for that disc, as DiskName shows
    // below.
    ASSERT_TRUE(list.SetM3UFileName(QString(letter) + S(":\\b.m3u")));
    EXPECT_EQ(list.M3UFileName(), S("[Новый]:\\b.m3u"));
    EXPECT_EQ(list.DiskSN(), StickSerial);
    EXPECT_EQ(db.DiskName(StickSerial), S("Новый"));
    TKXMultiQueryParam aborted;
    // A parameter that already carries an abort makes the call refuse even a path on C:, which
    // needs no question and was accepted above.
    aborted.AbortAction = true;
    EXPECT_FALSE(list.SetM3UFileName(S("C:\\other.m3u"), aborted));
}
