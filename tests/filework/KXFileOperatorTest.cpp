// The catalogue file operator: runs over catalogue items on real files, with the catalogue's
// paths, batches, merged copies, the paused player and removable discs.
#include "CurrentDriveTable.h"
#include "FileOpTestSupport.h"

#include "FakeMachine.h"

#include "catalogue/KXDataBase.h"
#include "catalogue/KXNotifications.h"
#include "discs/KXDriveManager.h"
#include "filework/KXFileOperator.h"

#include <QThread>

namespace {

// Runs TKXDBFileOperator::ProcessFiles over real files in a test folder or on a fake removable
// disc, then compares the catalogue's paths with what lies on the disk. The fixtures build the
// items, and each run is waited for through its finish callback. Tests act in the middle of a run
// through the service callbacks: NowPlayningID is where they slow the run, delete an item or pull
// the disc. The notification logs are created after the items are added, so their counts belong to
// the run alone.
class TReasonLog : public TKXDBControlsNotificator
{
public:
    std::function<void(uint32_t)> OnReason;
    void KXDB_Notify(TKXDataBase*, uint32_t reason, void*, void*) override
    {
        Reasons.push_back(reason);
        // The callback comes after the reason is stored, so one that reads the log finds the
        // current reason already in it.
        if (OnReason)
            OnReason(reason);
    }
    int Count(uint32_t reason) const { return int(std::count(Reasons.begin(), Reasons.end(), reason)); }
    std::vector<uint32_t> Reasons;
};

class FileOperator : public ::testing::Test
{
protected:
    // The file's content is its own relative name, so reading a destination later tells which
    // source arrived there. The file is on the disk before AddFile gets its Windows path.
    TDBFieldID AddItem(const QString& name, const char* artist = "Artist")
    {
        F.Write(name, name.toUtf8());
        const TDBFieldID id = Db.AddFile(F.Win(name), Q);
        Db.SetArtist(id, QString::fromUtf8(artist));
        Db.SetAlbum(id, QStringLiteral("Album"));
        return id;
    }
    // Pairs ids with dests by position and returns after the run has finished, so a test can check
    // catalogue and disk right away. Destinations are relative to the test folder and become
    // Windows paths here.
    void Run(const TDBFieldIDList& ids, const QStringList& dests, TMainFileOperationType operation,
             bool addCopy = false)
    {
        int finished = 0;
        // Set anew on every call, because the counter it refers to lives on this call's stack.
        Services.OnFinished = [&] { ++finished; };
        QStringList paths;
        for (const QString& dest : dests)
            paths << F.Win(dest);
        TKXDBFileOperator::ProcessFiles(ids, Db, paths, operation, addCopy, Services);
        WaitForFinish(finished);
        EXPECT_EQ(TKXDBFileOperator::RunningCount(), 0);
    }

