/*
 * A worker thread goes round the drive list: it waits for a medium, has an add run started, waits
 * until that run's results are applied, then ejects or prompts. Whatever touches the host is
 * posted to the main thread through CallOnOwner, while the worker sleeps. Each wait uses the
 * shared signal (lock, condition, stop flag), so Stop can wake the worker from it. The drive list
 * and options must be set before the thread starts, because the worker reads them without a lock.
 */
#include "filework/KXMultiDiscAddRun.h"

#include "filework/KXAddFilesRun.h"
#include "filework/KXViewServices.h"
#include "platform/DriveTable.h"
#include "platform/MediaEject.h"
#include "platform/VolumeInfo.h"
#include "templates/KXTemplates.h"
#include "util/BroxShellUtils.h"
#include "util/KXQuestions.h"
#include "util/LogFile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>

TMultiAddWaitAnswer IMultiDiscAddHost::PromptInsertDisc(const QString& driveRoot)
{
    TKXMessage message;
    message.Text = QStringLiteral("Вставте диск в устройство %1").arg(driveRoot);
    message.Type = mtInformation;
    message.Caption = QStringLiteral("Вставка диска");
    message.Buttons = mbOK | mbCancel | mbIgnore;
    message.DefaultButton = mbCancel;
    message.ButtonTexts = {{mbOK, QStringLiteral("Ok")}, {mbCancel, QStringLiteral("Завершить")}};
    switch (Questions().AskMessage(message)) {
    case mrOk: return mwOk;
    case mrIgnore: return mwSkip;
    // Closing the question in any way other than Ok or Ignore counts as ending the run.
    default: return mwAbort;
    }
}

void IMultiDiscAddHost::EjectDisc(QChar letter)
{
    EjectMedia(letter);
}

TCDAddThread::TCDAddThread(IMultiDiscAddHost& host, TCustomKXDataSet* dataSet)
    : FHost(host), FDataSet(dataSet), FSignal(std::make_shared<TSignal>())
{
    // The worker emits this signal, but the context object belongs to the creating thread, so the
    // deletion is queued there. FreeOnTerminate is read only at that moment.
    connect(this, &QThread::finished, this, [this] {
        if (FreeOnTerminate)
            deleteLater();
    });
    // After the main loop has ended nobody answers a prompt or applies a run any more.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            Stop();
            wait();
        });
}

TCDAddThread::~TCDAddThread()
{
    // Stop must come before wait: a worker sleeping on a prompt or an add run would otherwise not
    // end, and a QThread must not be destroyed while it runs.
    Stop();
    wait();
}

void TCDAddThread::Stop()
{
    {
        // The flag is set under the lock so that a waiter cannot test it, miss the notification
        // and then sleep on.
        std::lock_guard lock(FSignal->Lock);
        FSignal->Stopped.store(true, std::memory_order_release);
    }
    FSignal->Wake.notify_all();
    if (FUpdateThread)
        FUpdateThread->Abort();
}

void TCDAddThread::run()
{
    try {
        // Sized once, outside the loop, so a serial noted in one pass is still known when the next
        // pass returns to that drive.
        FEjected.assign(size_t(FDirveList.size()), 0);
        do {
            Abort = false;
            for (int i = 0; i < FDirveList.size() && !Abort && !Stopped(); ++i)
                DoDrive(i);
        } while (!Abort && !Stopped() && !FDirveList.isEmpty());
    } catch (...) {
        // An exception that left run would terminate the whole program.
        LogTrace(QStringLiteral("TCDAddThread.run: исключение при добавлении дисков, работа окончена"));
    }
}

void TCDAddThread::DoDrive(int index)
{
    Skip = false;
    CurDrive = FDirveList.at(index);
    if (CurDrive.isEmpty())
        return;
    // Each retry goes back to the medium check, since the disc may have been taken out while the
    // slot was busy.
    for (;;) {
        if (!WaitForMedium(FEjected[size_t(index)]))
            return;
        if (StartDiscAddRun())
            break;
        // The add slot is busy with another add run: try again when it may be free.
        if (!Pause(SlotRetryInterval))
            return;
    }
    WaitForRunEnd();
    if (Stopped())
        return;
    if (NeedEjectDrive && IsOpticalDrive()) {
        // The serial is read before the tray opens, because afterwards the volume may no longer be
        // readable.
        FEjected[size_t(index)] = MediumSerial();
        Eject();
    } else {
        ShowPrompt();
    }
}

