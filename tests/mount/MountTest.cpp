/*
 * Tests the mount base through PlainScriptedMount, whose tracking operations only count calls:
 * construction values, setting ranges, axis queries, Connect, the default controller primitives
 * and backlash take-up. The scripted controller answers kMrOk unless results are queued, records
 * each primitive call with a tick in milliseconds, and updates the mount's axis state as a
 * controller would. Each test therefore scripts failures and then checks both the return code and
 * the recorded calls.
 */
#include "ScriptedController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;


TEST(MountSettings, ConstructionValues)
{
    PlainScriptedMount m;
    EXPECT_EQ(m.axisStatus[0], kAxisStopped);
    EXPECT_EQ(m.axisStatus[1], kAxisStopped);
    EXPECT_EQ(m.mountKind, -1);
    EXPECT_FALSE(m.singleAxis);
    for (int a = 0; a < 2; ++a) {
        EXPECT_TRUE(m.guideRate[a].isSet);
        EXPECT_FALSE(m.guideRate[a].isApplied);
        EXPECT_DOUBLE_EQ(m.guideRate[a].value, 3.646057922610703e-05);
        EXPECT_TRUE(m.axisOption[a].value);
        // No rate is known until a controller call stores one.
        EXPECT_FALSE(m.currentRate[a].Load().HasValue());
        // Both axes start as last moved in the positive direction, so the first negative move
        // counts as a direction change for take-up.
        EXPECT_TRUE(m.lastPositive[a]);
        EXPECT_EQ(m.backlash[a], 0.0);
    }
    EXPECT_TRUE(m.level.isSet);
    EXPECT_EQ(m.level.value, 0.0);
    EXPECT_DOUBLE_EQ(m.takeUpRate, 0.0046669541409417);
    EXPECT_DOUBLE_EQ(m.arrivalTolerance, 0.0005817764173314432);
    // With no axis marked stopped, the motion state is unknown.
    EXPECT_FALSE(m.taskManager.GetMotionState().HasValue());
}

TEST(MountSettings, ControllerSettingWithoutValueReadsNull)
{
    ControllerSetting<double> s;
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the Exception.
    EXPECT_THROW(
        {
            try {
                s.Get();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Read null");
                throw;
            }
        },
        Exception);
}

TEST(MountSettings, BacklashRange)
{
    PlainScriptedMount m;
    struct Case {
        double angle;
        MountResult result;
    } cases[] = {{0.0, kMrOk}, {2 * kDeg, kMrOk}, {-1e-12, kMrFailed}, {2.0001 * kDeg, kMrFailed}, {NAN, kMrFailed}};
    for (const Case& c : cases) {
        // Reset before each case, so a refused value can be seen leaving 0.5 in place.
        m.backlash[1] = 0.5;
        EXPECT_EQ(m.SetBacklash(1, c.angle), c.result) << c.angle;
        EXPECT_EQ(m.backlash[1], c.result == kMrOk ? c.angle : 0.5) << c.angle;
    }
    // Axis 2 is out of range.
    EXPECT_EQ(m.SetBacklash(2, 0.0), kMrFailed);
}

TEST(MountSettings, GuideRateRangeAndApplied)
{
    PlainScriptedMount m;
    // A rate of 1.01 times the sidereal rate and NaN are refused before any controller call is
    // made.
    EXPECT_EQ(m.SetGuideRate(0, 1.01 * kSiderealRate), kMrFailed);
    EXPECT_EQ(m.SetGuideRate(0, NAN), kMrFailed);
    EXPECT_TRUE(m.CallsOf("ApplyGuideRate").empty());

    EXPECT_EQ(m.SetGuideRate(0, kSiderealRate), kMrOk);
    EXPECT_TRUE(m.guideRate[0].isApplied);
    m.QueueResults("ApplyGuideRate", {kMrLinkAxis0});
    // Setting the same value again calls the controller again; its failure is returned, but the
    // value still counts as applied.
    EXPECT_EQ(m.SetGuideRate(0, kSiderealRate), kMrLinkAxis0);
    EXPECT_TRUE(m.guideRate[0].isApplied) << "the same value stays applied";
    m.QueueResults("ApplyGuideRate", {kMrFailed});
    // A failed apply of a new value still stores the value but marks it not applied.
    EXPECT_EQ(m.SetGuideRate(0, -0.25 * kSiderealRate), kMrFailed);
    EXPECT_FALSE(m.guideRate[0].isApplied);
    EXPECT_EQ(m.guideRate[0].value, -0.25 * kSiderealRate);
}

