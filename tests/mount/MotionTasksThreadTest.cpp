/*
 * Drives CMount's motion commands against PlainScriptedMount, whose controller returns queued or
 * fixed results per command and logs each call with its op, axis, value and tick. The tests cover
 * retry-stop timing and hand-over, how slew and pulse rates are combined with the current rate,
 * the tiny-rate cutoff, backlash take-up, pulse timing, delivery of slew ends on the main thread,
 * and stopping of tasks when the mount is destroyed. Waits poll the call log, Idle or the retry
 * log instead of sleeping for fixed times. Remembered axis state is read back through Remembered.
 */
#include "ScriptedController.h"

#include "foundation/MainThread.h"
#include "foundation/TimeUtil.h"
#include "MountTestWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Short name so the expected rates below read as multiples of sidereal.
constexpr double kSid = kSiderealRate;

// Retry states as the manager announced them, in order.
struct RetryLog {
    // The mutex guards states because retry events fire on the task worker.
    std::mutex mutex;
    std::vector<ZK::MotionTaskRetryState> states;

    // Subscribes at construction, so it must be created before the command whose retries it should
    // see.
    explicit RetryLog(CMount& m)
    {
        m.taskManager.RetryStateChanged.Add([this](ZK::MotionTaskRetryState s) {
            std::lock_guard lock(mutex);
            states.push_back(s);
        });
    }
    std::vector<ZK::MotionTaskRetryState> Get()
    {
        std::lock_guard lock(mutex);
        return states;
    }
};

class MotionTasks : public ::testing::Test {
protected:
    // Waits until no task controls the axis any more.
    bool Idle(AXISID axis)
    {
        return Eventually([&] { return !m.taskManager.IsControlled(axis); });
    }

    PlainScriptedMount m;
};

TEST_F(MotionTasks, RetryStopRepeatsEvery200msUntilAccepted)
{
    RetryLog retries(m);
    m.QueueResults("StopAxis", {kMrLinkAxis0, kMrFailed});
    // StopAxis returns kMrOk at once and hands the stop to a retry task, which leaves the axis
    // state unknown while it runs.
    EXPECT_EQ(m.StopAxis(0), kMrOk);
    EXPECT_FALSE(m.taskManager.GetMotionState().HasValue());
    ASSERT_TRUE(Idle(0));

    const auto stops = m.CallsOf("StopAxis");
    // A link error and a failure were queued, so the third StopAxis call is the accepted one.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_GE(stops[1].tickMs - stops[0].tickMs, 200);
    EXPECT_GE(stops[2].tickMs - stops[1].tickMs, 200);
    EXPECT_EQ(Remembered(m, 0), Nullable<int32_t>(1));
    // The end fires its events after the task has left its slot.
    ASSERT_TRUE(Eventually([&] { return retries.Get().size() == 2; }));
    const auto states = retries.Get();
    EXPECT_EQ(states[0].axis0Retrying, Nullable<bool>(true));
    EXPECT_FALSE(states[1].axis0Retrying.HasValue());
}

TEST_F(MotionTasks, RetryStopRunsUntilANewCommandCancelsIt)
{
    m.FailAlways("StopAxis", kMrLinkAxis0);
    m.StopAxis(0);
    ASSERT_TRUE(m.WaitForCalls("StopAxis", 2));
    EXPECT_EQ(m.taskManager.GetRetryState().axis0Retrying, Nullable<bool>(true));
    // A new slew on the axis cancels the retrying stop and takes its place.
    m.StartAxisSlew(0, 48 * kSid, nullptr);
    ASSERT_TRUE(Idle(0));
    EXPECT_EQ(m.CallsOf("SetAxisRate").size(), 1u);
    EXPECT_FALSE(m.taskManager.GetRetryState().axis0Retrying.HasValue());
    EXPECT_EQ(Remembered(m, 0), Nullable<int32_t>(8));
}

