#pragma once
// TCDAddThread: the multi-disc add run. It feeds one removable or optical disc after another
// to add runs: for each drive root of its list it waits for a medium (asking the user to insert
// one), runs an add run over the drive's root, then ejects the disc (optical drives, when
// asked) or asks for the next one, and starts over with the first drive, until the user ends
// it at a prompt or the program ends.
//
// What it needs of the main thread (the prompt, the add slot and its progress dialog, the
// tray) sits behind IMultiDiscAddHost, whose calls run on the main thread while the worker
// waits. While another add run holds the add slot, the disc waits: the slot is tried again
// every SlotRetryInterval until it is free (the drive is checked again before each try).
//
// Thread rules: create, set up and Start on the main thread; Stop and the destructor there
// too. Stop ends the run promptly wherever it waits, also in the middle of a host call that
// the main thread has not taken yet (that call is then dropped; a prompt already on screen
// stays until it is answered); the program's end stops it by itself. With FreeOnTerminate (the default) the object deletes itself on the main thread
// after it has ended.

#include "filework/KXUpdateRun.h"

#include <QPointer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TDBAddFilesThread;

// The answers of the insert-disc prompt: "Ok", "Завершить", "Пропустить".
enum TMultiAddWaitAnswer : uint8_t { mwOk, mwAbort, mwSkip };

class IMultiDiscAddHost
{
public:
    virtual ~IMultiDiscAddHost() = default;
    // Asks the user to insert a disc into the drive (text "Вставте диск в устройство %s" with
    // the root, caption "Вставка диска", buttons "Ok", "Завершить", "Пропустить"); a window of
    // the host's own closes with mwOk by itself when a volume arrives, and answers mwAbort
    // when the program is ending. By default the question service asks, and with nobody to
    // ask the run ends (mwAbort).
    virtual TMultiAddWaitAnswer PromptInsertDisc(const QString& driveRoot);
    // A new add run on the data set, held by the add slot and its progress dialog (shown),
    // whose end handler applies the results; not started. nullptr when the add slot is busy.
    // The multi-disc run sets the paths, the filter and the disc naming, and starts it.
    virtual TDBAddFilesThread* CreateDiscAddRun(TCustomKXDataSet* dataSet) = 0;
    // Opens the tray of an optical drive.
    virtual void EjectDisc(QChar letter);
};

class TCDAddThread : public QThread
{
public:
    // host and dataSet must outlive the run.
    TCDAddThread(IMultiDiscAddHost& host, TCustomKXDataSet* dataSet);
    ~TCDAddThread() override;

    QStringList FDirveList;   // the drive roots ("E:\")
    bool NeedEjectDrive = false;
    QString FShablon;         // disc-name template; empty: new discs are named by asking the user
    QString FFilterName;
    bool FreeOnTerminate = true;
    // How long to wait before trying the busy add slot again.
    int SlotRetryInterval = 500; // milliseconds

    // Ends the run promptly: no further prompt or add run; the add run in work is aborted.
    void Stop();
    bool Stopped() const { return FSignal->Stopped.load(std::memory_order_acquire); }

    // The data-query handler of a child catalogue that names each new disc by the template
    // ("%l (##)" names a disc labelled MUSIC "MUSIC (01)", or the next free number); other
    // questions go to mainHandler.
    static TKXDataBase::TDataQueryEvent AutoNameDisc(const QString& shablon, TKXDataBase::TDataQueryEvent mainHandler);

protected:
    void run() override;

private:
    // What the worker and the calls it left behind share; it outlives the thread object.
    struct TSignal
    {
        std::mutex Lock;
        std::condition_variable Wake;
        std::atomic<bool> Stopped{false};
    };

    void DoDrive(int index);
    // False when the user skipped the drive or ended the run (or it was stopped).
    bool WaitForMedium(uint32_t& ejected);
    bool StartDiscAddRun();
    void WaitForRunEnd();
    void ShowPrompt();
    void Eject();
    bool IsOpticalDrive() const;
    uint32_t MediumSerial() const;
    // Runs fn on the main thread and waits; false when the run was stopped first (fn not run).
    bool CallOnOwner(const std::function<void()>& fn);
    // Waits until the time has passed or the run is stopped; false when stopped.
    bool Pause(int milliseconds);

    IMultiDiscAddHost& FHost;
    TCustomKXDataSet* FDataSet;
    QPointer<TDBAddFilesThread> FUpdateThread; // main thread only
    std::shared_ptr<TSignal> FSignal;
    std::shared_ptr<bool> FRunEnded = std::make_shared<bool>(false); // guarded by FSignal->Lock
    std::vector<uint32_t> FEjected;  // per drive: serial of the disc ejected last, 0 for none
    QString CurDrive;
    bool Abort = false;
    bool Skip = false;
};

// Creates and starts a multi-disc run over the drive roots (main thread).
TCDAddThread* StartMultiDiscAdd(IMultiDiscAddHost& host, TCustomKXDataSet* dataSet, const QStringList& drives,
                                bool needEjectDrive, const QString& shablon, const QString& filterName);
