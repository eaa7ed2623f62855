/*
 * Checks how the equatorial and alt-azimuth scripted mounts differ: which pointing model each
 * builds, which axes may restart tracking, how StopTracking reports failures, how sky and
 * horizontal positions are read, and how altitude limits are checked and stored. Each test builds
 * fresh mounts, scripts controller results with QueueResults and reads the recorded calls back
 * with CallsOf.
 */
#include "ScriptedController.h"

#include "astro/AstroFrames.h"
#include "astro/CAlignerAz.h"
#include "astro/CAlignerEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

TEST(MountKinds, EachBuildsItsPointingModel)
{
    ScriptedAzMount az;
    EXPECT_NE(dynamic_cast<CAlignerAz*>(az.aligner.get()), nullptr);
    EXPECT_FALSE(az.isEquatorial);
    EXPECT_FALSE(az.IsAssistedTracking().HasValue());

    ScriptedEQMount eq;
    EXPECT_NE(dynamic_cast<CAlignerEQ*>(eq.aligner.get()), nullptr);
    EXPECT_TRUE(eq.isEquatorial);
    EXPECT_EQ(eq.sideMode, 0);
}

TEST(MountKinds, ShouldStartTrackingWithoutTasks)
{
    ScriptedEQMount eq;
    // On the equatorial mount, only axis 0 may restart tracking without a task; axis 1 may not.
    EXPECT_TRUE(eq.ShouldStartTracking(0));
    EXPECT_FALSE(eq.ShouldStartTracking(1));

    ScriptedAzMount az;
    // Nothing known yet: both axes may restart tracking.
    EXPECT_TRUE(az.ShouldStartTracking(0));
    EXPECT_TRUE(az.ShouldStartTracking(1));
    az.taskManager.MarkAxisStopped(1);
    // Marking axis 1 stopped does not change the answer for axis 0.
    EXPECT_TRUE(az.ShouldStartTracking(0));
}

TEST(MountKinds, StopTrackingReportsTheFirstFailure)
{
    struct Case {
        std::vector<MountResult> stops;
        MountResult result;
    } cases[] = {{{kMrFailed, kMrOk}, kMrFailed}, {{kMrOk, kMrLinkAxis1}, kMrLinkAxis1}, {{kMrOk, kMrOk}, kMrOk}};
    for (const Case& c : cases) {
        ScriptedAzMount az;
        az.retryStop = false;
        az.QueueResults("StopAxis", c.stops);
        EXPECT_EQ(az.StopTracking(), c.result);
        EXPECT_EQ(az.CallsOf("StopAxis").size(), 2u) << "the second axis is stopped anyway";
    }
    ScriptedEQMount eq;
    eq.retryStop = false;
    // The equatorial mount stops only axis 0, so one queued failure is enough.
    eq.QueueResults("StopAxis", {kMrLinkAxis0});
    EXPECT_EQ(eq.StopTracking(), kMrLinkAxis0);
    ASSERT_EQ(eq.CallsOf("StopAxis").size(), 1u);
    EXPECT_EQ(eq.CallsOf("StopAxis")[0].axis, 0);
}

TEST(MountKinds, EquatorialTrackingStateFollowsTheCombinedState)
{
    ScriptedEQMount eq;
    eq.SetTrackingMode(1);
    // With tracking mode 1, the state stays unknown both before and after both axes are marked
    // stopped.
    EXPECT_FALSE(eq.GetTrackingState().HasValue());
    eq.taskManager.MarkAxisStopped(0);
    eq.taskManager.MarkAxisStopped(1);
    EXPECT_FALSE(eq.GetTrackingState().HasValue());

    eq.sideMode = 2;
    // GotoEnded resets a side mode of 2 back to 0.
    eq.GotoEnded();
    EXPECT_EQ(eq.sideMode, 0);
}

TEST(MountQueries, SkyAndHorizontalPosition)
{
    LatitudeScope site(40 * kDeg);
    ScriptedEQMount eq;
    eq.SetReported(0, -0.4, kAxisStopped);
    eq.SetReported(1, 0.3, kAxisStopped);
    U_ASTRO_COORD sky{9, 9};
    EXPECT_EQ(eq.GetSkyPosition(&sky), kMrOk);
    // The default northern equatorial model maps the axes straight onto the sky.
    EXPECT_NEAR(sky.a, -0.4, 1e-12);
    EXPECT_NEAR(sky.b, 0.3, 1e-12);

    U_ASTRO_COORD horizontal{};
    EXPECT_EQ(eq.GetHorizontalPosition(&horizontal), kMrOk);
    const U_ASTRO_COORD expected = EquatorialToHorizontalHere({-0.4, 0.3});
    EXPECT_NEAR(horizontal.a, expected.a, 1e-12);
    EXPECT_NEAR(horizontal.b, expected.b, 1e-12);

    // The first read succeeds and the second fails, so the sentinel 9 stays in place: sky is
    // written only when both axes were read.
    eq.QueueResults("ReadPosition", {kMrOk, kMrLinkAxis1});
    sky = {9, 9};
    EXPECT_EQ(eq.GetSkyPosition(&sky), kMrLinkAxis1);
    EXPECT_EQ(sky.a, 9);
    eq.QueueResults("ReadPosition", {kMrLinkAxis0});
    horizontal = {9, 9};
    EXPECT_EQ(eq.GetHorizontalPosition(&horizontal), kMrLinkAxis0);
    EXPECT_EQ(horizontal.b, 9);
}

TEST(MountSettings, AltitudeLimits)
{
    ScriptedEQMount m;
    EXPECT_DOUBLE_EQ(m.pitchLimit.upper, 75 * kDeg);
    EXPECT_EQ(m.pitchLimit.lower, 0.0);

    // An upper limit of 100° is clamped to 90°, and -10° is stored as given.
    EXPECT_EQ(m.SetAltitudeLimits(-10 * kDeg, 100 * kDeg), kMrOk);
    EXPECT_DOUBLE_EQ(m.pitchLimit.upper, 90 * kDeg);
    EXPECT_DOUBLE_EQ(m.pitchLimit.lower, -10 * kDeg);

    // The call fails, yet 80° is kept as the upper limit; the lower limit of 50° is refused, so
    // -10° stays.
    EXPECT_EQ(m.SetAltitudeLimits(50 * kDeg, 80 * kDeg), kMrFailed);
    EXPECT_DOUBLE_EQ(m.pitchLimit.upper, 80 * kDeg) << "the upper limit is stored first";
    EXPECT_DOUBLE_EQ(m.pitchLimit.lower, -10 * kDeg);

    // An upper limit of 45° is not stored, while the next call stores 60° even though it fails on
    // the lower limit of -30°; NaN in either place is refused and leaves 60° and -10°.
    EXPECT_EQ(m.SetAltitudeLimits(0, 45 * kDeg), kMrFailed);
    EXPECT_DOUBLE_EQ(m.pitchLimit.upper, 80 * kDeg);
    EXPECT_EQ(m.SetAltitudeLimits(-30 * kDeg, 60 * kDeg), kMrFailed);
    EXPECT_EQ(m.SetAltitudeLimits(NAN, 60 * kDeg), kMrFailed);
    EXPECT_EQ(m.SetAltitudeLimits(0, NAN), kMrFailed);
    EXPECT_DOUBLE_EQ(m.pitchLimit.upper, 60 * kDeg);
    EXPECT_DOUBLE_EQ(m.pitchLimit.lower, -10 * kDeg);
}

} // namespace
