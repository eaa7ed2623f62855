/*
 * Checks that GetTickMs reads the wall clock in milliseconds since the epoch, and that SleepMs
 * accepts zero and negative waits yet sleeps at least about as long as asked.
 */
#include "foundation/TimeUtil.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(TimeUtil, TickIsWallClockMilliseconds)
{
    using namespace std::chrono;
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t tick = GetTickMs();
    EXPECT_GE(tick, before);
    EXPECT_LT(tick - before, 1000);
}

TEST(TimeUtil, SleepWaitsRoughlyAsLongAsAsked)
{
    const int64_t t0 = GetTickMs();
    SleepMs(0);
    SleepMs(-5);
    SleepMs(30);
    EXPECT_GE(GetTickMs() - t0, 29);
}
