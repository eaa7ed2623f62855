/*
 * Drives equatorial and alt-azimuth tracking against scripted mounts that record each controller
 * call with its axis, value and tick, and that can be told to fail calls once or always. Each test
 * starts tracking, waits until the task releases or still holds its axis, and then compares the
 * call sequence and the rates sent. The expected figures come from the site latitude, the tracking
 * mode and, for alt-azimuth, the aligner's model of the site. LatitudeScope sets the site latitude
 * for the scope of a test or fixture.
 */
#include "ScriptedController.h"

#include "mount/CTask_AZTracking.h"

#include "astro/CAligner.h"
#include "MountTestWaits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

namespace {

// Degrees to radians: the angles and latitudes below are given in radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// Equatorial tracking.

TEST(EQTracking, RateSignFollowsTheHemisphere)
{
    // A southern latitude flips the sign of the rate, while latitude 0 counts as northern. Modes 0
    // and 3 give the sidereal rate, 1 the lunar rate and 2 the solar rate. Mode 4 and the
    // out-of-range -1 send a zero rate.
    struct Case {
        double latitude;
        int32_t mode;
        double rate;
    } cases[] = {
        {-30 * kDeg, 0, -kSiderealRate}, {0.0, 0, kSiderealRate},  {45 * kDeg, 1, kLunarRate},
        {45 * kDeg, 2, kSolarRate},      {45 * kDeg, 3, kSiderealRate}, {45 * kDeg, 4, 0.0},
        {45 * kDeg, -1, 0.0},
    };
    for (const Case& c : cases) {
        LatitudeScope site(c.latitude);
        ScriptedEQMount m;
        m.SetTrackingMode(c.mode);
        EXPECT_EQ(m.SetTracking(true), kMrOk);
        // Waiting until axis 0 is released makes sure the single rate command has gone out before
        // the calls are read.
        ASSERT_TRUE(Eventually([&] { return !m.taskManager.IsControlled(0); }));
        const auto rates = m.CallsOf("SetAxisRate");
        ASSERT_EQ(rates.size(), 1u);
        EXPECT_EQ(rates[0].axis, 0);
        EXPECT_EQ(rates[0].value, c.rate) << c.latitude << " " << c.mode;
        EXPECT_EQ(Remembered(m, 0), Nullable<int32_t>(kMotionTracking));
    }
}

TEST(EQTracking, RetriesEvery500msUntilAccepted)
{
    ScriptedEQMount m;
    // Axis 1 is marked stopped, so the final motion state carries kMotionStopped beside
    // kMotionTracking.
    m.taskManager.MarkAxisStopped(1);
    std::atomic<int> retryFirings{0};
    m.taskManager.RetryStateChanged.Add([&](ZK::MotionTaskRetryState) { ++retryFirings; });
    // Two failures are queued and the third call gets the default success, which makes three rate
    // commands in all.
    m.QueueResults("SetAxisRate", {kMrLinkAxis0, kMrFailed});
    m.StartTracking();
    EXPECT_EQ(m.GetTrackingState(), Nullable<int32_t>(0)) << "shows tracking while it starts";
    ASSERT_TRUE(Eventually([&] { return !m.taskManager.IsControlled(0); }));
    const auto rates = m.CallsOf("SetAxisRate");
    ASSERT_EQ(rates.size(), 3u);
    // Retries are spaced by at least 500 ms, measured on the recorded ticks.
    EXPECT_GE(rates[1].tickMs - rates[0].tickMs, 500);
    EXPECT_GE(rates[2].tickMs - rates[1].tickMs, 500);
    // The end fires its events after the task has left its slot.
    EXPECT_TRUE(Eventually([&] { return retryFirings == 2; })) << "on at the first failure, cleared at the end";
    EXPECT_FALSE(m.taskManager.GetRetryState().axis0Retrying.HasValue());
    EXPECT_EQ(m.taskManager.GetMotionState(), Nullable<int32_t>(kMotionTracking | kMotionStopped));

    // Once the task has ended, the tracking state reports the mount's current mode, so it follows
    // SetTrackingMode.
    m.SetTrackingMode(2);
    EXPECT_EQ(m.GetTrackingState(), Nullable<int32_t>(2)) << "the mount's current mode";
    m.FailAlways("StopAxis", kMrLinkAxis1);
    m.StopAxis(1);
    EXPECT_FALSE(m.GetTrackingState().HasValue()) << "unknown while a stop with retry runs";
}

TEST(EQTracking, ReleasingAMoveRestartsTrackingOnlyOnTheFirstAxis)
{
    ScriptedEQMount m;
    m.trackingOn = true;
    // Releasing axis 1 only stops it; no rate is sent.
    EXPECT_EQ(m.StopAxisOrTrack(1), kMrOk);
    ASSERT_TRUE(m.WaitForCalls("StopAxis", 1));
    EXPECT_EQ(m.CallsOf("StopAxis")[0].axis, 1);
    EXPECT_TRUE(m.CallsOf("SetAxisRate").empty());

    // Releasing axis 0 while tracking is on sends the sidereal rate again.
    EXPECT_EQ(m.StopAxisOrTrack(0), kMrOk);
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 1));
    EXPECT_EQ(m.CallsOf("SetAxisRate")[0].value, kSiderealRate);
}

