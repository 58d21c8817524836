/*
 * Counts announced steps down to a set stop point; zero means no stop is set.
 */
#include "WriteSteps.h"

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<int> StepsLeft{0};

} // namespace

namespace WriteSteps {

void Announce()
{
    if (StepsLeft.load(std::memory_order_relaxed) == 0)
        return;
    // fetch_sub gives the count before the decrement, so N = 3 lets two steps pass and exits
    // before the third.
    if (StepsLeft.fetch_sub(1) == 1)
        ::_exit(77);
}

void StopBeforeStep(int N)
{
    StepsLeft.store(N < 0 ? 0 : N);
}

} // namespace WriteSteps
