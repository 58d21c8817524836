// The multi-disc add run over the two optical drives E: and F: of a fake machine, with a
// scripted host in place of the prompt, the add slot and the tray.
#include "CurrentDriveTable.h"
#include "discs/KXDriveList.h"
#include "FakeMachine.h"
#include "filework/KXAddFilesRun.h"
#include "filework/KXMultiDiscAddRun.h"
#include "ScriptedQuestions.h"
#include "UpdateRunTestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <map>

namespace {

// Two optical drives, E: (sr0) and F: (sr1), whose discs are folders with one MP3 file.
class TTwoDrives
{
public:
    // Ties each letter to its device through the registry, E: to "drive:sr0" and F: to
    // "drive:sr1". This and the empty mount list come before Install, so the table starts with
    // both letters known and no disc in either drive.
    TTwoDrives()
    {
        QDir().mkpath(Machine.Root + "/sys/block/sr1");
        for (const auto& [letter, device] : Devices)
            Machine.Hive.SetValue("HKEY_LOCAL_MACHINE\\SYSTEM\\MountedDevices",
                                  TRegValue::String(QStringLiteral("\\DosDevices\\%1:").arg(letter), "drive:" + device));
        Machine.SetMounts({});
        Table.Install(Machine.Environment, Machine.Hive);
    }

    // A disc with the label and the file-system UUID (FAT form: the serial) goes into the drive.
    void Insert(QChar letter, const QString& label, const QString& uuid)
    {
        // Clears the links of a disc still in the drive, so a disc can be swapped without calling
        // Eject first; otherwise two labels and serials would point to one device.
        RemoveLinks(letter);
        // The folder is named by the UUID, so two discs with the same label still have separate
        // contents.
        const QString folder = Machine.Root + "/discs/" + uuid;
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(KORVEX_FIXTURES "/plexor-end-to-end/id3v23.mp3"), folder + "/track.mp3");
        Machine.Link("dev/disk/by-uuid/" + uuid, "../../" + Devices.at(letter));
        Machine.Link("dev/disk/by-label/" + label, "../../" + Devices.at(letter));
        Mounted[letter] = folder;
        Remount();
    }
    // Does no harm on an empty drive: no link matches and there is nothing to erase. The run
    // relies on this when it opens the tray of a drive that is already empty.
    void Eject(QChar letter)
    {
        RemoveLinks(letter);
        Mounted.erase(letter);
        Remount();
    }

    TFakeMachine Machine;
    TCurrentDriveTable Table;

private:
    // Finds links by the device they point to, not by their names, so the disc in the other drive
    // keeps its own.
    void RemoveLinks(QChar letter)
    {
        for (const QString kind : {"by-uuid", "by-label"}) {
            QDir dir(Machine.Root + "/dev/disk/" + kind);
            // QDir::System is needed for Qt to list links whose target does not exist.
            for (const QString& entry : dir.entryList(QDir::System | QDir::NoDotAndDotDot))
                if (QFileInfo(dir.filePath(entry)).symLinkTarget().endsWith("/" + Devices.at(letter)))
                    dir.remove(entry);
        }
    }
    // Writes the whole mount list anew from Mounted, then has the table read it, and tells the
    // listeners last. Told earlier, they would still find the old discs.
    void Remount()
    {
        QStringList lines;
        for (const auto& [letter, folder] : Mounted)
            lines << QStringLiteral("/dev/%1 %2 iso9660 ro 0 0").arg(Devices.at(letter), folder);
        Machine.SetMounts(lines);
        Table->Rescan();
        TDriveListsNotificaor::Instance().DrivesChanged();
    }

    const std::map<QChar, QString> Devices{{u'E', "sr0"}, {u'F', "sr1"}};
    std::map<QChar, QString> Mounted;
};