TEST(EQTracking, TakesUpBacklashBeforeReversing)
{
    // At -20 degrees the rate is negative, which reverses an axis with backlash. The mount sends
    // the take-up rate in that direction, then a stop, then the tracking rate.
    LatitudeScope site(-20 * kDeg);
    ScriptedEQMount m;
    m.backlash[0] = 0.0005;
    m.StartTracking();
    ASSERT_TRUE(Eventually([&] { return !m.taskManager.IsControlled(0); }));
    const auto calls = m.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].value, -m.takeUpRate);
    EXPECT_EQ(calls[1].op, "StopAxis");
    EXPECT_EQ(calls[2].value, -kSiderealRate);
}

// Alt-azimuth tracking, on the default model of a site at 45 degrees North. The axes point
// at azimuth 100 degrees and altitude 40 degrees.
class AzTracking : public ::testing::Test {
protected:
    // Both axes report running at the fixed position, axis 1 moving positively, so starting
    // tracking must stop them first.
    AzTracking()
    {
        m.SetReported(0, kAz, kAxisRunning);
        m.SetReported(1, kAlt, kAxisRunning | kAxisPositive);
    }

    // The nominal rates at the axes' position now (the anchor is only milliseconds old).
    U_ASTRO_COORD Nominal(double az, double alt, double skyRate = kSiderealRate)
    {
        U_ASTRO_COORD axes{az, alt}, sky;
        // Converts the axis position into sky coordinates, then asks the aligner for the axis
        // rates that follow the sky at skyRate.
        m.aligner->MountToSky(axes, sky, true);
        return m.aligner->AxisRatesForSkyRate(sky, skyRate);
    }

    // Waits for the first step's two rate commands.
    std::vector<McCall> FirstRates()
    {
        EXPECT_TRUE(m.WaitForCalls("SetAxisRate", 2));
        return m.CallsOf("SetAxisRate");
    }

    static constexpr double kAz = 100 * kDeg;
    static constexpr double kAlt = 40 * kDeg;
    LatitudeScope site{45 * kDeg};
    ScriptedAzMount m;
};