TEST(MountSettings, SetAxisPosition)
{
    PlainScriptedMount m;
    m.SetReported(0, 0, kAxisRunning | kAxisPositive);
    // A running axis is refused before any SetPosition reaches the controller.
    EXPECT_EQ(m.SetAxisPosition(0, 1.0), kMrNotStopped);
    EXPECT_TRUE(m.CallsOf("SetPosition").empty());

    m.SetReported(0, 0, kAxisStopped);
    // 3π/2 is wrapped by subtracting 2π, giving -π/2, before it is sent and stored.
    EXPECT_EQ(m.SetAxisPosition(0, 3 * std::numbers::pi / 2), kMrOk);
    ASSERT_EQ(m.CallsOf("SetPosition").size(), 1u);
    EXPECT_DOUBLE_EQ(m.CallsOf("SetPosition")[0].value, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(m.axisAngle[0], -std::numbers::pi / 2);

    // A failed status read leaves the last known status deciding.
    m.QueueResults("ReadStatus", {kMrLinkAxis1});
    // The status read fails, so the kAxisGoto set here is what decides.
    m.axisStatus[1] = kAxisGoto;
    EXPECT_EQ(m.SetAxisPosition(1, 0.5), kMrNotStopped);
}

TEST(MountSettings, TrackingSwitchAndMode)
{
    PlainScriptedMount m;
    EXPECT_EQ(m.SetTrackingMode(7), kMrOk);
    EXPECT_EQ(m.trackingMode, 7);
    EXPECT_EQ(m.SetTracking(true), kMrOk);
    EXPECT_TRUE(m.trackingOn);
    EXPECT_EQ(m.startTrackingCalls, 1);
    EXPECT_EQ(m.SetTracking(false), kMrOk);
    EXPECT_FALSE(m.trackingOn);
    EXPECT_EQ(m.stopTrackingCalls, 1);
}

TEST(MountQueries, AxisPositionAndStatus)
{
    PlainScriptedMount m;
    m.SetReported(1, 0.75, kAxisStopped | kAxisNotInitialised | kAxisPositive);
    double angle = 0;
    EXPECT_EQ(m.GetAxisPosition(1, &angle), kMrOk);
    EXPECT_EQ(angle, 0.75);
    m.SetReported(1, 0.9, kAxisStopped);
    m.QueueResults("ReadPosition", {kMrLinkAxis1});
    angle = 0;
    // The queued failure keeps 0.9 from being read, and the output gets the last known angle of
    // 0.75.
    EXPECT_EQ(m.GetAxisPosition(1, &angle), kMrLinkAxis1);
    EXPECT_EQ(angle, 0.75) << "the last known angle";

    m.SetReported(1, 0.9, kAxisStopped | kAxisNotInitialised | kAxisPositive);
    AxisStatus status = 0;
    EXPECT_EQ(m.GetAxisStatus(1, &status), kMrOk);
    // kAxisNotInitialised is masked out of the reported status.
    EXPECT_EQ(status, kAxisStopped | kAxisPositive);
    m.QueueResults("ReadStatus", {kMrFailed});
    status = 77;
    EXPECT_EQ(m.GetAxisStatus(1, &status), kMrFailed);
    // A failed read leaves the output untouched.
    EXPECT_EQ(status, 77);
}

TEST(MountQueries, AxesReadsStopOnCancelAndFailure)
{
    PlainScriptedMount m;
    m.SetReported(0, 0.1, kAxisStopped);
    m.SetReported(1, 0.2, kAxisRunning);
    double pos[2] = {0, 0};
    EXPECT_EQ(m.GetAxesPosition(pos, {}), kMrOk);
    EXPECT_EQ(pos[0], 0.1);
    EXPECT_EQ(pos[1], 0.2);

    int calls = 0;
    ZK::CancelCallback afterFirst;
    // The first cancel check returns false and the second returns true, so only axis 0 is read.
    afterFirst.isCancelled = [&calls] { return ++calls > 1; };
    EXPECT_EQ(m.GetAxesStatus(std::array<int32_t, 2>{}.data(), afterFirst), kMrCancelled);
    EXPECT_EQ(m.CallsOf("ReadStatus").size(), 1u);

    m.QueueResults("ReadPosition", {kMrLinkAxis0});
    EXPECT_EQ(m.GetAxesPosition(pos, {}), kMrLinkAxis0);
    // Two reads come from the first call, plus one failing read of axis 0.
    EXPECT_EQ(m.CallsOf("ReadPosition").size(), 3u) << "the second axis is not read after a failure";
}

TEST(MountQueries, MotionStateIsZeroWhenUnknown)
{
    PlainScriptedMount m;
    uint8_t state = 9;
    EXPECT_EQ(m.GetMotionState(&state), kMrOk);
    // An unknown motion state reads as 0.
    EXPECT_EQ(state, 0);
    m.taskManager.MarkAxisStopped(0);
    m.taskManager.MarkAxisStopped(1);
    EXPECT_EQ(m.GetMotionState(&state), kMrOk);
    // Once both axes are marked stopped, the state is 1.
    EXPECT_EQ(state, 1);
}

TEST(MountConnect, MarksStoppedAxesAndReportsSecondAxisFirst)
{
    {
        PlainScriptedMount m;
        m.SetReported(0, 0, kAxisStopped);
        m.SetReported(1, 0, kAxisRunning);
        EXPECT_EQ(m.Connect(), kMrOk);
        // Axis 1 is reported running, so not both axes are marked stopped and the motion state
        // stays unknown.
        EXPECT_FALSE(m.taskManager.GetMotionState().HasValue());
        // Axis 0 was reported stopped, so its task remembers state 1.
        m.taskManager.VisitTask(0, [](ZK::CAxisMotionTask*, Nullable<int32_t> s) { EXPECT_EQ(s, Nullable<int32_t>(1)); });
    }
    {
        PlainScriptedMount m;
        m.QueueResults("ReadStatus", {kMrOk, kMrLinkAxis1});
        EXPECT_EQ(m.Connect(), kMrLinkAxis1);
    }
    {
        PlainScriptedMount m;
        m.QueueResults("ReadStatus", {kMrLinkAxis0, kMrOk});
        // The failure on axis 0 is returned, even though axis 1 is still read.
        EXPECT_EQ(m.Connect(), kMrLinkAxis0);
        EXPECT_EQ(m.CallsOf("ReadStatus").size(), 2u) << "both axes are asked";
    }
    {
        PlainScriptedMount m;
        m.QueueResults("Connect", {kMrLinkAxis0});
        EXPECT_EQ(m.Connect(), kMrLinkAxis0);
        // A failed controller connect skips the status reads.
        EXPECT_TRUE(m.CallsOf("ReadStatus").empty());
    }
}

TEST(MountPrimitives, DefaultsAreNotSupported)
{
    PlainScriptedMount m;
    CMount& base = m;
    // Calling the CMount versions directly bypasses the scripted overrides.
    EXPECT_EQ(base.CMount::McGotoAxis(0, 1.0), kMrNotSupported);
    EXPECT_EQ(base.CMount::McApplyLevel(), kMrNotSupported);
    EXPECT_EQ(base.CMount::McSetAuxOutput(true), kMrNotSupported);
    EXPECT_EQ(base.CMount::McStopAllAndWait({}), kMrOk);
    // The base McSetPosition only stores the angle in axisAngle.
    EXPECT_EQ(base.CMount::McSetPosition(1, 0.25), kMrOk);
    EXPECT_EQ(m.axisAngle[1], 0.25);
}

// Backlash take-up, run on the calling thread with a callback that cannot be cancelled.
class TakeUp : public ::testing::Test {
protected:
    PlainScriptedMount m;
};

TEST_F(TakeUp, ThresholdOfTwentyMilliseconds)
{
    struct Case {
        double backlash;
        bool taken;
    } cases[] = {{0.0, false}, {0.00009, false}, {0.0001, true}};
    for (const Case& c : cases) {
        PlainScriptedMount mount;
        mount.backlash[0] = c.backlash;
        // Start from the opposite of the expected answer, so a flag left unset shows.
        bool tookUp = !c.taken;
        // -kSiderealRate on axis 0 reverses the default positive direction.
        EXPECT_EQ(mount.TakeUpBacklash({}, Nullable<double>(-kSiderealRate), {}, &tookUp), kMrOk);
        EXPECT_EQ(tookUp, c.taken) << c.backlash;
        EXPECT_EQ(mount.CallsOf("SetAxisRate").size(), c.taken ? 1u : 0u);
    }
}

TEST_F(TakeUp, OnlyWhenDirectionChangesAndSlowerThanTakeUpRate)
{
    m.backlash[1] = 0.001; // 214 ms
    bool tookUp = true;
    EXPECT_EQ(m.TakeUpBacklash({}, {}, Nullable<double>(kSiderealRate), &tookUp), kMrOk);
    EXPECT_FALSE(tookUp) << "same direction as last time";
    // Take-up runs only for rates slower in size than takeUpRate; a rate equal to it is not
    // slower.
    EXPECT_EQ(m.TakeUpBacklash({}, {}, Nullable<double>(-m.takeUpRate), &tookUp), kMrOk);
    EXPECT_FALSE(tookUp) << "as fast as the take-up rate";
    EXPECT_EQ(m.TakeUpBacklash({}, Nullable<double>(-kSiderealRate), {}, &tookUp), kMrOk);
    EXPECT_FALSE(tookUp) << "axis 0 has no backlash";
    EXPECT_TRUE(m.Calls().empty());

    // A requested rate of exactly 0 counts as the negative direction.
    EXPECT_EQ(m.TakeUpBacklash({}, {}, Nullable<double>(0.0), &tookUp), kMrOk);
    EXPECT_TRUE(tookUp);
    const auto calls = m.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "SetAxisRate");
    EXPECT_EQ(calls[0].axis, 1);
    // The take-up moves at takeUpRate in the new direction.
    EXPECT_EQ(calls[0].value, -m.takeUpRate);
    EXPECT_EQ(calls[1].op, "StopAxis");
    EXPECT_GE(calls[1].tickMs - calls[0].tickMs, 214);
    EXPECT_FALSE(m.lastPositive[1]) << "the take-up already moved in the new direction";
}

