#pragma once
// TFileOperationThread: copies, moves or renames a list of files, each to its own destination
// path, on a worker thread. It knows nothing of the catalogue: the caller gives it source
// paths (each with an opaque object of the caller's, handed back in the log and the moved-files
// list) and one destination per source, and answers its questions through the events.
//
// Every event runs on the owner's thread (the owner object, else the application object)
// through one blocking call, during which the worker waits: so a handler may read and change
// the worker's lists and flags. Handlers are optional; without a collision handler every
// existing destination is skipped.
//
// Guarantees: a copy is always a copy, also into the source's own folder (only a move within
// one folder counts as a rename); each file is either at its old place or fully at its new
// one, also after a cancel (the platform copies to a temporary file and renames it); the
// finish event comes exactly once, however the run ends. Names are matched as Windows does:
// a destination that differs from an existing file only in letter case is that file when it
// is the only such entry; moving a file onto its own path in another letter case renames it.
//
// Thread rules: create, Resume and set the events on the owner's thread. The flags Abort,
// SkipAll, ReplaceAll, SkipCurrentFile and ColisionAction are atomic and may be set at any time;
// the lists and DestFileName are guarded by a lock. With FreeOnTerminate (the default) the
// worker deletes itself (deleteLater on its owner's thread) after its thread has ended.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TFolderCaseIndex;

enum TMainFileOperationType : uint8_t { mfoCopy, mfoMove, mfoRename };

// The step a progress report belongs to.
enum TFOState : uint8_t {
    fosFileInProgress,   // bytes are being transferred
    fosFileProcFinish,   // one file is done
    fosPrepare,          // the destination is known and its folder exists
    fosGetExistFileName, // a new file begins; the owner may fix the source path now
};

enum TColisionAction : uint8_t { crReplace, crSkip, crCancel, crRename };

// A path with the caller's object, which the worker keeps and never reads.
struct TFOFileEntry
{
    QString Name;
    void* Object = nullptr;
};
using TFOFileList = QList<TFOFileEntry>;

class TFileOperationThread : public QThread
{
    Q_OBJECT
public:
    using TOnFileOperationFinish = std::function<void(TFileOperationThread* sender, const TFOFileList& log)>;
    using TOnFOProgress = std::function<void(TFileOperationThread* sender, TFOState state)>;
    using TOnFileNameColision = std::function<void(TFileOperationThread* sender)>;
    using TFOpOnError = std::function<void(TFileOperationThread* sender, uint32_t errorCode, bool& needRepeat)>;

    // newFileNames holds one destination per entry of fileList. owner: the object whose thread
    // runs the events (nullptr: the application object). The thread starts with Resume.
    TFileOperationThread(const TFOFileList& fileList, TMainFileOperationType operation,
                         const QStringList& newFileNames, QObject* owner, void* data,
                         TOnFileOperationFinish onFileOperationFinish, TOnFOProgress onProgress,
                         TOnFileNameColision onFileNameColision, TFOpOnError onError);
    ~TFileOperationThread() override;

    void Resume() { start(); }

    int32_t TotalFilesCount() const;
    int32_t CurrentFileNumber() const { return FCurrentFileNumber.load(); }
    QString DestFileName() const;
    void SetDestFileName(const QString& value);
    TFOFileList FileList() const;
    QString FileName(int32_t index) const;
    void SetFileName(int32_t index, const QString& value); // for the fosGetExistFileName report
    QStringList NewFileNames() const;
    TFOFileList MovedFiles() const;
    int32_t MovedFilesCount() const;
    int64_t CurrentFileTotalSize() const { return FCurrentFileTotalSize.load(); }
    int64_t CurrentFileTotalBytesTransferred() const { return FCurrentFileTotalBytesTransferred.load(); }
    TFOState CurrentState() const { return FCurrentState.load(); }
    bool LasOpError() const { return FLasOpError.load(); }
    TMainFileOperationType Operation() const { return FOperation.load(); }
    uint32_t LastError() const { return FLastError.load(); }
    QObject* Owner() const { return FOwnerWND; }

    void* Data = nullptr;
    std::atomic<bool> Abort{false};
    std::atomic<bool> SkipAll{false};
    std::atomic<bool> ReplaceAll{false};
    std::atomic<bool> SkipCurrentFile{false};
    std::atomic<TColisionAction> ColisionAction{crSkip};
    bool FreeOnTerminate = true;

protected:
    void run() override;

    virtual void DoOperationFinish();
    virtual void DoProgress();
    virtual void DoFileNameColision();
    virtual void DoError();
    // Runs method on the owner's thread and waits for it; an exception of the method is raised
    // again here.
    virtual void SyncToOwner(const std::function<void()>& method);

private:
    enum class TFileStep { fsDone, fsCancelRun };

    TFileStep ProcessFile(int32_t index);
    bool ResolveColision(const QString& source, QString& replaceTarget);
    bool Transfer(const QString& source, const QString& replaceTarget);
    QString ExistingDestination(const QString& dest);
    bool ProgressRoutine(int64_t totalSize, int64_t transferred);
    void Report(TFOState state);

    QPointer<QObject> FOwnerWND;
    bool FHasOwner = false;
    std::atomic<TMainFileOperationType> FOperation;
    mutable QMutex FListLock; // FFileList, FNewFileNames, FMovedFiles, FLog, FDestFileName
    TFOFileList FFileList;
    QStringList FNewFileNames;
    TFOFileList FMovedFiles;
    TFOFileList FLog;
    QString FDestFileName;
    TOnFileOperationFinish FOnFileOperationFinish;
    TOnFOProgress FOnProgress;
    TOnFileNameColision FOnFileNameColision;
    TFOpOnError FOnError;
    std::atomic<int32_t> FCurrentFileNumber{0};
    std::atomic<int64_t> FCurrentFileTotalSize{0};
    std::atomic<int64_t> FCurrentFileTotalBytesTransferred{0};
    std::atomic<TFOState> FCurrentState{fosGetExistFileName};
    std::atomic<bool> FLasOpError{false};
    std::atomic<bool> OpRepeat{false};
    std::atomic<uint32_t> FLastError{0};
    std::unique_ptr<TFolderCaseIndex> FCaseIndex; // the worker's own, used on its thread only
};
