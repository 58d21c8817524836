#include "filework/KXFileOperationWorker.h"

#include "platform/FileOps.h"
#include "platform/HostPathCase.h"
#include "platform/SystemErrors.h"
#include "util/BroxPathUtils.h"
#include "util/LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>

#include <exception>

namespace {

qsizetype LastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

// The folder part with its separator, and the name after it.
QString FolderPart(const QString& path)
{
    return path.left(LastSeparator(path) + 1);
}

QString NamePart(const QString& path)
{
    return path.mid(LastSeparator(path) + 1);
}

// The host file a program path stands for, found as Windows would find it (letter case
// resolved where exactly one entry matches); empty when its drive is unknown.
QString ExistingHostPath(const QString& path)
{
    const QString host = HostPathOrError(path);
    return host.isEmpty() ? host : ResolveHostPathCase(host);
}

// The host path with its folder resolved and its name exactly as given, so that a change of
// letter case reaches the file system; empty when the folder's drive is unknown.
QString LiteralHostPath(const QString& path)
{
    QString folder = ExistingHostPath(FolderPart(path));
    if (folder.isEmpty())
        return folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + NamePart(path);
}

bool HostEntryExists(const QString& host)
{
    return !host.isEmpty() && (QFileInfo::exists(host) || QFileInfo(host).isSymLink());
}

} // namespace

// The names of the destination folders without letter case, read once per folder and kept up
// to date with the run's own changes, so that looking a destination up does not list its
// folder again for every file. An exact name is always checked on the disk first.
class TFolderCaseIndex
{
public:
    // The entry of folder (a host path ending in "/") that is name without case, when exactly
    // one is; else empty.
    QString Find(const QString& folder, const QString& name)
    {
        const QStringList& matches = Names(folder).value(name.toCaseFolded());
        return matches.size() == 1 ? folder + matches.first() : QString();
    }
    void Added(const QString& hostPath) { Change(hostPath, true); }
    void Removed(const QString& hostPath) { Change(hostPath, false); }

private:
    using TNames = QHash<QString, QStringList>;

    TNames& Names(const QString& folder)
    {
        auto at = FFolders.find(folder);
        if (at == FFolders.end()) {
            TNames names;
            const QStringList entries =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
            for (const QString& entry : entries)
                names[entry.toCaseFolded()].append(entry);
            at = FFolders.insert(folder, names);
        }
        return *at;
    }
    void Change(const QString& hostPath, bool added)
    {
        const QString folder = hostPath.left(hostPath.lastIndexOf(QLatin1Char('/')) + 1);
        auto at = FFolders.find(folder);
        if (at == FFolders.end())
            return; // read afresh when first needed
        const QString name = NamePart(hostPath);
        QStringList& names = (*at)[name.toCaseFolded()];
        names.removeAll(name);
        if (added)
            names.append(name);
    }

    QHash<QString, TNames> FFolders;
};

