// The file-operation worker on real temporary folders: copies, moves and renames, every answer
// to a name collision, retries, cancelling in the middle of a transfer, moves across file
// systems and destinations on removable discs.
#include "FileOpTestSupport.h"

#include "FakeMachine.h"

#include "platform/DriveTable.h"
#include "platform/SystemErrors.h"

#include <sys/stat.h>

namespace {

// Runs file operations on real files and compares what is on disk with what the worker reports.
// RunAsked starts a run through StartFileOperationRun with an object that answers collisions and
// errors, and fills no log; RunWorker builds the worker itself, with a bare collision handler, and
// also keeps the log of files not done. Both collect states, finishes and moved names through
// callbacks that write to a local result, so they wait for the finish before returning it.
TFileOpRunResult RunAsked(TMainFileOperationType operation, const QStringList& sources, const QStringList& dests,
                     IKXFileOpQuestions* questions,
                     std::function<void(TFileOperationThread*, TFOState)> onProgress = {})
{
    TFileOpRunResult result;
    TFileOperationRunEvents events;
    events.OnProgress = [&](TFileOperationThread* worker, TFOState state) {
        result.States << state;
        if (onProgress)
            onProgress(worker, state);
    };
    events.OnFinish = [&](TFileOperationThread* worker) {
        ++result.Finishes;
        for (const TFOFileEntry& entry : worker->MovedFiles())
            result.Moved << entry.Name;
    };
    StartFileOperationRun(operation, FileEntries(sources), dests, nullptr, events, questions);
    WaitForFinish(result.Finishes);
    return result;
}

// The worker itself, for the log and the raw events.
TFileOpRunResult RunWorker(TMainFileOperationType operation, const QStringList& sources, const QStringList& dests,
                           TFileOperationThread::TOnFileNameColision onColision,
                           TFileOperationThread::TOnFOProgress onProgress = {})
{
    TFileOpRunResult result;
    auto* worker = new TFileOperationThread(
        FileEntries(sources), operation, dests, nullptr, nullptr,
        [&](TFileOperationThread* sender, const TFOFileList& log) {
            ++result.Finishes;
            for (const TFOFileEntry& entry : log)
                result.Log << entry.Name;
            // Read inside the callback, while the worker is at hand; the pointer is not used again
            // after Resume.
            for (const TFOFileEntry& entry : sender->MovedFiles())
                result.Moved << entry.Name;
        },
        [&](TFileOperationThread* sender, TFOState state) {
            // Recorded before the test's own handler runs, so a handler that throws still leaves
            // its state in the list.
            result.States << state;
            if (onProgress)
                onProgress(sender, state);
        },
        std::move(onColision), {});
    worker->Resume();
    WaitForFinish(result.Finishes);
    return result;
}

class FileOperationWorker : public ::testing::Test
{
protected:
    // New for each test; tests that loop over cases make a folder per case instead, so that no
    // case sees another's files.
    TFileOpFolder F;
};

TEST_F(FileOperationWorker, CopiesMovesAndRenamesIntoNewFolders)
{
    struct TCase {
        TMainFileOperationType Operation;
        QString Dest;
        bool SourceKept;
        // Only moves and renames show up in MovedFiles, and they do so under the new path; a copy
        // leaves that list empty.
        bool ReportedMoved;
    };
    const TCase cases[] = {
        {mfoCopy, QStringLiteral("out/deep/er/b.mp3"), true, false},
        {mfoMove, QStringLiteral("out/deep/er/b.mp3"), false, true},
        {mfoRename, QStringLiteral("out/b.mp3"), false, true},
        // A copy into the source's own folder is a copy: the source stays.
        {mfoCopy, QStringLiteral("in/copy of a.mp3"), true, false},
        {mfoMove, QStringLiteral("in/moved.mp3"), false, true},
    };
    for (const TCase& c : cases) {
        TFileOpFolder folder;
        folder.Write(QStringLiteral("in/a.mp3"), "audio");
        const TFileOpRunResult result =
            RunWorker(c.Operation, {folder.Win(QStringLiteral("in/a.mp3"))}, {folder.Win(c.Dest)}, {});
        SCOPED_TRACE(c.Dest.toStdString() + " op " + std::to_string(c.Operation));
        EXPECT_EQ(folder.Read(c.Dest), "audio");
        EXPECT_EQ(folder.Exists(QStringLiteral("in/a.mp3")), c.SourceKept);
        EXPECT_EQ(result.Moved, c.ReportedMoved ? QStringList{folder.Win(c.Dest)} : QStringList{});
        EXPECT_TRUE(result.Log.isEmpty());
        // The run opens by looking at the file's name, before any transfer, and closes with the
        // file's finish.
        EXPECT_EQ(result.States.first(), fosGetExistFileName);
        EXPECT_EQ(result.States.last(), fosFileProcFinish);
    }
}

TEST_F(FileOperationWorker, ChangingOnlyTheLetterCaseRenamesWithoutCollision)
{
    F.Write(QStringLiteral("Music/a.mp3"), "x");
    // The two rounds depend on each other: the move turns a.mp3 into A.MP3 and the rename turns it
    // back. The destination also spells the folder MUSIC, which must still mean Music.
    for (TMainFileOperationType operation : {mfoMove, mfoRename}) {
        const QString from = operation == mfoMove ? QStringLiteral("a.mp3") : QStringLiteral("A.MP3");
        const QString to = operation == mfoMove ? QStringLiteral("A.MP3") : QStringLiteral("a.mp3");
        bool asked = false;
        const TFileOpRunResult result =
            RunWorker(operation, {F.Win(QStringLiteral("Music/") + from)}, {F.Win(QStringLiteral("MUSIC/") + to)},
                      [&](TFileOperationThread* worker) {
                          // Only reached if the worker wrongly sees the file as its own collision;
                          // cancelling then keeps the file as it was.
                          asked = true;
                          worker->ColisionAction = crCancel;
                      });
        EXPECT_FALSE(asked);
        EXPECT_EQ(F.Entries(QStringLiteral("Music")), QStringList{to});
        EXPECT_EQ(result.Moved.size(), 1);
    }
}

TEST_F(FileOperationWorker, EmptyListFinishesOnceWithEmptyLog)
{
    // Finish must be reported even with nothing to do, since RunWorker waits for it; there is no
    // file, so no progress state comes.
    const TFileOpRunResult result = RunWorker(mfoCopy, {}, {}, {});
    EXPECT_EQ(result.Finishes, 1);
    EXPECT_TRUE(result.Log.isEmpty());
    EXPECT_TRUE(result.States.isEmpty());
}

TEST_F(FileOperationWorker, WithoutCollisionHandlerExistingDestinationsAreSkippedAndLogged)
{
    F.Write(QStringLiteral("a.mp3"), "new");
    F.Write(QStringLiteral("b.mp3"), "new b");
    F.Write(QStringLiteral("out/a.mp3"), "old");
    F.Write(QStringLiteral("out/B.MP3"), "old b"); // the same name to Windows
    const TFileOpRunResult result =
        RunWorker(mfoMove, {F.Win(QStringLiteral("a.mp3")), F.Win(QStringLiteral("b.mp3"))},
                  {F.Win(QStringLiteral("out/a.mp3")), F.Win(QStringLiteral("out/b.mp3"))}, {});
    // The log names sources, not destinations. The second file collides with B.MP3 although the
    // host spells it otherwise.
    EXPECT_EQ(result.Log, (QStringList{F.Win(QStringLiteral("a.mp3")), F.Win(QStringLiteral("b.mp3"))}));
    EXPECT_TRUE(result.Moved.isEmpty());
    EXPECT_EQ(F.Read(QStringLiteral("out/a.mp3")), "old");
    EXPECT_EQ(F.Read(QStringLiteral("out/B.MP3")), "old b");
    EXPECT_EQ(F.Read(QStringLiteral("a.mp3")), "new");
}

// Two sources whose destinations both exist; the script answers the collisions.
struct TColisionCase {
    // Also the suffix of the generated test name, so it must consist of letters and digits.
    const char* Name;
    // Used up in order, one for each question.
    std::vector<TColisionAnswer> Answers;
    // Fewer than the collisions when one answer covers the rest or ends the run.
    int Asked;
    QStringList Out; // contents of out/a.mp3 .. out/d.mp3
    int MovedCount;
};

class FileOperationColisions : public ::testing::TestWithParam<TColisionCase>
{
};

TEST_P(FileOperationColisions, AnswersDecideEachFile)
{
    const TColisionCase& c = GetParam();
    TFileOpFolder f;
    f.Write(QStringLiteral("a.mp3"), "new a");
    f.Write(QStringLiteral("b.mp3"), "new b");
    f.Write(QStringLiteral("out/a.mp3"), "old a");
    f.Write(QStringLiteral("out/b.mp3"), "old b");
    f.Write(QStringLiteral("out/c.mp3"), "old c");
    TScriptedFileOpQuestions questions;
    // Taken by value because the new name is changed here: the table holds names relative to a
    // folder that exists only once the test runs.
    for (TColisionAnswer answer : c.Answers) {
        if (!answer.NewName.isEmpty())
            answer.NewName = f.Win(answer.NewName);
        questions.Answers.push_back(answer);
    }
    TFileOpRunResult result = RunAsked(mfoMove, {f.Win(QStringLiteral("a.mp3")), f.Win(QStringLiteral("b.mp3"))},
                                  {f.Win(QStringLiteral("out/a.mp3")), f.Win(QStringLiteral("out/b.mp3"))},
                                  &questions);
    EXPECT_EQ(result.Finishes, 1);
    EXPECT_EQ(questions.AskedExisting.size(), c.Asked);
    if (c.Asked > 0) {
        // The question names the destination in the way first and the incoming file second, as the
        // worker was given them.
        EXPECT_EQ(questions.AskedExisting.first(), f.Win(QStringLiteral("out/a.mp3")));
        EXPECT_EQ(questions.AskedSources.first(), f.Win(QStringLiteral("a.mp3")));
    }
    QStringList out;
    // out/d.mp3 does not exist at the start; it appears only in the case that renames to it.
    for (const char* name : {"out/a.mp3", "out/b.mp3", "out/c.mp3", "out/d.mp3"})
        out << QString::fromUtf8(f.Read(QString::fromLatin1(name)));
    EXPECT_EQ(out, c.Out);
    EXPECT_EQ(result.Moved.size(), c.MovedCount);
    // Whatever did not move is still at its source.
    int atSource = int(f.Exists(QStringLiteral("a.mp3"))) + int(f.Exists(QStringLiteral("b.mp3")));
    // The two sources are either moved or still in place, so with one move exactly one is left.
    EXPECT_EQ(atSource, 2 - c.MovedCount);
}

// The text that stands for the contents of a file that is not there.
const QString M = QStringLiteral("<missing>");
// With replaceAll one answer settles both files. After skip the second file is still asked about
// and moves, so one moves; after cancel it is not even asked about. In renameTwice c.mp3 is taken,
// which brings a second question, d.mp3 is free and receives a.mp3, and the third answer skips
// b.mp3: three questions, one move.
INSTANTIATE_TEST_SUITE_P(
    , FileOperationColisions,
    ::testing::Values(
        TColisionCase{"replace", {{crReplace, {}, false}, {crReplace, {}, false}}, 2,
                      {"new a", "new b", "old c", M}, 2},
        TColisionCase{"replaceAll", {{crReplace, {}, true}}, 1, {"new a", "new b", "old c", M}, 2},
        TColisionCase{"skip", {{crSkip, {}, false}, {crReplace, {}, false}}, 2, {"old a", "new b", "old c", M}, 1},
        TColisionCase{"skipAll", {{crSkip, {}, true}}, 1, {"old a", "old b", "old c", M}, 0},
        TColisionCase{"cancel", {{crCancel, {}, false}}, 1, {"old a", "old b", "old c", M}, 0},
        // A new name that exists too is asked about again.
        TColisionCase{"renameTwice",
                      {{crRename, QStringLiteral("out/c.mp3"), false},
                       {crRename, QStringLiteral("out/d.mp3"), false},
                       {crSkip, {}, false}},
                      3, {"old a", "old b", "old c", "new a"}, 1}),
    [](const ::testing::TestParamInfo<TColisionCase>& info) { return std::string(info.param.Name); });

TEST_F(FileOperationWorker, ReplacingAFileSpelledOtherwiseLeavesOneFileUnderTheNewName)
{
    F.Write(QStringLiteral("a.mp3"), "new");
    F.Write(QStringLiteral("out/song.mp3"), "old");
    TScriptedFileOpQuestions questions;
    questions.Answers.push_back({crReplace, {}, false});
    RunAsked(mfoCopy, {F.Win(QStringLiteral("a.mp3"))}, {F.Win(QStringLiteral("out/Song.MP3"))}, &questions);
    EXPECT_EQ(questions.AskedExisting.size(), 1);
    // On a host that tells letter case apart, song.mp3 and Song.MP3 could both exist. Replacing
    // must therefore remove the old spelling as well as write the new one.
    EXPECT_EQ(F.Entries(QStringLiteral("out")), QStringList{QStringLiteral("Song.MP3")});
    EXPECT_EQ(F.Read(QStringLiteral("out/Song.MP3")), "new");
    EXPECT_EQ(F.Read(QStringLiteral("a.mp3")), "new");
}

TEST_F(FileOperationWorker, CopyOntoItselfFailsAndKeepsTheFile)
{
    F.Write(QStringLiteral("a.mp3"), "keep");
    TScriptedFileOpQuestions questions;
    questions.Answers.push_back({crReplace, {}, false});
    // To Windows A.mp3 is a.mp3, so source and destination are one file. Even the answer "replace"
    // must not remove it, as nothing would be left to copy; the file fails with a sharing
    // violation instead.
    RunAsked(mfoCopy, {F.Win(QStringLiteral("a.mp3"))}, {F.Win(QStringLiteral("A.mp3"))}, &questions);
    EXPECT_EQ(F.Entries(), QStringList{QStringLiteral("a.mp3")});
    EXPECT_EQ(F.Read(QStringLiteral("a.mp3")), "keep");
    EXPECT_EQ(questions.Errors, QList<uint32_t>{errSharingViolation});
}

TEST_F(FileOperationWorker, FailedFileIsRetriedOnRequestElseLogged)
{
    // The source appears only after the first failure: the retry then succeeds.
    TScriptedFileOpQuestions questions;
    // One entry per failure: try late.mp3 again, give up on never.mp3.
    questions.Retries = {true, false};
    // The error is already in the list when this runs, so a size of 1 means the first failure.
    // Writing the file now lets the second attempt find it.
    questions.BeforeRetry = [&] {
        if (questions.Errors.size() == 1)
            F.Write(QStringLiteral("late.mp3"), "late");
    };
    TFileOpRunResult result =
        RunAsked(mfoMove, {F.Win(QStringLiteral("late.mp3")), F.Win(QStringLiteral("never.mp3"))},
            {F.Win(QStringLiteral("out/late.mp3")), F.Win(QStringLiteral("out/never.mp3"))}, &questions);
    // One error for each file: late.mp3 failed once before its retry and never.mp3 was not tried
    // again.
    EXPECT_EQ(questions.Errors, (QList<uint32_t>{errFileNotFound, errFileNotFound}));
    EXPECT_EQ(F.Read(QStringLiteral("out/late.mp3")), "late");
    EXPECT_EQ(result.Moved, QStringList{F.Win(QStringLiteral("out/late.mp3"))});

    // With no one to ask about the error, the file goes straight to the log.
    const TFileOpRunResult logged =
        RunWorker(mfoCopy, {F.Win(QStringLiteral("never.mp3"))}, {F.Win(QStringLiteral("out/never.mp3"))}, {});
    EXPECT_EQ(logged.Log, QStringList{F.Win(QStringLiteral("never.mp3"))});
}

// Abort or skip during the transfer of a large file: nothing partial stays behind.
TEST_F(FileOperationWorker, CancellingDuringTransferLeavesNoPartialFile)
{
    struct TCase {
        TMainFileOperationType Operation;
        bool Abort; // else skip the current file
    };
    for (const TCase c : {TCase{mfoCopy, true}, TCase{mfoCopy, false}, TCase{mfoMove, true}}) {
        TFileOpFolder f;
        f.Write(QStringLiteral("small.mp3"), "s");
        // 16 << 20 is 16 MiB, large enough for several progress reports during one transfer.
        QFile big(f.Host(QStringLiteral("big.wav")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(16 << 20));
        big.close();
        // A move within one file system is a rename, which has no transfer: the target lies
        // on another one where there is one.
        TFileOpFolder other(c.Operation == mfoMove ? QStringLiteral("/dev/shm") : QString());
        ASSERT_TRUE(other.IsValid());
        int inProgress = 0;
        const TFileOpRunResult result = RunWorker(
            c.Operation, {f.Win(QStringLiteral("big.wav")), f.Win(QStringLiteral("small.mp3"))},
            {other.Win(QStringLiteral("out/big.wav")), other.Win(QStringLiteral("out/small.mp3"))}, {},
            [&](TFileOperationThread* worker, TFOState state) {
                // Reports before the first byte do not count, so the cancel comes when part of the
                // file has been written.
                if (state != fosFileInProgress || worker->CurrentFileTotalBytesTransferred() == 0)
                    return;
                // Acts on the second such report and only once. Abort ends the whole run, while
                // SkipCurrentFile gives up this file alone.
                if (++inProgress == 2)
                    (c.Abort ? worker->Abort : worker->SkipCurrentFile) = true;
            });
        if (c.Operation == mfoMove && inProgress == 0)
            continue; // no second file system here: the move was a rename
        EXPECT_EQ(result.Finishes, 1);
        EXPECT_GE(inProgress, 2);
        // The cancelled file is logged, and its source keeps its full size even when it was being
        // moved.
        EXPECT_EQ(result.Log.first(), f.Win(QStringLiteral("big.wav")));
        EXPECT_EQ(QFileInfo(f.Host(QStringLiteral("big.wav"))).size(), 16 << 20);
        // After a skip the run goes on and small.mp3 arrives; after an abort the folder stays
        // empty.
        const QStringList expected = c.Abort ? QStringList{} : QStringList{QStringLiteral("small.mp3")};
        EXPECT_EQ(other.Entries(QStringLiteral("out")), expected);
        // Gone only if a move went on past the big file; an abort or a copy leaves it at its
        // source.
        EXPECT_EQ(f.Exists(QStringLiteral("small.mp3")), c.Abort || c.Operation == mfoCopy);
    }
}

TEST_F(FileOperationWorker, MoveAcrossFileSystemsArrivesWholeAndRemovesTheSource)
{
    TFileOpFolder other(QStringLiteral("/dev/shm"));
    ASSERT_TRUE(other.IsValid());
    // Different device numbers mean different file systems. Both start at zero, so if neither
    // folder could be examined they compare equal and the test is skipped.
    struct stat a {}, b {};
    ::stat(QFile::encodeName(F.Host(QString())).constData(), &a);
    ::stat(QFile::encodeName(other.Host(QString())).constData(), &b);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    // 3 MiB, compared byte for byte after the move.
    const QByteArray bytes(3 << 20, 'q');
    F.Write(QStringLiteral("a.flac"), bytes);
    const TFileOpRunResult result =
        RunWorker(mfoMove, {F.Win(QStringLiteral("a.flac"))}, {other.Win(QStringLiteral("x/a.flac"))}, {});
    EXPECT_EQ(other.Read(QStringLiteral("x/a.flac")), bytes);
    EXPECT_FALSE(F.Exists(QStringLiteral("a.flac")));
    EXPECT_EQ(result.Moved, QStringList{other.Win(QStringLiteral("x/a.flac"))});
    // Shows that the data was really transferred; a move within one file system is a rename and
    // has no such state.
    EXPECT_TRUE(result.States.contains(fosFileInProgress));
}

TEST_F(FileOperationWorker, OwnerMayPassOverOrRedirectAFileWhenItBegins)
{
    F.Write(QStringLiteral("a.mp3"), "a");
    F.Write(QStringLiteral("real.mp3"), "real");
    const TFileOpRunResult result = RunWorker(
        mfoMove, {F.Win(QStringLiteral("a.mp3")), F.Win(QStringLiteral("stale.mp3"))},
        {F.Win(QStringLiteral("out/a.mp3")), F.Win(QStringLiteral("out/b.mp3"))}, {},
        [&](TFileOperationThread* worker, TFOState state) {
            // This state comes before the worker touches the file, so the handler can still change
            // what happens to it.
            if (state != fosGetExistFileName)
                return;
            // Files are numbered from zero. The first is passed over; the second has its source
            // changed from stale.mp3, which was never written, to real.mp3, while its destination
            // stays out/b.mp3.
            if (worker->CurrentFileNumber() == 0)
                worker->SkipCurrentFile = true;
            else
                worker->SetFileName(1, F.Win(QStringLiteral("real.mp3")));
        });
    EXPECT_TRUE(result.Log.isEmpty()); // passed over, not logged
    EXPECT_TRUE(F.Exists(QStringLiteral("a.mp3")));
    EXPECT_EQ(F.Read(QStringLiteral("out/b.mp3")), "real");
    EXPECT_EQ(result.Moved, QStringList{F.Win(QStringLiteral("out/b.mp3"))});
}

TEST_F(FileOperationWorker, ExceptionInAHandlerEndsTheRunWithOneFinish)
{
    F.Write(QStringLiteral("a.mp3"), "a");
    F.Write(QStringLiteral("b.mp3"), "b");
    const TFileOpRunResult result =
        RunWorker(mfoCopy, {F.Win(QStringLiteral("a.mp3")), F.Win(QStringLiteral("b.mp3"))},
                  {F.Win(QStringLiteral("out/a.mp3")), F.Win(QStringLiteral("out/b.mp3"))}, {},
                  [](TFileOperationThread* worker, TFOState state) {
                      // Thrown after the first file is complete, so a.mp3 has arrived and b.mp3 is
                      // never begun. The finish must still come, and just once, or the waiting
                      // caller would not be released.
                      if (state == fosFileProcFinish)
                          throw std::runtime_error("handler fault");
                  });
    EXPECT_EQ(result.Finishes, 1);
    EXPECT_TRUE(F.Exists(QStringLiteral("out/a.mp3")));
    EXPECT_FALSE(F.Exists(QStringLiteral("out/b.mp3")));
}

TEST(FileOperationWorkerDiscs, BracketedDestinationLandsOnTheDriveOfTheSource)
{
    TFakeMachine machine;
    TDriveTable table(machine.Environment, machine.Hive);
    // The current table is a process-wide pointer to this local object, so it has to be taken back
    // before the test ends.
    TDriveTable::SetCurrent(&table);
    // Looks up the letter the table gave the stick; a null character means that the stick is not
    // in the table.
    const auto stick = [&] {
        for (const TDriveInfo& drive : table.Drives())
            if (drive.HostRoot == machine.Stick)
                return drive.Letter;
        return QChar();
    }();
    ASSERT_FALSE(stick.isNull());
    QFile(machine.Stick + QStringLiteral("/a.mp3")).open(QIODevice::WriteOnly);
    const QString source = QString(stick) + QStringLiteral(":\\a.mp3");
    // "[Old name]" is a disc label rather than a drive letter, and no disc of that name was set up
    // here. The copy lands on the source's own drive, where the folder Sorted is made for it.
    const TFileOpRunResult result =
        RunWorker(mfoCopy, {source}, {QStringLiteral("[Old name]:\\Sorted\\a.mp3")}, {});
    TDriveTable::SetCurrent(nullptr);
    EXPECT_TRUE(result.Log.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(machine.Stick + QStringLiteral("/Sorted/a.mp3")));
}

} // namespace
