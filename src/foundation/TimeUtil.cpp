/*
 * Wall-clock millisecond time and sleeping: both read system_clock, so a clock change shifts ticks
 * and deadlines.
 */
#include "TimeUtil.h"

#include <chrono>
#include <thread>

int64_t GetTickMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SleepMs(int32_t ms)
{
    using namespace std::chrono;
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    // One sleep to a wall-clock deadline, rounded up to whole milliseconds.
    const auto deadline = system_clock::now() + milliseconds(ms);
    // Rounding up makes a remaining fraction of a millisecond still sleep a full millisecond
    // rather than none.
    const auto left = ceil<milliseconds>(deadline - system_clock::now());
    if (left.count() > 0)
        std::this_thread::sleep_for(left);
    else
        std::this_thread::yield();
}

void ExceptionHook() {}