bool TCDAddThread::WaitForMedium(uint32_t& ejected)
{
    // The tray opens while the run goes on: a disc still there when the run comes back to the
    // drive is the one it ejected, not the next one, until the user has answered the prompt.
    const bool stillEjecting = ejected != 0 && MediumSerial() == ejected;
    // The mark serves once. If serial 1234 was ejected and is still readable, the user is
    // prompted; after Ok the same disc is accepted as a deliberate choice.
    ejected = 0;
    const QChar letter = CurDrive.at(0);
    if (!stillEjecting && DriveReady(letter))
        return true;
    if (NeedEjectDrive && !stillEjecting && IsOpticalDrive())
        Eject();
    // Ok with an empty drive asks again; only a ready drive, a skip, an abort or a stop leaves the
    // loop.
    do {
        ShowPrompt();
        if (Abort || Skip || Stopped())
            return false;
    } while (!DriveReady(letter));
    return true;
}

bool TCDAddThread::StartDiscAddRun()
{
    bool started = false;
    // The lambda refers to locals of this frame. That holds because CallOnOwner returns only after
    // the call has finished or has been dropped unrun.
    const bool called = CallOnOwner([&] {
        TDBAddFilesThread* run = FHost.CreateDiscAddRun(FDataSet);
        if (!run)
            return;
        run->SetFileList({CurDrive});
        run->FFilter = FFilterName;
        if (!FShablon.isEmpty() && run->DBUpdates())
            run->DBUpdates()->OnDataQuery = AutoNameDisc(FShablon, FDataSet->DataBase().OnDataQuery);
        // The run is freed on the main thread once its end handler has applied its results,
        // and the next disc waits for that. The handler outlives this object when it is stopped.
        const auto ended = std::make_shared<bool>(false);
        // Each run gets its own flag, so a late end handler of an earlier run cannot release the
        // wait for this one.
        FRunEnded = ended;
        run->FreeOnTerminate = true;
        // The host's handler is captured before the assignment replaces it, and runs first, so the
        // flag means that its work is over. The flag is set even after an exception; otherwise the
        // worker would wait until stopped.
        run->OnTerminate = [hostEnd = run->OnTerminate, signal = FSignal, ended](TDBBaseUpdateThread* sender) {
            try {
                if (hostEnd)
                    hostEnd(sender);
            } catch (...) {
                LogTrace(QStringLiteral("TCDAddThread.StartDiscAddRun: исключение в обработчике конца добавления пропущено"));
            }
            {
                std::lock_guard lock(signal->Lock);
                *ended = true;
            }
            signal->Wake.notify_all();
        };
        FUpdateThread = run;
        run->Resume();
        started = true;
    });
    return called && started;
}

void TCDAddThread::WaitForRunEnd()
{
    std::unique_lock lock(FSignal->Lock);
    FSignal->Wake.wait(lock, [&] { return *FRunEnded || FSignal->Stopped.load(); });
}

void TCDAddThread::ShowPrompt()
{
    TMultiAddWaitAnswer answer = mwAbort;
    // When the call was dropped or failed there is no answer to apply. An answer of mwOk changes
    // neither flag, and the caller then tests the drive itself.
    if (!CallOnOwner([&] { answer = FHost.PromptInsertDisc(CurDrive); }))
        return;
    if (answer == mwAbort)
        Abort = true;
    else if (answer == mwSkip)
        Skip = true;
}

void TCDAddThread::Eject()
{
    const QChar letter = CurDrive.at(0);
    CallOnOwner([&] { FHost.EjectDisc(letter); });
}

bool TCDAddThread::IsOpticalDrive() const
{
    return TDriveTable::Current().DriveType(CurDrive) == dtCDRom;
}