TEST_F(MotionTasks, DirectStopWhenRetryIsOff)
{
    // With retryStop off, StopAxis calls the controller directly and returns its result.
    m.retryStop = false;
    m.QueueResults("StopAxis", {kMrLinkAxis1});
    m.taskManager.MarkAxisStopped(1);
    EXPECT_EQ(m.StopAxis(1), kMrLinkAxis1);
    // A refused stop clears the remembered state rather than keeping the earlier 1.
    EXPECT_FALSE(Remembered(m, 1).HasValue());
    EXPECT_EQ(m.StopAxis(1), kMrOk);
    EXPECT_EQ(Remembered(m, 1), Nullable<int32_t>(1));
    EXPECT_FALSE(m.taskManager.IsControlled(1));
}

// The sent rate is the requested rate added to the current rate, or the requested rate alone when
// the current rate is unknown. On axis 0, a sum that crosses zero from below is held at 0 unless
// the request exceeds the limit the row comment gives; axis 1 has no such hold (-0.3 + 0.5 = 0.2).
TEST_F(MotionTasks, SlewIsRelativeToTheCurrentRate)
{
    struct Case {
        AXISID axis;
        Nullable<double> current;
        double rate;
        double sent;
    } cases[] = {
        {0, 0.0, 48 * kSid, 0.003500215605706275},
        {0, kSid, 48 * kSid, 49 * kSid},
        {0, {}, 2 * kSid, 2 * kSid},           // after a goto
        {0, -0.3 * kSid, 0.5 * kSid, 0.0},      // never reverses the first axis
        {0, -0.3 * kSid, -0.5 * kSid, -0.8 * kSid},
        {0, -0.3 * kSid, 2 * kSid, 1.7 * kSid}, // faster than 1.1 x sidereal: may reverse
        {1, -0.3 * kSid, 0.5 * kSid, 0.2 * kSid},
    };
    for (const Case& c : cases) {
        // A fresh mount per case keeps the call logs and current rates of the cases apart.
        PlainScriptedMount mount;
        mount.currentRate[c.axis].Store(c.current);
        EXPECT_EQ(mount.StartAxisSlew(c.axis, c.rate, nullptr), kMrOk);
        ASSERT_TRUE(Eventually([&] { return !mount.taskManager.IsControlled(c.axis); }));
        const auto rates = mount.CallsOf("SetAxisRate");
        ASSERT_EQ(rates.size(), 1u);
        EXPECT_EQ(rates[0].axis, c.axis);
        EXPECT_DOUBLE_EQ(rates[0].value, c.sent) << c.axis << " " << c.rate;
        EXPECT_EQ(Remembered(mount, c.axis), Nullable<int32_t>(8));
    }
}

TEST_F(MotionTasks, TinySlewRateStopsOrTracksInstead)
{
    // A rate below the threshold becomes a plain StopAxis, with no SetAxisRate, and onEnd is never
    // called.
    EXPECT_EQ(m.StartAxisSlew(0, 7.2e-11, [](long) { FAIL() << "onEnd must not be called"; }), kMrOk);
    ASSERT_TRUE(Idle(0));
    EXPECT_EQ(m.CallsOf("StopAxis").size(), 1u);
    EXPECT_TRUE(m.CallsOf("SetAxisRate").empty());

    m.trackingOn = true;
    EXPECT_EQ(m.StartAxisSlew(0, -7.2e-11, nullptr), kMrOk);
    // With tracking on, a tiny rate starts tracking instead of stopping.
    EXPECT_EQ(m.startTrackingCalls, 1);

    m.trackingOn = false;
    EXPECT_EQ(m.StartAxisSlew(0, 7.292115845221406e-11, nullptr), kMrOk);
    ASSERT_TRUE(Idle(0));
    ASSERT_EQ(m.CallsOf("SetAxisRate").size(), 1u) << "exactly the threshold makes a slew";
}

