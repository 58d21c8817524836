#pragma once
// The add runs the main window starts without their dialog (a command of an outside tool, a
// second start): one run at a time, later requests queued in order. Each run's results are
// merged into the catalogue on the main thread when it ends. Stop() ends the work before the
// window that owns the queue goes: the running run is aborted and waited for, the queue
// dropped, so no worker is left writing for a window or a catalogue that is gone.
//
// Thread rules: main thread only.

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class TCustomKXDataSet;
class TDBAddFilesThread;

class TKXAddRunQueue
{
public:
    // prepare: sets up each run before it starts (the settings of the add run).
    TKXAddRunQueue(TCustomKXDataSet& dataSet, QObject* owner, std::function<void(TDBAddFilesThread&)> prepare);
    ~TKXAddRunQueue();

    void StartAddFiles(const QStringList& paths);
    bool Active() const { return FRun != nullptr; }
    int Queued() const { return int(FQueue.size()); }
    void Stop();

    // After a run's results are merged: the count of merged items.
    std::function<void(int merged)> OnMerged;

private:
    void StartNext();
    void Finished();

    TCustomKXDataSet& FDataSet;
    QObject* FOwner;
    std::function<void(TDBAddFilesThread&)> FPrepare;
    std::unique_ptr<TDBAddFilesThread> FRun;
    std::deque<QStringList> FQueue;
};