// Logs every call; the prompt answers from a script, the add slot may be busy a number of
// times, and a run's end merges it and logs the stored paths it added.
class TScriptedHost : public IMultiDiscAddHost
{
public:
    explicit TScriptedHost(TTwoDrives& drives) : FDrives(drives) {}

    TMultiAddWaitAnswer PromptInsertDisc(const QString& driveRoot) override
    {
        Log << "prompt " + driveRoot;
        return OnPrompt(driveRoot);
    }
    // A null result means the slot is busy, and the run has to ask again. Otherwise the new scan
    // is returned without being started here.
    TDBAddFilesThread* CreateDiscAddRun(TCustomKXDataSet* dataSet) override
    {
        if (BusyAnswers > 0) {
            --BusyAnswers;
            Log << "busy";
            if (OnBusy)
                OnBusy();
            return nullptr;
        }
        auto* run = new TDBAddFilesThread;
        run->SetDataSet(dataSet);
        run->OnTerminate = [this, dataSet](TDBBaseUpdateThread* sender) {
            auto* added = static_cast<TDBAddFilesThread*>(sender);
            QStringList paths;
            for (TDBFieldID id : added->MergeResults())
                paths << dataSet->DataBase().FilePath(id);
            Log << "scan " + added->FileList().join(",") + " " + paths.join(",");
        };
        return run;
    }
    // The request is logged even when TrayOpens is false; the disc then simply stays in the drive.
    void EjectDisc(QChar letter) override
    {
        Log << QStringLiteral("eject %1").arg(letter);
        if (TrayOpens)
            FDrives.Eject(letter);
    }

    QStringList Log;
    // Aborts by default, so a test without a script ends at the first prompt instead of looping.
    std::function<TMultiAddWaitAnswer(const QString&)> OnPrompt = [](const QString&) { return mwAbort; };
    int BusyAnswers = 0;
    std::function<void()> OnBusy;
    bool TrayOpens = true;

private:
    TTwoDrives& FDrives;
};

class MultiDiscAddRun : public ::testing::Test
{
protected:
    // Names new discs "Disc 1", "Disc 2" and so on in the order they are asked about, so the
    // stored paths in the log tell which disc was scanned. The counter also shows whether the
    // question came at all.
    void SetUp() override
    {
        DataSet.DataBase().OnDataQuery = [this](TKXDataBase*, uint32_t reason, TKXMultiQueryParam&, void* data) {
            ASSERT_EQ(reason, kxqNameNewDisc);
            static_cast<TDiskNameQueryData*>(data)->DiskName = QStringLiteral("Disc %1").arg(++NamedDiscs);
        };
    }

    // Starts the run and serves the main thread's part until it has ended; a run that does
    // not end is stopped, and the test fails.
    void RunToEnd(TCDAddThread& thread)
    {
        QEventLoop loop;
        // Connected before the start, so even a run that ends at once still stops the loop.
        QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(60000, &loop, [&] {
            ADD_FAILURE() << "the run did not end";
            thread.Stop();
        });
        thread.start();
        loop.exec();
        // The finished signal is sent from the thread while it is still ending, so the wait is
        // needed before the caller may destroy the thread object.
        thread.wait();
        // Deferred deletions are not carried out by a plain sendPostedEvents call, so they are
        // asked for by type. Objects the run left for deletion are gone before the test checks its
        // results.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before Host, which keeps a reference to it, so the drives outlive the host.
    TTwoDrives Drives;
    TScriptedHost Host{Drives};
    TTestDataSet DataSet;
    int NamedDiscs = 0;
};

std::unique_ptr<TCDAddThread> MakeRun(IMultiDiscAddHost& host, TCustomKXDataSet& dataSet, bool eject,
                                      const QString& shablon = QString())
{
    auto thread = std::make_unique<TCDAddThread>(host, &dataSet);
    // The unique_ptr owns the thread; if it also freed itself at its end, it would be deleted
    // twice.
    thread->FreeOnTerminate = false;
    thread->FDirveList = {"E:\\", "F:\\"};
    thread->NeedEjectDrive = eject;
    thread->FShablon = shablon;
    // Keeps the wait between two attempts at a busy slot short, so the tests do not spend their
    // time on it.
    thread->SlotRetryInterval = 1;
    return thread;
}

} // namespace

