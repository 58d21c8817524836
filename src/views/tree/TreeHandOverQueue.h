#pragma once
// TTreeHandOverQueue: how finished build workers reach the main thread. A worker posts
// itself as its last step (any thread); the queue then asks the main thread's event loop,
// through a queued slot call, to deliver every posted worker there, in posting order. The
// posted workers are kept under a lock of our own, so the hand-over from the worker to the
// main thread is ordered by it and not only by the event loop's internals. A queue freed
// with its tree drops what was still posted.
//
// Thread rules: created, drained and destroyed on the main thread; Post from any thread.

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TBuildTreeTread;

class TTreeHandOverQueue : public QObject
{
    Q_OBJECT

public:
    using TDeliverEvent = std::function<void(const std::shared_ptr<TBuildTreeTread>& finished)>;

    explicit TTreeHandOverQueue(TDeliverEvent deliver);
    void Post(const std::weak_ptr<TBuildTreeTread>& finished);

private Q_SLOTS:
    void Drain();

private:
    TDeliverEvent FDeliver;
    std::mutex FLock;
    std::vector<std::weak_ptr<TBuildTreeTread>> FPosted;
};
