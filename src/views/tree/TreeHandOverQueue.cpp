/*
 * Collects finished workers under a lock and delivers them later from the event loop of the thread
 * the queue lives in.
 */
#include "views/tree/TreeHandOverQueue.h"

#include <QMetaObject>

TTreeHandOverQueue::TTreeHandOverQueue(TDeliverEvent deliver) : FDeliver(std::move(deliver))
{
}

void TTreeHandOverQueue::Post(const std::weak_ptr<TBuildTreeTread>& finished)
{
    {
        const std::lock_guard<std::mutex> guard(FLock);
        FPosted.push_back(finished);
    }
    QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void TTreeHandOverQueue::Drain()
{
    std::vector<std::weak_ptr<TBuildTreeTread>> posted;
    {
        const std::lock_guard<std::mutex> guard(FLock);
        // Swapped out so that FDeliver runs without the lock; if one Drain takes two posts, the
        // second finds nothing.
        posted.swap(FPosted);
    }
    for (const auto& weak : posted)
        if (auto finished = weak.lock())
            FDeliver(finished);
}