// On a direction change the slew first runs at minus takeUpRate for the backlash time, stops, and
// only then sends the requested rate.
TEST_F(MotionTasks, SlewTakesUpBacklashOnDirectionChange)
{
    m.backlash[1] = 0.0005; // 107 ms at the take-up rate
    m.currentRate[1].Store(0.0);
    m.lastPositive[1] = true;
    m.StartAxisSlew(1, -2 * kSid, nullptr);
    ASSERT_TRUE(Idle(1));
    const auto calls = m.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "SetAxisRate");
    EXPECT_EQ(calls[0].value, -m.takeUpRate);
    EXPECT_EQ(calls[1].op, "StopAxis");
    EXPECT_GE(calls[1].tickMs - calls[0].tickMs, 107);
    EXPECT_EQ(calls[2].op, "SetAxisRate");
    EXPECT_DOUBLE_EQ(calls[2].value, -2 * kSid);

    // The slow branch of the first axis never takes up backlash.
    PlainScriptedMount n;
    n.backlash[0] = 0.0005;
    n.StartAxisSlew(0, -kSid, nullptr);
    ASSERT_TRUE(Eventually([&] { return !n.taskManager.IsControlled(0); }));
    EXPECT_EQ(n.Calls().size(), 1u);
}

// Two refused SetAxisRate calls and then an accepted one; the retry event fires true once, then
// clears.
TEST_F(MotionTasks, SlewRetriesAndTellsTheMainThread)
{
    ManualMainThread main;
    RetryLog retries(m);
    m.QueueResults("SetAxisRate", {kMrLinkAxis0, kMrFailed});
    std::vector<long> ends;
    m.StartAxisSlew(0, 48 * kSid, [&ends](long r) { ends.push_back(r); });
    ASSERT_TRUE(Idle(0));
    const auto rates = m.CallsOf("SetAxisRate");
    ASSERT_EQ(rates.size(), 3u);
    EXPECT_GE(rates[2].tickMs - rates[1].tickMs, 200);
    EXPECT_TRUE(Eventually([&] { return retries.Get().size() == 2; })) << "true once, then cleared at the end";
    EXPECT_TRUE(ends.empty()) << "onEnd runs on the main thread";
    ASSERT_TRUE(Eventually([&] {
        main.RunPending();
        return !ends.empty();
    }));
    EXPECT_EQ(ends, std::vector<long>{0});

    // A slew cancelled by the next command posts 105, which the main thread skips: a
    // cancelled task delivers no late result.
    m.FailAlways("SetAxisRate", kMrLinkAxis0);
    m.StartAxisSlew(0, kSid, [&ends](long r) { ends.push_back(r); });
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 4));
    // The stop cancels the slew still retrying, so only the first end stays in ends, and the axis
    // state is left unknown.
    m.taskManager.StopAxisTasks(0);
    main.RunPending();
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(Remembered(m, 0).HasValue());
}

TEST_F(MotionTasks, PulseShorterThan20msDoesNothing)
{
    m.FailAlways("StopAxis", kMrLinkAxis0);
    m.StopAxis(0);
    // A 19 ms pulse returns kMrOk without touching the axis or the retry-stop already running on
    // it.
    EXPECT_EQ(m.PulseGuide(0, kSid, 19), kMrOk);
    EXPECT_TRUE(m.taskManager.IsControlled(0)) << "the running task was not even stopped";
    EXPECT_FALSE(m.IsPulseGuiding(0));
    EXPECT_TRUE(m.CallsOf("SetAxisRate").empty());
}