// The first round scans and ejects both discs. In the second, both drives are empty: E: is opened,
// prompted for, given a third disc and scanned, then F: is opened and its prompt aborts the run.
// Three discs with one track each give three items.
TEST_F(MultiDiscAddRun, ScansEachDriveEjectsItsDiscAndPromptsOnlyForEmptyDrives)
{
    Drives.Insert(u'E', "FIRST", "1111-0001");
    Drives.Insert(u'F', "SECOND", "1111-0002");
    Host.OnPrompt = [&](const QString& root) {
        if (root == "F:\\")
            return mwAbort;
        Drives.Insert(u'E', "THIRD", "1111-0003");
        return mwOk;
    };
    const std::unique_ptr<TCDAddThread> thread = MakeRun(Host, DataSet, true);
    RunToEnd(*thread);

    EXPECT_EQ(Host.Log, QStringList({"scan E:\\ [Disc 1]:\\track.mp3", "eject E", //
                                     "scan F:\\ [Disc 2]:\\track.mp3", "eject F", //
                                     "eject E", "prompt E:\\", "scan E:\\ [Disc 3]:\\track.mp3", "eject E", //
                                     "eject F", "prompt F:\\"}));
    EXPECT_EQ(DataSet.DataBase().Count(), 3);
}

// The tray stays shut, so the first disc is still readable after its ejection. The second scan,
// after "Ok", adds no path because the track is already in the catalogue.
TEST_F(MultiDiscAddRun, ADiscTheTrayDidNotTakeOutIsNotScannedAgainBeforeThePrompt)
{
    Drives.Insert(u'E', "FIRST", "1111-0001");
    Host.TrayOpens = false;
    int prompts = 0;
    Host.OnPrompt = [&](const QString&) { return ++prompts == 1 ? mwOk : mwAbort; };
    const std::unique_ptr<TCDAddThread> thread = MakeRun(Host, DataSet, true);
    thread->FDirveList = {"E:\\"};
    RunToEnd(*thread);

    // Answered "Ok" with the same disc still in the drive, the user wants it read again.
    EXPECT_EQ(Host.Log, QStringList({"scan E:\\ [Disc 1]:\\track.mp3", "eject E", "prompt E:\\",
                                     "scan E:\\ ", "eject E", "prompt E:\\"}));
}

// E: is empty, so it is prompted for and skipped. F: is scanned and its prompt answered with "Ok",
// after which the run goes round to E: again, still empty, and the third prompt aborts.
TEST_F(MultiDiscAddRun, WithoutEjectionPromptsAfterEachScanAndSkipLeavesTheDrive)
{
    Drives.Insert(u'F', "SECOND", "1111-0002");
    int prompts = 0;
    Host.OnPrompt = [&](const QString&) {
        ++prompts;
        return prompts == 1 ? mwSkip : prompts == 2 ? mwOk : mwAbort;
    };
    const std::unique_ptr<TCDAddThread> thread = MakeRun(Host, DataSet, false);
    RunToEnd(*thread);

    EXPECT_EQ(Host.Log, QStringList({"prompt E:\\", "scan F:\\ [Disc 1]:\\track.mp3", "prompt F:\\", //
                                     "prompt E:\\"}));
}

