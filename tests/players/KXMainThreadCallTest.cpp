#include "catalogue/KXDataBase.h"
#include "players/KXMainThreadCall.h"
#include "players/KXPlayer.h"
#include "players/LibZPlayPlayer.h"

#include "FakePlayer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(KXMainThreadCall, AGivenUpCallNeverRunsAndADroppedContextReleasesTheWaiter)
{
    std::atomic<bool> abandon{false};
    bool ran = false;
    auto context = std::make_unique<QObject>();
    bool answered = true;
    std::thread caller([&] { answered = CallOnThreadOf(context.get(), [&] { ran = true; }, &abandon); });
    std::this_thread::sleep_for(50ms); // the call is queued for this thread, which does not run it
    abandon = true;
    caller.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(ran);

    // Deleting the context drops the queued call: the waiter gets false instead of hanging.
    std::thread dropped([&] { answered = CallOnThreadOf(context.get(), [&] { ran = true; }); });
    std::this_thread::sleep_for(50ms);
    context.reset();
    dropped.join();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(ran);
}

TEST(KXMainThreadCall, AWorkerWaitsForTheCallAndGetsItsEffect)
{
    QObject context;
    int value = 0;
    bool answered = false;
    std::thread caller([&] { answered = CallOnThreadOf(&context, [&] { value = 42; }); });
    while (!answered && value == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    caller.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(value, 42);
}

TEST(KXPlayerShutdown, DestroyingThePlayerWhileItsWatchThreadWaitsForTheBuiltInDriverEnds)
{
    TKXDataBase dataBase;
    TLibZPlayPlayer driver;
    auto player = std::make_unique<TKXPlayer>(&dataBase);
    player->SetControl(&driver);
    // The main thread runs no events now: the watch thread's next poll of the built-in driver
    // waits for it, as it does when the program closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * TKXPlayer::WatchInterval));
    const auto start = std::chrono::steady_clock::now();
    player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // The driver is still usable from the main thread afterwards.
    EXPECT_EQ(driver.ExecAction(paGetMaxVolume, 0), 100);
}

namespace {

// A driver whose answers to the watch thread take a while, so that a watch round is long; it
// notes the rounds' calls and a call made once it has been let go.
class TSlowFakePlayer : public TFakePlayer
{
public:
    intptr_t ExecAction(TPlayerAction action, intptr_t data) override
    {
        if (Gone)
            ++CallsAfterGone;
        if (QThread::currentThread() != qApp->thread()) {
            ++WatchCalls;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return TFakePlayer::ExecAction(action, data);
    }
    std::atomic<bool> Gone{false};
    std::atomic<int> CallsAfterGone{0};
    std::atomic<int> WatchCalls{0};
};

} // namespace

TEST(KXPlayerShutdown, ADriverLetGoIsNeverCalledAgainAndASwitchNeverWaitsForEver)
{
    TKXDataBase dataBase;
    TKXPlayer player(&dataBase);
    TSlowFakePlayer slow;
    slow.RawState = 1;
    player.SetControl(&slow);
    // Switch amid a round: the watch thread is in the first of the slow driver's calls.
    const auto start = std::chrono::steady_clock::now();
    while (slow.WatchCalls == 0 && std::chrono::steady_clock::now() - start < 5s)
        std::this_thread::sleep_for(1ms);
    TFakePlayer next(QStringLiteral("next"));
    player.SetControl(&next);
    slow.Gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * TKXPlayer::WatchInterval));
    EXPECT_EQ(slow.CallsAfterGone, 0);

    // A round that waits for the main thread, which runs no events now, gives up for a switch.
    TLibZPlayPlayer builtIn;
    player.SetControl(&builtIn);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * TKXPlayer::WatchInterval));
    const auto switching = std::chrono::steady_clock::now();
    player.SetControl(&next);
    EXPECT_LT(std::chrono::steady_clock::now() - switching, 5s);
    player.SetControl(nullptr);
}
