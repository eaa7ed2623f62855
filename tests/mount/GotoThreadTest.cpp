#include "ScriptedController.h"

#include "astro/AstroFrames.h"
#include "foundation/MainThread.h"
#include "MountTestWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kArcsec = kDeg / 3600.0;
constexpr double kEqOffset = 0.005817764173314431; // 1/3 degree
constexpr double kEqTolerance = 120 * kArcsec;

// What the goto told the main thread.
struct GotoLog {
    std::vector<long> ends;
    std::vector<std::pair<U_ASTRO_COORD, double>> progress;

    GotoCallbacks Callbacks(bool withProgress = true)
    {
        GotoCallbacks cb;
        cb.onEnd = [this](long r) { ends.push_back(r); };
        if (withProgress)
            cb.onProgress = [this](U_ASTRO_COORD p, double d) { progress.emplace_back(p, d); };
        return cb;
    }
};

// An equatorial mount set up as the equatorial controller sets it, with a goto log whose
// callbacks the test pumps on its main thread.
class Goto : public ::testing::Test {
protected:
    Goto()
    {
        m.approachOffset = kEqOffset;
        m.arrivalTolerance = kEqTolerance;
    }

    // Waits for the goto to end and its onEnd to arrive on the main thread.
    long Result()
    {
        EXPECT_TRUE(Eventually([&] {
            main.RunPending();
            return !log.ends.empty();
        }));
        return log.ends.empty() ? -1 : log.ends.back();
    }

    std::vector<double> GotoAngles(AXISID axis) const
    {
        std::vector<double> out;
        for (const McCall& c : m.CallsOf("GotoAxis"))
            if (c.axis == axis)
                out.push_back(c.value);
        return out;
    }

    ManualMainThread main;
    LatitudeScope site{45 * kDeg};
    ScriptedEQMount m;
    GotoLog log;
};

TEST_F(Goto, AxisGotoOvershootsANegativeMoveThenApproachesFromBelow)
{
    m.SetReported(0, 0.5, kAxisStopped);
    m.SetReported(1, 0.3, kAxisStopped);
    m.SetGotoBusyReads(2);
    const U_ASTRO_COORD goal{0.5 - 10 * kDeg, 0.3 + 5 * kDeg};
    EXPECT_EQ(m.GotoAxes(goal, log.Callbacks()), kMrOk);
    EXPECT_EQ(Result(), kMrOk);

    EXPECT_EQ(m.CallsOf("StopAllAndWait").size(), 1u);
    // Pass 0: axis 1 straight to its goal (positive), axis 0 a third of a degree beyond;
    // pass 1: axis 0 back onto the goal in the positive direction; pass 2 arrives.
    const auto calls = m.CallsOf("GotoAxis");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].axis, 1);
    EXPECT_DOUBLE_EQ(calls[0].value, goal.b);
    EXPECT_EQ(calls[1].axis, 0);
    EXPECT_DOUBLE_EQ(calls[1].value, goal.a - kEqOffset);
    EXPECT_EQ(calls[2].axis, 0);
    EXPECT_DOUBLE_EQ(calls[2].value, goal.a);

    // Progress once per pass and once per status poll, the last at the goal.
    ASSERT_EQ(log.progress.size(), 2u + 3u + 3u + 1u);
    EXPECT_DOUBLE_EQ(log.progress.back().first.a, goal.a);
    EXPECT_DOUBLE_EQ(log.progress.back().first.b, goal.b);
    EXPECT_EQ(log.progress.back().second, 0.0);
    EXPECT_GT(log.progress.front().second, 10 * kDeg);

    // An axis goto ends with tracking off: the first axis is stopped by a retry-stop.
    EXPECT_FALSE(m.trackingOn);
    ASSERT_TRUE(m.WaitForCalls("StopAxis", 1));
    EXPECT_TRUE(m.CallsOf("SetAxisRate").empty());
    ASSERT_TRUE(Eventually([&] { return !m.taskManager.IsControlled(0); }));
    EXPECT_EQ(Remembered(m, 1), Nullable<int32_t>(kMotionStopped));
}