TEST_F(TakeUp, BothAxesStopShorterFirst)
{
    // 300 ms on axis 0, 500 ms on axis 1 (backlash = ms x rate / 1000, a little above).
    m.backlash[0] = 0.3005 * m.takeUpRate;
    m.backlash[1] = 0.5005 * m.takeUpRate;
    bool tookUp = false;
    // Both axes are started first, and each is then stopped when its own time is over.
    EXPECT_EQ(m.TakeUpBacklash({}, Nullable<double>(-kSiderealRate), Nullable<double>(-2 * kSiderealRate), &tookUp), kMrOk);
    EXPECT_TRUE(tookUp);
    const auto calls = m.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, "SetAxisRate");
    EXPECT_EQ(calls[0].axis, 0);
    EXPECT_EQ(calls[1].op, "SetAxisRate");
    EXPECT_EQ(calls[1].axis, 1);
    EXPECT_EQ(calls[2].op, "StopAxis");
    EXPECT_EQ(calls[2].axis, 0);
    EXPECT_EQ(calls[3].op, "StopAxis");
    EXPECT_EQ(calls[3].axis, 1);
    // Axis 0 stops after its 300 ms, and axis 1 stops about 200 ms later, 500 ms after its start.
    EXPECT_GE(calls[2].tickMs - calls[1].tickMs, 300);
    EXPECT_GE(calls[3].tickMs - calls[2].tickMs, 200);
}