// Both discs carry the label MUSIC but differ in serial, so the second counts as new. The template
// "%l (##)" gives "MUSIC (01)", and with that name taken the next disc becomes "MUSIC (02)".
TEST_F(MultiDiscAddRun, NamesNewDiscsByTheTemplateWithTheNextFreeNumber)
{
    Drives.Insert(u'E', "MUSIC", "1111-0001");
    int prompts = 0;
    Host.OnPrompt = [&](const QString&) {
        if (++prompts > 1)
            return mwAbort;
        Drives.Insert(u'E', "MUSIC", "1111-0002");
        return mwOk;
    };
    const std::unique_ptr<TCDAddThread> thread = MakeRun(Host, DataSet, false, "%l (##)");
    thread->FDirveList = {"E:\\"};
    RunToEnd(*thread);

    EXPECT_EQ(Host.Log, QStringList({"scan E:\\ [MUSIC (01)]:\\track.mp3", "prompt E:\\",
                                     "scan E:\\ [MUSIC (02)]:\\track.mp3", "prompt E:\\"}));
    EXPECT_EQ(NamedDiscs, 0) << "the user is not asked";
}

TEST_F(MultiDiscAddRun, WaitsForABusyAddSlotAndStopEndsTheWait)
{
    Drives.Insert(u'E', "FIRST", "1111-0001");
    Host.BusyAnswers = 2;
    {
        const std::unique_ptr<TCDAddThread> thread = MakeRun(Host, DataSet, false);
        thread->FDirveList = {"E:\\"};
        RunToEnd(*thread);
    }
    EXPECT_EQ(Host.Log, QStringList({"busy", "busy", "scan E:\\ [Disc 1]:\\track.mp3", "prompt E:\\"}));

    Host.Log.clear();
    // More busy answers than the test could use up, so the second run can end through Stop alone.
    Host.BusyAnswers = 1000000;
    QPointer<TCDAddThread> thread = StartMultiDiscAdd(Host, &DataSet, {"E:\\"}, false, QString(), QString());
    // The zero timer lets CreateDiscAddRun return its null first and calls Stop from the event
    // loop afterwards. With the thread as its context, the timer does not fire once the thread is
    // gone.
    Host.OnBusy = [&] { QTimer::singleShot(0, thread, [&] { thread->Stop(); }); };
    QEventLoop loop;
    // Waits for the deletion and not just for the end of the thread, because the QPointer checked
    // below turns null when the object is destroyed.
    QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, [&] {
        ADD_FAILURE() << "the run did not end";
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(thread.isNull()) << "the run frees itself";
    // A single "busy" shows that Stop cut the wait short before another attempt at the slot.
    EXPECT_EQ(Host.Log, QStringList({"busy"}));
}

TEST_F(MultiDiscAddRun, TheDefaultPromptAsksThroughTheQuestionService)
{
    const std::pair<TModalResult, TMultiAddWaitAnswer> cases[] = {
        {mrOk, mwOk}, {mrIgnore, mwSkip}, {mrCancel, mwAbort}, {mrNone, mwAbort}};
    for (const auto& [pressed, expected] : cases) {
        // Lives for one case, so its message list starts empty each time, and after the loop no
        // question service is left for the last check.
        TScriptedQuestions questions;
        questions.Answer(pressed);
        // The qualified name calls the base class's own prompt instead of the scripted override. A
        // dialog closed without a choice, mrNone, counts as an abort just like Cancel.
        EXPECT_EQ(Host.IMultiDiscAddHost::PromptInsertDisc(QStringLiteral("E:\\")), expected) << pressed;
        ASSERT_EQ(questions.Messages.size(), 1u);
        EXPECT_EQ(questions.Messages.front().Text, QStringLiteral("Вставте диск в устройство E:\\"));
        EXPECT_EQ(questions.Messages.front().Caption, QStringLiteral("Вставка диска"));
        EXPECT_EQ(questions.Messages.front().ButtonTexts.at(mbCancel), QStringLiteral("Завершить"));
    }
    // Nobody to ask: the run ends rather than waiting for a disc nobody inserts.
    EXPECT_EQ(Host.IMultiDiscAddHost::PromptInsertDisc(QStringLiteral("E:\\")), mwAbort);
}