    TFileOpFolder F;
    TKXDataBase Db;
    TKXMultiQueryParam Q;
    TFileOperatorServices Services;
    // Takes no part in a run until a test points Services.Questions at it.
    TScriptedFileOpQuestions Questions;
};

// One run covers two kinds of move: a goes into a folder the test never creates, while b stays in
// its folder and gets another name.
TEST_F(FileOperator, MovedFilesKeepTheirItemsUnderTheNewPaths)
{
    const TDBFieldID a = AddItem(QStringLiteral("in/a.mp3"));
    const TDBFieldID b = AddItem(QStringLiteral("in/b.mp3"));
    TReasonLog log;
    Run({a, b}, {QStringLiteral("out/x/a.mp3"), QStringLiteral("in/B2.mp3")}, mfoMove);
    EXPECT_EQ(Db.FilePath(a), F.Win(QStringLiteral("out/x/a.mp3")));
    EXPECT_EQ(Db.FilePath(b), F.Win(QStringLiteral("in/B2.mp3")));
    // Finding the item by its new path shows that the look-up by path was updated too, not just
    // the path the item reports.
    EXPECT_EQ(Db.FindFile(F.Win(QStringLiteral("out/x/a.mp3"))), a);
    EXPECT_EQ(Db.Count(), 2);
    EXPECT_EQ(F.Read(QStringLiteral("out/x/a.mp3")), "in/a.mp3");
    EXPECT_EQ(log.Count(kxnFieldsChanged), 1); // one batch at the end of a quick run
}

// With out/b.mp3 already taken, the run moves a, stops at b and never reaches c. The move already
// done must stay recorded, or the catalogue would point to a file that is no longer there.
TEST_F(FileOperator, CancelledRunRecordsWhereEachFileIs)
{
    const TDBFieldID a = AddItem(QStringLiteral("a.mp3"));
    const TDBFieldID b = AddItem(QStringLiteral("b.mp3"));
    const TDBFieldID c = AddItem(QStringLiteral("c.mp3"));
    F.Write(QStringLiteral("out/b.mp3"), "taken");
    Services.Questions = &Questions; // answers the collision with cancel
    Run({a, b, c}, {QStringLiteral("out/a.mp3"), QStringLiteral("out/b.mp3"), QStringLiteral("out/c.mp3")}, mfoMove);
    // A single question shows that the cancel ended the whole run instead of passing on to c.
    EXPECT_EQ(Questions.AskedExisting.size(), 1);
    EXPECT_EQ(Db.FilePath(a), F.Win(QStringLiteral("out/a.mp3")));
    EXPECT_EQ(Db.FilePath(b), F.Win(QStringLiteral("b.mp3")));
    EXPECT_EQ(Db.FilePath(c), F.Win(QStringLiteral("c.mp3")));
    EXPECT_TRUE(F.Exists(QStringLiteral("b.mp3")) && F.Exists(QStringLiteral("c.mp3")));
}

TEST_F(FileOperator, SlowRunsUpdateTheCatalogueInBatchesAndTheLastFileAtTheEnd)
{
    const TDBFieldID a = AddItem(QStringLiteral("a.mp3"));
    const TDBFieldID b = AddItem(QStringLiteral("b.mp3"));
    const TDBFieldID c = AddItem(QStringLiteral("c.mp3"));
    // Each file takes longer than the update interval.
    Services.NowPlayningID = [] {
        QThread::msleep(TKXDBFileOperator::UpdateIntervalMs + 20);
        return TDBFieldID{};
    };
    TReasonLog log;
    // Holds, for each fields-changed notification, how many of the three items already had a path
    // under out at that moment.
    std::vector<int> movedAtBatch;
    log.OnReason = [&](uint32_t reason) {
        if (reason != kxnFieldsChanged)
            return;
        int moved = 0;
        for (const TDBFieldID id : {a, b, c})
            moved += Db.FilePath(id).contains(QStringLiteral("\\out\\"));
        movedAtBatch.push_back(moved);
    };
    Run({a, b, c}, {QStringLiteral("out/a.mp3"), QStringLiteral("out/b.mp3"), QStringLiteral("out/c.mp3")}, mfoMove);
    // Three batches with 1, 2 and 3 moved items: each slow file is recorded before the next one
    // is, and c is not lost although no file follows it.
    EXPECT_EQ(movedAtBatch, (std::vector<int>{1, 2, 3}));
}

// The steps are logged as text with 1 for true and 0 for false, so one comparison checks both the
// order of the callbacks and the state each of them found.
TEST_F(FileOperator, MovingThePlayingFilePausesAndUpdatesItsPathAtOnce)
{
    const TDBFieldID a = AddItem(QStringLiteral("a.mp3"));
    const TDBFieldID b = AddItem(QStringLiteral("b.mp3"));
    const TDBFieldID c = AddItem(QStringLiteral("c.mp3"));
    QStringList steps;
    Services.NowPlayningID = [&] { return b; };
    Services.DoHardPause = [&](TDBFieldID id) {
        // The source must still exist here: the player has to let go of the file before it is
        // moved.
        steps << QStringLiteral("pause %1 source there %2").arg(id == b).arg(F.Exists(QStringLiteral("b.mp3")));
    };
    Services.DoHardUnPause = [&] {
        steps << QStringLiteral("unpause b at new path %1, c moved %2")
                     .arg(Db.FilePath(b) == F.Win(QStringLiteral("out/b.mp3")))
                     .arg(Db.FilePath(c) == F.Win(QStringLiteral("out/c.mp3")));
    };
    Run({a, b, c}, {QStringLiteral("out/a.mp3"), QStringLiteral("out/b.mp3"), QStringLiteral("out/c.mp3")}, mfoMove);
    // The first unpause comes while c is still at its old path, so b's new path was recorded
    // without waiting for the batch at the end. The second comes after c has moved.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("pause 1 source there 1"),
                                  QStringLiteral("unpause b at new path 1, c moved 0"),
                                  QStringLiteral("unpause b at new path 1, c moved 1")}));
}

TEST_F(FileOperator, CopiesJoinTheCatalogueInOneMergeWithTheirSourcesData)
{
    const TDBFieldID a = AddItem(QStringLiteral("a.mp3"), "First");
    const TDBFieldID b = AddItem(QStringLiteral("b.mp3"), "Second");
    const TDBFieldID gone = AddItem(QStringLiteral("c.mp3"), "Gone");
    // The third item is deleted while the run goes on: its file is copied, no item follows.
    Services.NowPlayningID = [&] {
        // The count guard makes this happen once: the first call deletes the item and the count
        // falls from 3 to 2, so later calls leave the catalogue alone.
        if (Db.Count() == 3)
            Db.Del(gone);
        return TDBFieldID{};
    };
    TReasonLog log;
    Run({a, b, gone}, {QStringLiteral("copies/a.mp3"), QStringLiteral("b copy.mp3"), QStringLiteral("copies/c.mp3")},
        mfoCopy, true);
    EXPECT_EQ(log.Count(kxnItemsAppended), 1);
    // Two sources left after the deletion plus their two copies make four. Nothing is added for
    // the third file.
    ASSERT_EQ(Db.Count(), 4);
    const TDBFieldID copyA = Db.FindFile(F.Win(QStringLiteral("copies/a.mp3")));
    const TDBFieldID copyB = Db.FindFile(F.Win(QStringLiteral("b copy.mp3")));
    // Stops the test here if a copy was not found, since the checks below read fields through
    // these IDs.
    ASSERT_TRUE(copyA && copyB);
    EXPECT_EQ(Db.Artist(copyA), QStringLiteral("First"));
    EXPECT_EQ(Db.Artist(copyB), QStringLiteral("Second"));
    EXPECT_EQ(Db.Album(copyB), QStringLiteral("Album"));
    EXPECT_FALSE(Db.FindFile(F.Win(QStringLiteral("copies/c.mp3"))));
    EXPECT_TRUE(F.Exists(QStringLiteral("copies/c.mp3")));
    EXPECT_EQ(Db.FilePath(a), F.Win(QStringLiteral("a.mp3"))); // the sources stay
    EXPECT_TRUE(F.Exists(QStringLiteral("b.mp3")));
}

