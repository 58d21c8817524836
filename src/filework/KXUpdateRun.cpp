/*
 * Lets a worker thread run code on its owner's thread and judges whether the files of items still
 * exist. Progress, the end handler and the making of the dead list all go to the owner's thread.
 * In a link check CurFile holds the path, CheckItemLink turns CheckLink's verdict into the flag
 * and the dead list, and TakeDeadFiles then publishes that list without the items deleted
 * meanwhile.
 */
#include "filework/KXUpdateRun.h"

#include "catalogue/KXDBIDLists.h"
#include "filework/KXViewServices.h"
#include "platform/DriveTable.h"
#include "util/LogFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <unordered_set>

TDBBaseUpdateThread::TDBBaseUpdateThread(QObject* owner)
    : FOwner(owner ? owner : QCoreApplication::instance())
{
}

TDBBaseUpdateThread::~TDBBaseUpdateThread()
{
    Abort();
    wait();
}

void TDBBaseUpdateThread::Resume()
{
    // Connected before start, so that even a very short run cannot end unheard. A second Resume
    // would connect the handler again, and OnTerminate would be called twice for one end.
    connect(this, &QThread::finished, FOwner.data(), [this] {
        if (OnTerminate)
            OnTerminate(this);
        if (FreeOnTerminate)
            deleteLater();
    });
    start();
}

void TDBBaseUpdateThread::RunOnOwner(const std::function<void()>& fn)
{
    QObject* owner = FOwner.data();
    // A blocking queued call to the current thread would deadlock, so fn is called directly there,
    // as it is when the owner is gone.
    if (!owner || owner->thread() == QThread::currentThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(owner, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void TDBBaseUpdateThread::Report(const QString& currentItem, int progresMax, int progresCur)
{
    OldMode = FMode;
    if (!FOnProgress)
        return;
    const TDBUpdateThreadWorkMode mode = FMode;
    RunOnOwner([&] {
        // Caught inside the queued call, as an exception leaving it would enter the owner's event
        // loop rather than return to the worker.
        try {
            FOnProgress(this, mode, currentItem, progresMax, progresCur);
        } catch (...) {
            LogTrace(QStringLiteral("TDBBaseUpdateThread.Report: исключение в обработчике хода работы пропущено"));
        }
    });
}

TKXDataBase& TDBBaseUpdateThread::BaseDataBase() const
{
    TKXDataBase& db = FDataSet->DataBase();
    if (auto* child = dynamic_cast<TKXDataBaseUpdates*>(&db))
        return child->ParentDataBase();
    return db;
}

TDBBaseUpdateThread::TLinkState TDBBaseUpdateThread::CheckLink(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('[')) || path.startsWith(QLatin1Char('\\')))
        return lsUnknown;
    const QString host = TDriveTable::Current().ToHostPath(path);
    // A letter that no mounted volume stands for is an absent disc, not a dead link.
    if (host.isEmpty())
        return lsUnknown;
    if (QFileInfo::exists(host))
        return lsPresent;
    // For D:\Music\a.mp3 the first backslash is at index 2, so the root is the first three
    // characters. Unless that root is a folder, the absent file proves nothing and the answer is
    // lsUnknown.
    const QString root = TDriveTable::Current().ToHostPath(path.left(path.indexOf(QLatin1Char('\\')) + 1));
    return !root.isEmpty() && QFileInfo(root).isDir() ? lsMissing : lsUnknown;
}

QString TDBBaseUpdateThread::LinkPathOf(const TKXDataBase& db, TDBFieldID id)
{
    const QString path = db.AbsPath(id);
    if (!IsCuePartPath(path))
        return path;
    // D:\a.cue\01.cuepart becomes D:\a.cue, the file whose presence decides for the track.
    return path.left(path.lastIndexOf(QLatin1Char('\\')));
}

void TDBBaseUpdateThread::CheckItemLink(TKXDataBase& db, TDBFieldID id, TDBFieldIDList& dead)
{
    switch (CheckLink(CurFile)) {
    case lsPresent:
        db.SetBrokenLinkSilent(id, false);
        break;
    case lsMissing:
        dead.push_back(id);
        db.SetBrokenLinkSilent(id, true);
        break;
    case lsUnknown:
        break;
    }
}

void TDBBaseUpdateThread::TakeDeadFiles(TKXDataBase& db, const TDBFieldIDList& dead)
{
    // The list is made on the main thread, where deletions are broadcast; items deleted since
    // they were checked are left out by identity, without touching their records.
    RunOnOwner([&] { FDeadFiles = std::make_unique<TDBIDList>(&db, idumDelete, LiveItems(db, dead)); });
}

TDBFieldIDList TDBBaseUpdateThread::LiveItems(TKXDataBase& db, const TDBFieldIDList& list)
{
    const TDBFieldIDList all = db.AllItem();
    // The set spares a search of the whole catalogue for each item; the order and repeats of list
    // survive in the result.
    const std::unordered_set<TDBFieldID> live(all.begin(), all.end());
    TDBFieldIDList kept;
    for (TDBFieldID id : list)
        if (live.count(id))
            kept.push_back(id);
    return kept;
}

bool IsCuePartPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".cuepart"));
}