uint32_t TCDAddThread::MediumSerial() const
{
    const auto volume = QueryVolume(CurDrive.at(0));
    // An unreadable volume gives 0, the same value that means no ejected disc, so WaitForMedium
    // never takes it for one still ejecting.
    return volume ? volume->SerialNumber : 0;
}

bool TCDAddThread::CallOnOwner(const std::function<void()>& fn)
{
    // Not a blocking queued call: the main thread may be waiting for this thread to end, and
    // a call it never takes must not hold the thread.
    enum TCallState { csPending, csRunning, csDone, csFailed, csDropped };
    // The state goes from pending to running and then to done or failed, or from pending straight
    // to dropped. Whoever takes the lock first decides whether the call runs or is dropped.
    const auto state = std::make_shared<TCallState>(csPending); // guarded by FSignal->Lock
    const std::shared_ptr<TSignal> signal = FSignal;
    QMetaObject::invokeMethod(
        this,
        [signal, state, fn] {
            {
                std::lock_guard lock(signal->Lock);
                // A dropped call must leave here without touching fn, whose captured references
                // may belong to a frame that has already returned.
                if (*state != csPending)
                    return;
                *state = csRunning;
            }
            TCallState result = csDone;
            try {
                // Runs without the lock: fn may show a prompt, and a Stop on the main thread
                // during it needs the same lock.
                fn();
            } catch (...) {
                result = csFailed;
            }
            {
                std::lock_guard lock(signal->Lock);
                *state = result;
            }
            signal->Wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(signal->Lock);
    // A stop releases the wait only while the call is pending. Once it is running, the worker
    // stays until it ends, as fn still uses the caller's variables.
    signal->Wake.wait(lock, [&] { return *state == csDone || *state == csFailed || (*state == csPending && signal->Stopped.load()); });
    if (*state == csPending)
        *state = csDropped;
    // A host call that failed ends the run, as an answer "Завершить" would.
    if (*state == csFailed)
        Abort = true;
    return *state == csDone;
}

bool TCDAddThread::Pause(int milliseconds)
{
    std::unique_lock lock(FSignal->Lock);
    // wait_for returns the predicate's value, so a stop gives true and is negated; an elapsed time
    // gives false and the method returns true.
    return !FSignal->Wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [&] { return FSignal->Stopped.load(); });
}

TKXDataBase::TDataQueryEvent TCDAddThread::AutoNameDisc(const QString& shablon, TKXDataBase::TDataQueryEvent mainHandler)
{
    return [shablon, mainHandler](TKXDataBase* sender, uint32_t reason, TKXMultiQueryParam& param, void* data) {
        if (reason != kxqNameNewDisc) {
            if (mainHandler)
                mainHandler(sender, reason, param, data);
            return;
        }
        auto& query = *static_cast<TDiskNameQueryData*>(data);
        // On entry DiskName holds the drive, whose first character is the letter; on return it
        // holds the new name.
        const QString label = query.DiskName.isEmpty() ? QString() : DriveVolumeLabel(query.DiskName.at(0));
        query.DiskName = FormatNumberTemplate(label, shablon, 1);
        int32_t counter = 1;
        // The pattern passed for further numbers has only the label filled in: "%l (##)" with
        // label MUSIC becomes "MUSIC (##)", leaving the number open.
        query.DiskName = sender->ValidDiskName(query.DiskName, counter,
                                               QString(shablon).replace(QStringLiteral("%l"), label, Qt::CaseInsensitive));
    };
}

TCDAddThread* StartMultiDiscAdd(IMultiDiscAddHost& host, TCustomKXDataSet* dataSet, const QStringList& drives,
                                bool needEjectDrive, const QString& shablon, const QString& filterName)
{
    // The thread owns itself: it is deleted on the main thread when it has ended.
    auto* thread = new TCDAddThread(host, dataSet);
    thread->FDirveList = drives;
    thread->NeedEjectDrive = needEjectDrive;
    thread->FShablon = shablon;
    thread->FFilterName = filterName;
    thread->start();
    return thread;
}
