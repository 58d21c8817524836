/*
 * Walks the catalogue by position on a worker thread, checking one item per pass, and hands the
 * dead links gathered in a local list to TakeDeadFiles when the walk ends or is aborted.
 */
#include "filework/KXDeadLinkRun.h"

#include "filework/KXViewServices.h"
#include "util/LogFile.h"

TDBDeadLinkRemoveThread::TDBDeadLinkRemoveThread(QObject* owner)
    : TDBBaseUpdateThread(owner)
{
}

TDBDeadLinkRemoveThread::~TDBDeadLinkRemoveThread()
{
    // run() uses members of this class, so it must have ended before they are destroyed.
    Abort();
    wait();
}

void TDBDeadLinkRemoveThread::UpdateStatus()
{
    // The counter runs from 0 to 50, so one call in 51 reports.
    const bool due = FUpdateCount == 49;
    FUpdateCount = FUpdateCount >= 50 ? 0 : FUpdateCount + 1;
    if (due)
        Report(CurFile, FItemCount, CurPos);
}

void TDBDeadLinkRemoveThread::run()
{
    FMode = wmCheckFileLink;
    TKXDataBase& db = FDataSet->DataBase();
    TDBFieldIDList dead;
    for (CurPos = 0; !ActionIsAborted(); ++CurPos) {
        try {
            std::lock_guard<std::mutex> section(WorkSection);
            auto lock = db.ReadLock();
            // Read again on each pass, because the catalogue can change while the lock is released
            // between items.
            FItemCount = db.Count();
            if (CurPos >= FItemCount)
                break;
            TempID = db.Items(CurPos);
            CurFile = LinkPathOf(db, TempID);
            CheckItemLink(db, TempID, dead);
        } catch (...) {
            LogTrace(QStringLiteral("TDBDeadLinkRemoveThread.run: исключение при поиске потерянных файлов, работа окончена"));
        }
        // Both locks are released by now, so a report does not hold up writers.
        if (!ActionIsAborted())
            UpdateStatus();
    }
    TakeDeadFiles(db, dead);
}
