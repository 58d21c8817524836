#pragma once
// Helper threads for one long operation of the calling thread (loading the catalogue): tasks
// handed to Run go to a queue that the helpers empty; the caller helps while it waits. The
// helpers are started by the constructor and have ended when the group is destroyed, so
// nothing of the operation outlives it. With no helpers every task runs at once inside Run.
//
// The first exception of a task is kept and raised by Wait (or HelpOnce); the tasks still
// queued then are dropped. Tasks must not touch catalogue notifications or Qt objects that
// belong to another thread.
//
// Thread rules: Run, Wait, HelpOnce and Cancel on the thread that made the group.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TKXTaskGroup
{
public:
    explicit TKXTaskGroup(int helpers);
    ~TKXTaskGroup();
    TKXTaskGroup(const TKXTaskGroup&) = delete;
    TKXTaskGroup& operator=(const TKXTaskGroup&) = delete;

    // The helpers worth starting on this machine for work that fills every core: one less
    // than its cores (the caller works too), at most 7, or one less than the limit set.
    static int MachineHelpers();
    // Caps the threads of every later operation at Threads (caller included; 0 lifts the cap),
    // so that a run sized for a large machine behaves as on a laptop.
    static void LimitMachineThreads(int Threads);

    int Helpers() const { return int(FThreads.size()); }
    void Run(std::function<void()> task);
    // As Run, ahead of the tasks queued by Run (behind those queued by RunFirst before).
    void RunFirst(std::function<void()> task);
    // Waits (helping) until every task has ended.
    void Wait();
    // Runs one queued task here, or waits until a running one ends; raises as Wait.
    void HelpOnce();
    // Drops the queued tasks and waits until the running ones have ended; raises nothing.
    void Cancel() noexcept;

private:
    void Queue(std::function<void()> task, bool first);
    void HelperLoop();
    // Runs one queued task on this thread; false when the queue was empty.
    bool RunOne(std::unique_lock<std::mutex>& lock);
    void RaiseFailure();

    std::mutex FLock;
    std::condition_variable FWork; // a task was queued, or the group ends
    std::condition_variable FDone; // a task ended
    std::deque<std::function<void()>> FQueue;
    size_t FFirst = 0; // tasks at the queue's front that came through RunFirst
    size_t FRunning = 0;
    bool FStopping = false;
    std::exception_ptr FFailure;
    std::vector<std::thread> FThreads;
};
