/*
 * Tests ui::Timer by running the Qt event loop until a condition holds. While enabled, the timer
 * fires OnTimer each interval, and it can be disabled from inside its own handler. An interval of
 * zero keeps it silent, which a second timer proves by firing meanwhile.
 */
#include "ui/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the condition holds or a generous limit passes.
template <class Condition>
bool RunUntil(Condition condition, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

TEST(Timer, FiresRepeatedlyWhileEnabledAndStopsWhenDisabledFromItsHandler)
{
    ui::Timer timer;
    int fired = 0;
    timer.OnTimer = [&] {
        if (++fired == 3)
            timer.SetEnabled(false);
    };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return fired == 3; }));
    // Extra passes through the loop give a timer that failed to stop the chance to fire a fourth
    // time.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.Enabled());
}

TEST(Timer, IntervalZeroNeverFires)
{
    ui::Timer timer;
    int fired = 0;
    timer.OnTimer = [&] { ++fired; };
    timer.SetInterval(0);
    timer.SetEnabled(true);
    ui::Timer witness; // a second timer shows that the loop did run meanwhile
    bool witnessed = false;
    witness.OnTimer = [&] { witnessed = true; };
    witness.SetInterval(20);
    witness.SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return witnessed; }));
    EXPECT_EQ(fired, 0);
}

} // namespace
