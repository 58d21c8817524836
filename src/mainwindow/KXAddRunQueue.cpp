#include "mainwindow/KXAddRunQueue.h"

#include "filework/KXAddFilesRun.h"

#include <QCoreApplication>

TKXAddRunQueue::TKXAddRunQueue(TCustomKXDataSet& dataSet, QObject* owner,
                               std::function<void(TDBAddFilesThread&)> prepare)
    : FDataSet(dataSet), FOwner(owner), FPrepare(std::move(prepare))
{
}

TKXAddRunQueue::~TKXAddRunQueue()
{
    Stop();
}

void TKXAddRunQueue::StartAddFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    FQueue.push_back(paths);
    if (!FRun)
        StartNext();
}

void TKXAddRunQueue::StartNext()
{
    if (FQueue.empty())
        return;
    FRun = std::make_unique<TDBAddFilesThread>(FOwner);
    FRun->SetDataSet(&FDataSet);
    FRun->SetFileList(FQueue.front());
    FQueue.pop_front();
    FRun->SetOptions(kxaForceBackGround | kxaSkipRemovable);
    if (FPrepare)
        FPrepare(*FRun);
    FRun->FreeOnTerminate = false;
    FRun->OnTerminate = [this](TDBBaseUpdateThread*) { Finished(); };
    FRun->Resume();
}

void TKXAddRunQueue::Finished()
{
    if (!FRun)
        return;
    const int merged = int(FRun->MergeResults().size());
    // The run's own end handling is still on the stack: it goes once that has returned.
    FRun.release()->deleteLater();
    if (OnMerged)
        OnMerged(merged);
    StartNext();
}

void TKXAddRunQueue::Stop()
{
    FQueue.clear();
    if (!FRun)
        return;
    FRun->OnTerminate = nullptr;
    FRun->Abort();
    // The worker may be waiting for an answer of this thread: answer while waiting.
    while (!FRun->wait(10))
        QCoreApplication::processEvents();
    FRun.reset();
}