TEST_F(Goto, ToleranceDecidesWhichAxisMovesAndWhenAPassHasArrived)
{
    // Axis 1 exactly one tolerance away is moved, axis 0 just inside it is not.
    m.SetReported(0, 1.0, kAxisStopped);
    m.SetReported(1, -0.2, kAxisStopped);
    m.GotoAxes({1.0 + 0.999 * kEqTolerance, -0.2 + kEqTolerance}, log.Callbacks(false));
    EXPECT_EQ(Result(), kMrOk);
    EXPECT_EQ(GotoAngles(0).size(), 0u);
    EXPECT_EQ(GotoAngles(1).size(), 1u);

    // A target within the tolerance: the first pass arrives and nothing moves.
    log.ends.clear();
    m.SetReported(1, 0.0, kAxisStopped);
    m.GotoAxes({1.0, 0.5 * kEqTolerance}, log.Callbacks(false));
    EXPECT_EQ(Result(), kMrOk);
    EXPECT_EQ(m.CallsOf("GotoAxis").size(), 1u);
}

TEST_F(Goto, StillOutsideTheToleranceAfterTheLastPassIsAFailure)
{
    // Every goto of axis 0 lands 0.1 degree short, and one command is lost on the way: the
    // lost pass is repeated without counting, and after seven moving passes the task reports
    // that the mount has not arrived.
    m.SetReported(0, 0.0, kAxisStopped);
    m.SetReported(1, 0.0, kAxisStopped);
    m.SetGotoLanding(0, -0.1 * kDeg);
    m.QueueResults("GotoAxis", {kMrOk, kMrOk, kMrLinkAxis0});
    std::atomic<int> retries{0};
    m.taskManager.RetryStateChanged.Add([&](ZK::MotionTaskRetryState s) { retries += s.axis0Retrying.HasValue(); });
    m.GotoAxes({0.2, 0.0}, log.Callbacks(false));
    EXPECT_EQ(Result(), kMrFailed);

    const auto angles = GotoAngles(0);
    ASSERT_EQ(angles.size(), 8u);
    EXPECT_EQ(angles[2], angles[3]) << "the failed pass is repeated with the same goal";
    EXPECT_GE(m.CallsOf("GotoAxis")[3].tickMs - m.CallsOf("GotoAxis")[2].tickMs, 500);
    EXPECT_EQ(retries, 1);
    for (double a : angles)
        EXPECT_DOUBLE_EQ(a, 0.2) << "positive moves go straight to the target";
    EXPECT_FALSE(m.trackingOn);
    EXPECT_TRUE(m.CallsOf("StopAxis").empty()) << "no tracking switch after a failure";
    EXPECT_FALSE(m.taskManager.GetMotionState().HasValue());
}

TEST_F(Goto, SkyGotoArrivesAndStartsTracking)
{
    m.SetReported(0, 0.0, kAxisStopped);
    m.SetReported(1, 0.0, kAxisStopped);
    const U_ASTRO_COORD sky{-15 * kDeg, 20 * kDeg};
    EXPECT_EQ(m.Goto(sky, log.Callbacks()), kMrOk);
    EXPECT_EQ(Result(), kMrOk);

    ASSERT_FALSE(m.CallsOf("GotoAxis").empty());
    ASSERT_FALSE(log.progress.empty());
    const auto& [where, left] = log.progress.back();
    EXPECT_LE(left, kEqTolerance);
    // The position reported is the sky position of the axes: the target, moved on by the
    // sidereal motion of the few milliseconds the goto took.
    EXPECT_NEAR(where.a, sky.a, 2 * kEqTolerance);
    EXPECT_NEAR(where.b, sky.b, 1e-9);

    EXPECT_TRUE(m.trackingOn);
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 1));
    EXPECT_EQ(m.CallsOf("SetAxisRate")[0].value, kSiderealRate);
}