TEST_F(AzTracking, StopsTheAxesThenSendsNominalRatesWithinFivePercent)
{
    // StopAxis fails once on each axis and ReadStatus fails once on axis 0. Each failed call is
    // repeated, which gives the doubled entries in the expected list.
    m.QueueResults("StopAxis", {kMrLinkAxis0, kMrOk, kMrLinkAxis1});
    m.QueueResults("ReadStatus", {kMrLinkAxis0});
    m.SetTrackingMode(0);
    EXPECT_EQ(m.SetTracking(true), kMrOk);
    EXPECT_EQ(m.GetTrackingState(), Nullable<int32_t>(0));
    const auto rates = FirstRates();

    const auto calls = m.Calls();
    std::vector<std::string> ops;
    for (const McCall& c : calls)
        ops.push_back(c.op + std::to_string(c.axis));
    // After the stops and status reads come two position reads for the anchor and two for the
    // first step, then one rate per axis.
    const std::vector<std::string> expected = {"StopAxis0", "StopAxis0", "StopAxis1", "StopAxis1", "ReadStatus0",
                                               "ReadStatus1", "ReadStatus0", "ReadPosition0", "ReadPosition1",
                                               "ReadPosition0", "ReadPosition1", "SetAxisRate0", "SetAxisRate1"};
    EXPECT_EQ(ops, expected);

    const U_ASTRO_COORD nominal = Nominal(kAz, kAlt);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_NE(nominal.a, 0.0);
    // The step may add a correction of at most 5% of the nominal rate. The 1e-12 term leaves room
    // when a nominal rate is near zero.
    EXPECT_LE(std::fabs(rates[0].value - nominal.a), 0.05 * std::fabs(nominal.a) + 1e-12);
    EXPECT_LE(std::fabs(rates[1].value - nominal.b), 0.05 * std::fabs(nominal.b) + 1e-12);
    EXPECT_TRUE(m.taskManager.IsControlled(1)) << "tracking runs until stopped";
    EXPECT_EQ(m.taskManager.GetMotionState(), Nullable<int32_t>(kMotionTracking));

    // Cancelled in the pause after a good step: ends with 0, both axes keep tracking.
    m.SetTrackingMode(2);
    // The state holds the mode in force when tracking started, 0, not the newly set 2.
    EXPECT_EQ(m.GetTrackingState(), Nullable<int32_t>(0)) << "keeps the mode it started with";
    m.taskManager.StopAxesTasks();
    EXPECT_EQ(Remembered(m, 0), Nullable<int32_t>(kMotionTracking));
    EXPECT_EQ(Remembered(m, 1), Nullable<int32_t>(kMotionTracking));
    EXPECT_FALSE(m.GetTrackingState().HasValue());
}

TEST_F(AzTracking, ErrorCorrectionIsCappedAtFivePercentWithTheErrorsSign)
{
    // The anchor is taken at (az, alt); the step then reads axis 0 a tenth of a degree further.
    m.QueueAngles(0, {kAz, kAz + 0.1 * kDeg});
    m.StartTracking();
    const auto rates = FirstRates();
    // Nominal rates are those of the tracked point, still at the anchor. Desired is behind
    // the axis: the correction is negative and capped.
    const U_ASTRO_COORD nominal = Nominal(kAz, kAlt);
    // Axis 0 reads 0.1 degrees ahead of the anchor, so the correction slows it by the full 5%. The
    // expected rate is nominal.a - 0.05 * |nominal.a|, within 0.1% of the nominal.
    EXPECT_NEAR(rates[0].value, nominal.a - 0.05 * std::fabs(nominal.a), 1e-3 * std::fabs(nominal.a));
    EXPECT_LE(std::fabs(rates[1].value - nominal.b), 0.05 * std::fabs(nominal.b) + 1e-12);
}

TEST_F(AzTracking, FarFromTheTrackedPointItAnchorsAgain)
{
    // Five degrees off is too far to correct, so the step takes a new anchor at the position read
    // instead.
    m.QueueAngles(0, {kAz, kAz + 5 * kDeg});
    m.StartTracking();
    const auto rates = FirstRates();
    // Anchor (2 reads), step (2 reads: 5 degrees off), new anchor (2 reads), step (2 reads).
    EXPECT_EQ(m.CallsOf("ReadPosition").size(), 8u);
    // The new anchor is at kAz + 5 degrees, so the rates match that point's nominal rates within
    // 1%.
    const U_ASTRO_COORD nominal = Nominal(kAz + 5 * kDeg, kAlt);
    EXPECT_LE(std::fabs(rates[0].value - nominal.a), 0.01 * std::fabs(nominal.a)) << "error near zero";
    EXPECT_LE(std::fabs(rates[1].value - nominal.b), 0.01 * std::fabs(nominal.b));
}