namespace {

void ClearReadOnly(const QString& host)
{
    const QFileInfo info(host);
    if (info.exists() && !info.isWritable())
        QFile::setPermissions(host, info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

void MakeFolderOf(const QString& path)
{
    const QString folder = HostPathOrError(FolderPart(path));
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

class TRestoreOperation
{
public:
    explicit TRestoreOperation(std::atomic<TMainFileOperationType>& operation)
        : FOperation(operation), FSaved(operation.load())
    {
    }
    ~TRestoreOperation() { FOperation.store(FSaved); }
    TMainFileOperationType Saved() const { return FSaved; }

private:
    std::atomic<TMainFileOperationType>& FOperation;
    TMainFileOperationType FSaved;
};

} // namespace

TFileOperationThread::TFileOperationThread(const TFOFileList& fileList, TMainFileOperationType operation,
                                           const QStringList& newFileNames, QObject* owner, void* data,
                                           TOnFileOperationFinish onFileOperationFinish, TOnFOProgress onProgress,
                                           TOnFileNameColision onFileNameColision, TFOpOnError onError)
    : Data(data), FOwnerWND(owner), FHasOwner(owner != nullptr), FOperation(operation), FFileList(fileList),
      FNewFileNames(newFileNames), FOnFileOperationFinish(std::move(onFileOperationFinish)),
      FOnProgress(std::move(onProgress)), FOnFileNameColision(std::move(onFileNameColision)),
      FOnError(std::move(onError))
{
    SkipAll = !FOnFileNameColision;
    FCaseIndex = std::make_unique<TFolderCaseIndex>();
    connect(this, &QThread::finished, this, [this] {
        if (FreeOnTerminate)
            deleteLater();
    });
}

TFileOperationThread::~TFileOperationThread()
{
    // Deleting a running worker is a caller's fault; waiting is all that keeps it from a crash.
    Abort = true;
    wait();
}

int32_t TFileOperationThread::TotalFilesCount() const
{
    QMutexLocker lock(&FListLock);
    return int32_t(FFileList.size());
}

QString TFileOperationThread::DestFileName() const
{
    QMutexLocker lock(&FListLock);
    return FDestFileName;
}

void TFileOperationThread::SetDestFileName(const QString& value)
{
    QMutexLocker lock(&FListLock);
    FDestFileName = value;
}

TFOFileList TFileOperationThread::FileList() const
{
    QMutexLocker lock(&FListLock);
    return FFileList;
}

QString TFileOperationThread::FileName(int32_t index) const
{
    QMutexLocker lock(&FListLock);
    return index >= 0 && index < FFileList.size() ? FFileList.at(index).Name : QString();
}

void TFileOperationThread::SetFileName(int32_t index, const QString& value)
{
    QMutexLocker lock(&FListLock);
    if (index >= 0 && index < FFileList.size())
        FFileList[index].Name = value;
}

QStringList TFileOperationThread::NewFileNames() const
{
    QMutexLocker lock(&FListLock);
    return FNewFileNames;
}

TFOFileList TFileOperationThread::MovedFiles() const
{
    QMutexLocker lock(&FListLock);
    return FMovedFiles;
}

int32_t TFileOperationThread::MovedFilesCount() const
{
    QMutexLocker lock(&FListLock);
    return int32_t(FMovedFiles.size());
}

void TFileOperationThread::run()
{
    const int32_t count = TotalFilesCount();
    try {
        for (int32_t i = 0; i < count && !Abort; ++i)
            if (ProcessFile(i) == TFileStep::fsCancelRun)
                break;
    } catch (...) {
        // The run ends here; the finish report below still comes.
        LogTrace(QStringLiteral("TFileOperationThread.run: исключение при обработке файлов, работа окончена"));
    }
    try {
        DoOperationFinish();
    } catch (...) {
        LogTrace(QStringLiteral("TFileOperationThread.run: исключение в отчёте о завершении пропущено"));
    }
}

TFileOperationThread::TFileStep TFileOperationThread::ProcessFile(int32_t index)
{
    FLasOpError = false;
    SkipCurrentFile = false;
    FCurrentFileNumber = index;
    FCurrentFileTotalSize = 0;
    FCurrentFileTotalBytesTransferred = 0;
    Report(fosGetExistFileName);
    if (SkipCurrentFile)
        return TFileStep::fsDone; // passed over by the owner: not logged

    const QString source = FileName(index);
    QString dest;
    {
        QMutexLocker lock(&FListLock);
        dest = index < FNewFileNames.size() ? FNewFileNames.at(index) : QString();
    }
    // A path on a removable disc goes to the drive that holds the source now.
    if (dest.startsWith(QLatin1Char('[')))
        dest = ReplacePathRoot(dest, PathRoot(source));
    SetDestFileName(dest);
    FCurrentState = fosPrepare;
    MakeFolderOf(dest);

    TRestoreOperation restore(FOperation);
    // A move within one folder is a rename. A copy stays a copy: the source must survive.
    if (FOperation == mfoMove && FolderPart(source).compare(FolderPart(dest), Qt::CaseInsensitive) == 0)
        FOperation = mfoRename;

    QString replaceTarget;
    if (!ResolveColision(source, replaceTarget))
        return TFileStep::fsCancelRun;
    if (DestFileName() != dest)
        MakeFolderOf(DestFileName());

    if (!FLasOpError) {
        do {
            OpRepeat = false;
            DoProgress();
            if (SkipCurrentFile) {
                FLasOpError = true; // skipped now: the file stays where it was
                break;
            }
            FLasOpError = !Transfer(source, replaceTarget);
            if (FLasOpError && !Abort && !SkipCurrentFile) {
                FLastError = LastSystemError();
                DoError();
            }
        } while (OpRepeat && FLasOpError);
    }

    {
        QMutexLocker lock(&FListLock);
        const TFOFileEntry entry{FFileList.at(index).Name, FFileList.at(index).Object};
        if (FLasOpError)
            FLog.append(entry);
        else if (FOperation == mfoMove || FOperation == mfoRename)
            FMovedFiles.append(TFOFileEntry{FDestFileName, entry.Object});
    }
    Report(fosFileProcFinish);
    return TFileStep::fsDone;
}

// Repeated while the destination exists. False: the run is cancelled. replaceTarget receives
// the existing file that the transfer replaces when its name differs from the destination's.
bool TFileOperationThread::ResolveColision(const QString& source, QString& replaceTarget)
{
    for (;;) {
        const QString existing = ExistingDestination(DestFileName());
        if (existing.isEmpty())
            return true;
        const bool moving = FOperation == mfoMove || FOperation == mfoRename;
        if (moving && existing == ExistingHostPath(source))
            return true; // the file itself, perhaps in another letter case
        if (SkipAll) {
            FLasOpError = true;
            return true;
        }
        if (ReplaceAll) {
            ClearReadOnly(existing);
            replaceTarget = existing;
            return true;
        }
        DoFileNameColision();
        switch (ColisionAction.load()) {
        case crReplace:
            ClearReadOnly(existing);
            replaceTarget = existing;
            FLasOpError = false;
            return true;
        case crSkip:
            FLasOpError = true;
            return true;
        case crCancel:
            return false;
        case crRename:
            break; // test again with the name the handler has set
        }
    }
}

QString TFileOperationThread::ExistingDestination(const QString& dest)
{
    const QString literal = LiteralHostPath(dest);
    if (literal.isEmpty())
        return literal;
    if (HostEntryExists(literal))
        return literal;
    return FCaseIndex->Find(FolderPart(literal), NamePart(literal));
}

bool TFileOperationThread::Transfer(const QString& source, const QString& replaceTarget)
{
    const QString dest = DestFileName();
    QString literal = LiteralHostPath(dest);
    if (literal.isEmpty())
        literal = dest; // the platform reports the unknown drive
    const QString target = replaceTarget.isEmpty() ? literal : replaceTarget;
    const auto progress = [this](int64_t total, int64_t done) { return ProgressRoutine(total, done); };
    const QString sourceHost = ExistingHostPath(source);
    bool done = false;
    if (FOperation == mfoCopy) {
        if (target == sourceHost) {
            SetLastSystemError(errSharingViolation); // a file cannot be copied onto itself
            return false;
        }
        done = CopyFileWithProgress(source, target, TCopyMode::cmOverwrite, progress);
    } else {
        done = MoveFileWithProgress(source, target, mfReplaceExisting | mfCopyAllowed, progress);
    }
    if (!done)
        return false;
    // The replaced file had another letter case: the file takes the name it was given. Should
    // that fail, it is complete under the old spelling, which still finds it.
    if (target != literal && MoveFileWithProgress(target, literal, 0))
        FCaseIndex->Removed(target);
    FCaseIndex->Added(QFileInfo::exists(literal) ? literal : target);
    if (FOperation != mfoCopy && !sourceHost.isEmpty() && !QFileInfo::exists(sourceHost))
        FCaseIndex->Removed(sourceHost);
    return true;
}

bool TFileOperationThread::ProgressRoutine(int64_t totalSize, int64_t transferred)
{
    FCurrentFileTotalSize = totalSize;
    FCurrentFileTotalBytesTransferred = transferred;
    FCurrentState = fosFileInProgress;
    // Decided before the report: a flag set during it takes effect at the next call.
    const bool proceed = !Abort && !SkipCurrentFile;
    DoProgress();
    return proceed;
}

void TFileOperationThread::Report(TFOState state)
{
    FCurrentState = state;
    DoProgress();
}

void TFileOperationThread::DoOperationFinish()
{
    if (!FOnFileOperationFinish)
        return;
    TFOFileList log;
    {
        QMutexLocker lock(&FListLock);
        log = FLog;
    }
    SyncToOwner([&] { FOnFileOperationFinish(this, log); });
}

void TFileOperationThread::DoProgress()
{
    if (FOnProgress)
        SyncToOwner([this] { FOnProgress(this, FCurrentState.load()); });
}

void TFileOperationThread::DoFileNameColision()
{
    ColisionAction = crSkip; // what a handler that gives no answer means
    if (FOnFileNameColision)
        SyncToOwner([this] { FOnFileNameColision(this); });
}

void TFileOperationThread::DoError()
{
    OpRepeat = false;
    if (!FOnError)
        return;
    bool repeat = false;
    SyncToOwner([&] { FOnError(this, FLastError.load(), repeat); });
    OpRepeat = repeat;
}

void TFileOperationThread::SyncToOwner(const std::function<void()>& method)
{
    QObject* context = FHasOwner ? FOwnerWND.data() : nullptr;
    if (!context)
        context = QCoreApplication::instance();
    if (!context || context->thread() == QThread::currentThread()) {
        method();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        context,
        [&] {
            try {
                method();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}