TEST_F(Goto, HalfTurnLimitOfTheSecondAxis)
{
    m.limitSecondAxisTurn = true;
    m.SetReported(0, 0.0, kAxisStopped);
    m.SetReported(1, -1.5, kAxisStopped);
    m.GotoAxes({0.0, 2.0}, log.Callbacks(false));
    EXPECT_EQ(Result(), kMrOk);
    const auto angles = GotoAngles(1);
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_DOUBLE_EQ(angles[0], -1.5 + std::numbers::pi - kDeg);
    EXPECT_DOUBLE_EQ(angles[1], 2.0);
}

TEST_F(Goto, CancelInTheMiddle)
{
    m.sideMode = 2;
    m.SetReported(0, 0.0, kAxisStopped);
    m.SetReported(1, 0.0, kAxisStopped);
    m.SetGotoBusyReads(1000000);
    m.GotoAxes({0.1, 0.1}, log.Callbacks());
    ASSERT_TRUE(m.WaitForCalls("ReadStatus", 4));
    m.taskManager.StopAxesTasks();

    // Tracking is left as it was and the side mode goes back to automatic; a cancelled task
    // delivers no late result to the main thread.
    EXPECT_EQ(m.sideMode, 0);
    EXPECT_FALSE(m.taskManager.IsControlled(0));
    main.RunPending();
    EXPECT_TRUE(log.ends.empty());
    EXPECT_TRUE(m.CallsOf("StopAxis").empty());
    EXPECT_TRUE(m.CallsOf("SetAxisRate").empty());
    EXPECT_FALSE(m.taskManager.GetMotionState().HasValue());

    // Cancelled while the initial stop waits.
    m.HoldCalls("StopAllAndWait");
    m.GotoAxes({0.1, 0.1}, {});
    ASSERT_TRUE(m.WaitUntilHeld("StopAllAndWait", 1));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m.ReleaseCalls("StopAllAndWait");
    });
    m.taskManager.StopAxesTasks();
    release.join();
    EXPECT_EQ(m.CallsOf("GotoAxis").size(), 2u);
}

TEST_F(Goto, WithoutProgressTheWaitReadsOnlyStatus)
{
    m.SetReported(0, 0.0, kAxisStopped);
    m.SetReported(1, 0.0, kAxisStopped);
    m.SetGotoBusyReads(2);
    m.GotoAxes({0.1, 0.1}, log.Callbacks(false));
    EXPECT_EQ(Result(), kMrOk);
    // Two passes of two position reads; none while waiting.
    EXPECT_EQ(m.CallsOf("ReadPosition").size(), 4u);
    EXPECT_EQ(m.CallsOf("ReadStatus").size(), 2u * 3u);
}

TEST(GotoLimits, AltitudeLimitsAndBadTargets)
{
    LatitudeScope site(45 * kDeg);
    ScriptedAzMount m;
    const U_ASTRO_COORD high{0.0, 30 * kDeg};
    m.pitchLimit.upper = AltitudeFromHADec(high);
    m.pitchLimit.lower = 10 * kDeg;
    m.FailAlways("StopAxis", kMrLinkAxis0);
    m.StopAxis(0);

    struct Case {
        U_ASTRO_COORD target;
        MountResult result;
    } refused[] = {
        {{0.0, 30 * kDeg + kArcsec}, kMrAboveLimit},
        {{std::numbers::pi, 0.0}, kMrBelowLimit},
        {{std::nan(""), 0.0}, kMrFailed},
        {{0.0, INFINITY}, kMrFailed},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(m.Goto(c.target, {}), c.result);
        EXPECT_TRUE(m.taskManager.IsControlled(0)) << "the running task is left alone";
        EXPECT_FALSE(m.taskManager.IsControlled(1));
    }
    EXPECT_EQ(m.GotoAxes({std::nan(""), 0.0}, {}), kMrFailed);

    EXPECT_EQ(m.Goto(high, {}), kMrOk) << "an altitude equal to the limit is accepted";
    EXPECT_TRUE(m.taskManager.IsControlled(1));
    m.FailAlways("StopAxis", kMrOk);
}

} // namespace
