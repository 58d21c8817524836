/*
 * Pulls blocks from a render callback on a thread of its own and paces them by the steady clock.
 * Start, Suspend, Resume and Stop only change two flags under FLock and wake the thread, which
 * acts on them between blocks.
 */
#include "KXNullAudioOutput.h"

#include <chrono>
#include <vector>

namespace {
constexpr int32_t BlockFrames = 1024;
}

KXNullAudioOutput::KXNullAudioOutput(int32_t sampleRate, double pace, TTap tap)
    : FRate(sampleRate), FPace(pace), FTap(std::move(tap))
{
}

KXNullAudioOutput::~KXNullAudioOutput()
{
    Stop();
}

void KXNullAudioOutput::Join()
{
    // A thread cannot join itself, so when Stop is called from within the render or tap callback
    // the thread is detached instead.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
    else if (FThread.joinable())
        FThread.detach();
}

void KXNullAudioOutput::Start(TRender render)
{
    // Assigning to a std::thread that is still joinable ends the program, so the old one is
    // finished first.
    Stop();
    std::lock_guard guard(FLock);
    FRunning = true;
    FSuspended = false;
    FThread = std::thread(&KXNullAudioOutput::Run, this, std::move(render));
}

void KXNullAudioOutput::Suspend()
{
    std::lock_guard guard(FLock);
    FSuspended = true;
}

void KXNullAudioOutput::Resume()
{
    {
        std::lock_guard guard(FLock);
        FSuspended = false;
    }
    FWake.notify_all();
}

void KXNullAudioOutput::Stop()
{
    {
        std::lock_guard guard(FLock);
        FRunning = false;
    }
    FWake.notify_all();
    Join();
}

void KXNullAudioOutput::Run(TRender render)
{
    std::vector<float> block(size_t(BlockFrames) * 2);
    // At 44100 Hz and pace 1 a block of 1024 frames lasts about 23.2 ms.
    const auto blockTime = std::chrono::duration<double>(FPace * BlockFrames / FRate);
    auto due = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock guard(FLock);
            FWake.wait(guard, [this] { return !FRunning || !FSuspended; });
            if (!FRunning)
                return;
        }
        // Called without FLock, so the callback can call Suspend or Stop without a deadlock.
        const int32_t made = render(block.data(), BlockFrames);
        if (made <= 0) {
            std::lock_guard guard(FLock);
            FRunning = false;
            return;
        }
        if (FTap)
            FTap(block.data(), made);
        if (FPace > 0) {
            // due advances by a fixed step from the last due time, not from now, so time spent
            // rendering does not add up as drift.
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
            std::unique_lock guard(FLock);
            // Only Stop cuts this wait short.
            FWake.wait_until(guard, due, [this] { return !FRunning; });
        }
    }
}
