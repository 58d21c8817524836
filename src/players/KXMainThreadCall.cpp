#include "players/KXMainThreadCall.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

thread_local const std::atomic<bool>* CurrentAbandonFlag = nullptr;

constexpr std::chrono::milliseconds AbandonCheck{10};

struct TCall
{
    std::mutex Lock;
    std::condition_variable Done;
    bool Started = false;
    bool Over = false; // ran to its end, or dropped unrun with its context
    bool Ran = false;
    bool Cancelled = false;
};

// Held by the posted call: when the last copy goes, run or dropped, the waiter is released.
struct TTicket
{
    explicit TTicket(std::shared_ptr<TCall> call) : Call(std::move(call)) {}
    ~TTicket()
    {
        {
            const std::lock_guard lock(Call->Lock);
            Call->Over = true;
        }
        Call->Done.notify_all();
    }
    std::shared_ptr<TCall> Call;
};

} // namespace

void SetThreadAbandonFlag(const std::atomic<bool>* flag) { CurrentAbandonFlag = flag; }

const std::atomic<bool>* ThreadAbandonFlag() { return CurrentAbandonFlag; }

bool CallOnThreadOf(QObject* context, const std::function<void()>& fn, const std::atomic<bool>* abandon)
{
    if (!context)
        return false;
    if (QThread::currentThread() == context->thread()) {
        fn();
        return true;
    }
    if (!abandon)
        abandon = CurrentAbandonFlag;
    const auto call = std::make_shared<TCall>();
    auto ticket = std::make_shared<TTicket>(call);
    const bool posted = QMetaObject::invokeMethod(
        context,
        [ticket = std::move(ticket), fn] {
            TCall& state = *ticket->Call;
            {
                const std::lock_guard lock(state.Lock);
                if (state.Cancelled)
                    return;
                state.Started = true;
            }
            try {
                fn();
            } catch (...) {
            }
            const std::lock_guard lock(state.Lock);
            state.Ran = true;
        },
        Qt::QueuedConnection);
    if (!posted)
        return false;
    std::unique_lock lock(call->Lock);
    while (!call->Over) {
        // A call that runs already is waited for: its captures live on this thread's stack.
        if (abandon && *abandon && !call->Started) {
            call->Cancelled = true;
            return false;
        }
        call->Done.wait_for(lock, AbandonCheck);
    }
    return call->Ran;
}