TEST_F(AzTracking, NoSkyRateMeansNoMotion)
{
    // Mode 4 has no sky rate, so both axes get exactly 0.
    m.SetTrackingMode(4);
    m.StartTracking();
    const auto rates = FirstRates();
    EXPECT_EQ(rates[0].value, 0.0);
    EXPECT_EQ(rates[1].value, 0.0);
}

TEST_F(AzTracking, BacklashTakeUpThenNewAnchor)
{
    const U_ASTRO_COORD nominal = Nominal(kAz, kAlt);
    const AXISID reversed = 0;
    m.backlash[reversed] = 0.0005;
    // lastPositive is set opposite to the nominal direction of axis 0, so the first rate reverses
    // that axis and triggers the backlash take-up.
    m.lastPositive[reversed] = !(nominal.a > 0);
    m.StartTracking();
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 3));
    std::vector<std::string> ops;
    for (const McCall& c : m.Calls())
        if (c.op != "ReadStatus")
            ops.push_back(c.op + std::to_string(c.axis));
    // ReadStatus calls are left out. After the take-up SetAxisRate0 and its StopAxis0, two reads
    // set a new anchor before the rates for both axes are sent.
    const std::vector<std::string> expected = {"StopAxis0",     "StopAxis1",     "ReadPosition0", "ReadPosition1",
                                               "ReadPosition0", "ReadPosition1", "SetAxisRate0",  "StopAxis0",
                                               "ReadPosition0", "ReadPosition1", "SetAxisRate0",  "SetAxisRate1"};
    EXPECT_EQ(ops, expected);
}

TEST_F(AzTracking, FailedStepRetriesAndCancelEndsWith105)
{
    // Every rate command fails with a link error on axis 1, so the step keeps retrying and both
    // retry flags take a value.
    m.FailAlways("SetAxisRate", kMrLinkAxis1);
    m.StartTracking();
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 2));
    ASSERT_TRUE(Eventually([&] { return m.taskManager.GetRetryState().axis1Retrying.HasValue(); }));
    EXPECT_EQ(m.taskManager.GetRetryState().axis0Retrying, Nullable<bool>(true));
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 2));
    // Cancelled while retrying, the task remembers no motion state for either axis and clears the
    // retry flags.
    m.taskManager.StopAxesTasks();
    EXPECT_FALSE(Remembered(m, 0).HasValue());
    EXPECT_FALSE(Remembered(m, 1).HasValue());
    EXPECT_FALSE(m.taskManager.GetRetryState().axis0Retrying.HasValue());
}

TEST_F(AzTracking, ReleasingAMoveRestartsTrackingOnlyWhenTheOtherAxisAllows)
{
    m.trackingOn = true;
    // A slew on axis 1 keeps axis 0 from restarting tracking, so releasing axis 0 only stops it.
    m.StartAxisSlew(1, 10 * kSiderealRate, nullptr);
    ASSERT_TRUE(Eventually([&] { return Remembered(m, 1) == Nullable<int32_t>(kMotionSlewing); }));
    EXPECT_FALSE(m.ShouldStartTracking(0));
    m.StopAxisOrTrack(0);
    ASSERT_TRUE(m.WaitForCalls("StopAxis", 1));
    EXPECT_EQ(m.CallsOf("StopAxis")[0].axis, 0);
    EXPECT_EQ(Remembered(m, 1), Nullable<int32_t>(kMotionSlewing)) << "the slew goes on";

    // With axis 1 stopped, releasing axis 0 starts tracking, which takes control of axis 1 as
    // well.
    m.taskManager.MarkAxisStopped(1);
    EXPECT_TRUE(m.ShouldStartTracking(0));
    m.StopAxisOrTrack(0);
    ASSERT_TRUE(Eventually([&] { return m.GetTrackingState().HasValue(); }));
    EXPECT_TRUE(m.taskManager.IsControlled(1));
    EXPECT_EQ(m.IsAssistedTracking(), Nullable<bool>(false));

    // A slew on the first axis: no tracking state.
    m.StartAxisSlew(0, kSiderealRate, nullptr);
    EXPECT_FALSE(m.GetTrackingState().HasValue());
}

} // namespace