TEST_F(TakeUp, FailuresAndCancellation)
{
    m.backlash[0] = 0.001;
    m.backlash[1] = 0.001;
    m.QueueResults("SetAxisRate", {kMrOk, kMrLinkAxis1});
    // The second SetAxisRate fails, and that failure is returned at once.
    EXPECT_EQ(m.TakeUpBacklash({}, Nullable<double>(-kSiderealRate), Nullable<double>(-kSiderealRate), nullptr), kMrLinkAxis1);
    EXPECT_TRUE(m.CallsOf("StopAxis").empty()) << "an axis already started is left running";

    PlainScriptedMount n;
    n.backlash[0] = 0.03490658503988659; // 2 degrees: 7479 ms
    ZK::CancelCallback cancelled;
    cancelled.isCancelled = [] { return false; };
    // wait returns true for any positive wait, so the take-up counts as cancelled during its 7479
    // ms wait.
    cancelled.wait = [](uint32_t ms) { return ms > 0; };
    EXPECT_EQ(n.TakeUpBacklash(cancelled, Nullable<double>(-kSiderealRate), {}, nullptr), kMrCancelled);
    EXPECT_EQ(n.CallsOf("SetAxisRate").size(), 1u);
    // A cancelled take-up returns without stopping the running axis.
    EXPECT_TRUE(n.CallsOf("StopAxis").empty());

    ZK::CancelCallback before;
    before.isCancelled = [] { return true; };
    // Cancellation seen before the take-up is also reported as kMrCancelled.
    EXPECT_EQ(n.TakeUpBacklash(before, Nullable<double>(kSiderealRate), {}, nullptr), kMrCancelled);
}

} // namespace