// The pulse sends current plus offset (1 - 0.5 = 0.5 sidereal), retrying refused sends at least
// 100 ms apart, and it times its duration from the accepted send.
TEST_F(MotionTasks, PulseLastsFromTheAcceptedRateThenStops)
{
    m.QueueResults("SetAxisRate", {kMrLinkAxis0, kMrFailed});
    m.currentRate[0].Store(kSid);
    EXPECT_EQ(m.PulseGuide(0, -0.5 * kSid, 20), kMrOk);
    ASSERT_TRUE(m.WaitForCalls("StopAxis", 1));
    ASSERT_TRUE(Idle(0));
    const auto rates = m.CallsOf("SetAxisRate");
    ASSERT_EQ(rates.size(), 3u);
    EXPECT_DOUBLE_EQ(rates[2].value, 0.5 * kSid);
    EXPECT_GE(rates[1].tickMs - rates[0].tickMs, 100);
    EXPECT_GE(m.CallsOf("StopAxis")[0].tickMs - rates[2].tickMs, 20);
    EXPECT_EQ(Remembered(m, 0), Nullable<int32_t>(1)) << "handed to a retry-stop";
}

TEST_F(MotionTasks, PulseRateComposition)
{
    struct Case {
        Nullable<double> current;
        double offset;
        double sent;
    } cases[] = {{{}, 0.5 * kSid, 0.5 * kSid}, {0.0, -0.5 * kSid, -0.5 * kSid}, {0.3 * kSid, -0.5 * kSid, 0.0},
                 {-kSid, 0.25 * kSid, -0.75 * kSid}};
    for (const Case& c : cases) {
        PlainScriptedMount mount;
        mount.currentRate[1].Store(c.current);
        mount.PulseGuide(1, c.offset, 20);
        ASSERT_TRUE(mount.WaitForCalls("StopAxis", 1));
        ASSERT_EQ(mount.CallsOf("SetAxisRate").size(), 1u);
        EXPECT_DOUBLE_EQ(mount.CallsOf("SetAxisRate")[0].value, c.sent);
    }
}

// A pulse ends by restarting tracking when tracking is on; with shouldTrack false it ends with a
// StopAxis.
TEST_F(MotionTasks, PulseHandsBackToTracking)
{
    m.trackingOn = true;
    m.PulseGuide(0, kSid, 20);
    ASSERT_TRUE(Eventually([&] { return m.startTrackingCalls == 1; }));
    EXPECT_TRUE(m.CallsOf("StopAxis").empty());

    m.shouldTrack = false;
    m.PulseGuide(1, kSid, 20);
    ASSERT_TRUE(m.WaitForCalls("StopAxis", 1));
    EXPECT_EQ(m.startTrackingCalls, 1);
}

TEST_F(MotionTasks, CancellingAPulseWakesItsWait)
{
    m.PulseGuide(0, kSid, 60000);
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 1));
    EXPECT_TRUE(m.IsPulseGuiding(0));
    EXPECT_FALSE(m.IsPulseGuiding(1));
    // StopAxisTasks returns well before the 60 s pulse would end, because cancelling wakes the
    // pulse's wait.
    m.taskManager.StopAxisTasks(0);
    // Had the wait not been woken, the pulse would end with 0 and be handed to a stop.
    EXPECT_FALSE(m.IsPulseGuiding(0));
    EXPECT_FALSE(Remembered(m, 0).HasValue());
    EXPECT_FALSE(m.taskManager.IsControlled(0));
    EXPECT_TRUE(m.CallsOf("StopAxis").empty());

    // A slew that replaces the pulse does not turn pulse guiding back on.
    m.StartAxisSlew(0, kSid, nullptr);
    EXPECT_FALSE(m.IsPulseGuiding(0));
}

// The first block destroys a mount while a retry-stop and a long pulse are still running. Then the
// loop destroys mounts at delays of 0 to 22 ms, so destruction meets pulses at different points of
// their end and hand-over.
TEST(MountLifetime, DestroyingTheMountStopsItsTasks)
{
    {
        PlainScriptedMount m;
        m.FailAlways("StopAxis", kMrLinkAxis0);
        m.StopAxis(0);
        m.PulseGuide(1, kSid, 60000);
        ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 1));
    }
    // Pulses that end and hand over to a new stop task while the mount goes away.
    for (int i = 0; i < 12; ++i) {
        PlainScriptedMount m;
        m.PulseGuide(0, kSid, 20);
        m.PulseGuide(1, -kSid, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * i));
    }
}

} // namespace
