/*
 * Runs tasks on helper threads and on the calling thread, and brings the first exception back to
 * the caller. Run and RunFirst both go through Queue; the helpers in HelperLoop and the caller in
 * Wait or HelpOnce take tasks through RunOne. Once helpers run, FLock guards the queue, the
 * counters, the stop flag and the failure, and it is released while a task works. FWork wakes
 * helpers, FDone wakes the waiting caller.
 */
#include "util/KXTaskGroup.h"

#include <algorithm>
#include <atomic>

TKXTaskGroup::TKXTaskGroup(int helpers)
{
    FThreads.reserve(size_t(std::max(helpers, 0)));
    try {
        // FThreads is declared last in the class, so the lock, the conditions and the queue exist
        // before a helper touches them. If no thread can be started, Queue runs the tasks itself.
        for (int i = 0; i < helpers; ++i)
            FThreads.emplace_back([this] { HelperLoop(); });
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the work still gets done, by those that started.
    }
}

TKXTaskGroup::~TKXTaskGroup()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Set under the lock: a helper that has just seen it false is waiting on FWork before the
        // notification comes, so it cannot miss it.
        FStopping = true;
        FQueue.clear();
        FFirst = 0;
    }
    FWork.notify_all();
    for (std::thread& thread : FThreads)
        thread.join();
}

namespace {

std::atomic<int> MachineThreadLimit{0};

} // namespace

int TKXTaskGroup::MachineHelpers()
{
    // Asking for the processor count reads a system file: once per process.
    static const unsigned cores = std::thread::hardware_concurrency();
    // The processor count may be reported as 0, which becomes 1 and so no helpers. With 16 cores
    // the result is 7; with a limit of 4 it is 3.
    unsigned threads = std::clamp(cores, 1u, 8u);
    if (const int limit = MachineThreadLimit.load(std::memory_order_relaxed); limit > 0)
        threads = std::min(threads, unsigned(limit));
    return int(threads) - 1;
}

void TKXTaskGroup::LimitMachineThreads(int Threads)
{
    MachineThreadLimit.store(std::max(Threads, 0), std::memory_order_relaxed);
}

void TKXTaskGroup::Run(std::function<void()> task)
{
    Queue(std::move(task), false);
}

void TKXTaskGroup::RunFirst(std::function<void()> task)
{
    Queue(std::move(task), true);
}

void TKXTaskGroup::Queue(std::function<void()> task, bool first)
{
    if (FThreads.empty()) {
        // After a failure later tasks are skipped, and the kept exception is raised again by each
        // call.
        if (!FFailure) {
            try {
                task();
            } catch (...) {
                FFailure = std::current_exception();
            }
        }
        RaiseFailure();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FFailure)
            return; // raised by the next Wait or HelpOnce
        if (first)
            FQueue.insert(FQueue.begin() + ptrdiff_t(FFirst++), std::move(task));
        else
            FQueue.push_back(std::move(task));
    }
    FWork.notify_one();
}

void TKXTaskGroup::Wait()
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!FQueue.empty() || FRunning > 0) {
        // RunOne fails only on an empty queue, so a task is still running here and its end will
        // signal FDone.
        if (!RunOne(lock))
            FDone.wait(lock);
    }
    // RaiseFailure takes FLock itself; holding it here would deadlock.
    lock.unlock();
    RaiseFailure();
}

void TKXTaskGroup::HelpOnce()
{
    std::unique_lock<std::mutex> lock(FLock);
    // Without the FRunning test an idle group would wait for a signal that nobody sends.
    if (!RunOne(lock) && FRunning > 0)
        FDone.wait(lock);
    lock.unlock();
    RaiseFailure();
}

void TKXTaskGroup::Cancel() noexcept
{
    std::unique_lock<std::mutex> lock(FLock);
    FQueue.clear();
    FFirst = 0;
    FDone.wait(lock, [this] { return FRunning == 0; });
}

void TKXTaskGroup::HelperLoop()
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
        if (!RunOne(lock))
            FWork.wait(lock);
    }
}

// Called and left with the lock held.
bool TKXTaskGroup::RunOne(std::unique_lock<std::mutex>& lock)
{
    if (FQueue.empty())
        return false;
    std::function<void()> task = std::move(FQueue.front());
    FQueue.pop_front();
    if (FFirst > 0)
        --FFirst;
    // Counted before the lock is released, so Wait never sees an empty queue and no running task
    // while this one is under way.
    ++FRunning;
    lock.unlock();
    std::exception_ptr failure;
    try {
        task();
    } catch (...) {
        failure = std::current_exception();
    }
    task = nullptr; // what the task holds is released outside the lock
    lock.lock();
    --FRunning;
    if (failure && !FFailure) {
        FFailure = failure;
        FQueue.clear();
        FFirst = 0;
    }
    FDone.notify_all();
    return true;
}

void TKXTaskGroup::RaiseFailure()
{
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // The failure is copied, not cleared, so later calls raise it again.
        failure = FFailure;
    }
    if (failure)
        std::rethrow_exception(failure);
}
