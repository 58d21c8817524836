/*
 * Deletes a list of files on a detached thread, so the caller goes on at once. Start enters the
 * object in the catalogue's list before launching it, and Execute takes it out as its last act.
 */
#include "catalogue/KXFileRemoveThread.h"

#include "catalogue/KXDataBase.h"
#include "platform/DriveTable.h"
#include "util/BroxShellUtils.h"
#include "util/LogFile.h"

#include <QFileInfo>

#include <memory>
#include <thread>

TFileRemoveThread::TFileRemoveThread(TKXDataBase& parent, const QStringList& fileList)
    : FParent(parent), FFileList(fileList)
{
}

void TFileRemoveThread::Start(TKXDataBase& parent, const QStringList& fileList)
{
    std::unique_ptr<TFileRemoveThread> thread(new TFileRemoveThread(parent, fileList));
    parent.BkThreadsList().Add(QStringLiteral("Удаление файлов"), thread.get());
    TFileRemoveThread* raw = thread.get();
    try {
        std::thread([owned = std::move(thread)] { owned->Execute(); }).detach();
    } catch (...) {
        parent.BkThreadsList().Remove(raw); // no thread: nothing runs, nothing waits
        throw;
    }
}

void TFileRemoveThread::Execute()
{
    try {
        // A file that is already gone is skipped and does not count as a failure.
        for (const QString& file : FFileList)
            if (QFileInfo::exists(TDriveTable::Current().ToHostPath(file)) && !RemoveFile(file, true))
                break;
    } catch (...) {
        // The first failure ends the run; nothing is reported.
        LogTrace(QStringLiteral("TFileRemoveThread.Execute: исключение при удалении файлов, работа окончена"));
    }
    // This must stay last: once the list is empty the catalogue may be destroyed, so FParent must
    // not be used afterwards.
    FParent.BkThreadsList().Remove(this);
}