// A removable disc that is not in a drive when the run reaches its file.
class FileOperatorDiscs : public ::testing::Test
{
protected:
    // The stick is mounted before the table is installed, so the drive is there from the start and
    // AddOnStick can find it.
    void SetUp() override
    {
        Machine.SetMounts({Machine.StickLine()});
        Table.Install(Machine.Environment, Machine.Hive);
    }
    // Changes the mounts first and then runs the check, so that the drive lists take in the new
    // state before this returns.
    void Mount(bool stick)
    {
        Machine.SetMounts(stick ? QStringList{Machine.StickLine()} : QStringList{});
        TDriveListsNotificaor::Instance().DriveNotification()->Check();
    }
    // Writes the file through the host folder but adds it through the drive letter, as a catalogue
    // user would. The query handler names the disc "Rock", which gives the stored path the form
    // [Rock]:\a.mp3, without a drive letter.
    TDBFieldID AddOnStick(TKXDataBase& db, const QString& name)
    {
        QFile file(Machine.Stick + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("disc file");
        file.close();
        // The letter is looked up by the disc's serial number, so the test does not depend on
        // which one the stick was given.
        const auto drive = db.DriveList().ItemOfSN(0x1234ABCD);
        EXPECT_TRUE(drive);
        db.OnDataQuery = [](TKXDataBase*, uint32_t, TKXMultiQueryParam&, void* data) {
            static_cast<TDiskNameQueryData*>(data)->DiskName = QStringLiteral("Rock");
        };
        TKXMultiQueryParam q;
        const TDBFieldID id = db.AddFile(QString(drive->DriveChar) + QStringLiteral(":\\") + name, q);
        // The naming answer is withdrawn so that it cannot reply to the questions of the run,
        // which carry another data type.
        db.OnDataQuery = nullptr;
        return id;
    }

    TFakeMachine Machine;
    TCurrentDriveTable Table;
};

// Three questions are expected for two files. The first is left unanswered, so a is asked for
// again; the second mounts the disc and a is copied; the third, for b, sets SkipCurrent and b is
// left out.
TEST_F(FileOperatorDiscs, MissingDiscIsAskedForUntilInsertedOrSkipped)
{
    TFileOpFolder out;
    TKXDataBase db;
    const TDBFieldID a = AddOnStick(db, QStringLiteral("a.mp3"));
    const TDBFieldID b = AddOnStick(db, QStringLiteral("b.mp3"));
    ASSERT_TRUE(db.FilePath(a).startsWith(QStringLiteral("[Rock]:")));
    Mount(false);
    QStringList asked;
    db.OnDataQuery = [&](TKXDataBase*, uint32_t reason, TKXMultiQueryParam& query, void* data) {
        asked << QStringLiteral("%1 %2").arg(reason).arg(static_cast<TDiskQueryData*>(data)->DiskName);
        if (asked.size() == 2)
            Mount(true); // inserted at the second question
        if (asked.size() == 3)
            query.SkipCurrent = true;
    };
    int finished = 0;
    TFileOperatorServices services;
    services.OnFinished = [&] { ++finished; };
    // The first file's question inserts the disc; the second, asked again, is skipped.
    services.NowPlayningID = [&] {
        // At the call for the first file nothing has been asked yet, so the disc state stays as it
        // is. At the call for the second file two questions are logged, and the disc is pulled
        // again before b is looked for.
        if (asked.size() >= 2)
            Mount(false);
        return TDBFieldID{};
    };
    TKXDBFileOperator::ProcessFiles({a, b}, db, {out.Win(QStringLiteral("a.mp3")), out.Win(QStringLiteral("b.mp3"))},
                                    mfoCopy, false, services);
    WaitForFinish(finished);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("2 [Rock]:\\a.mp3"), QStringLiteral("2 [Rock]:\\a.mp3"),
                                  QStringLiteral("2 [Rock]:\\b.mp3")}));
    EXPECT_EQ(out.Read(QStringLiteral("a.mp3")), "disc file");
    EXPECT_FALSE(out.Exists(QStringLiteral("b.mp3")));
}

} // namespace
