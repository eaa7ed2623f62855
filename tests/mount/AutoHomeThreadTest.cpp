#include "ScriptedController.h"

#include "mount/CTask_AutoHome.h"

#include "foundation/MainThread.h"
#include "foundation/TimeUtil.h"
#include "MountTestWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kSearchRate = 800 * kSiderealRate;

// A home sensor on a scripted axis: high above the edge angle, low below it. After an arm,
// a read of a standing axis gives the level (0xFFFFFF high, 0 low); a read while the axis
// runs across the edge captures it (the second read after the start), and the axis is then
// found a degree past the edge.
class ScriptedHomeSensor {
public:
    ScriptedHomeSensor(ScriptedController& m, AXISID axis, double edge) : m_(m), axis_(axis), edge_(edge) {}

    ZK::HomeCaptureCommands Commands()
    {
        return {[this](AXISID a) { return Arm(a); },
                [this](AXISID a, double* angle, int32_t* raw) { return Read(a, angle, raw); }};
    }

    // Levels that the next standing reads report instead of the real one.
    void ForceLevels(std::vector<bool> levels)
    {
        std::lock_guard lock(mutex_);
        forced_.insert(forced_.end(), levels.begin(), levels.end());
    }
    // Results of the next reads made while the axis runs.
    void FailRunningReads(std::vector<MountResult> results)
    {
        std::lock_guard lock(mutex_);
        runningResults_.insert(runningResults_.end(), results.begin(), results.end());
    }
    void NeverCapture() { neverCapture_ = true; }

    int Arms() const { return arms_; }
    std::vector<int64_t> CaptureTicks() const
    {
        std::lock_guard lock(mutex_);
        return captureTicks_;
    }

private:
    MountResult Arm(AXISID a)
    {
        EXPECT_EQ(a, axis_);
        ++arms_;
        std::lock_guard lock(mutex_);
        runningReads_ = 0;
        return kMrOk;
    }

    MountResult Read(AXISID a, double* angle, int32_t* raw)
    {
        EXPECT_EQ(a, axis_);
        const Nullable<double> rate = m_.currentRate[axis_].Load();
        double position = 0;
        m_.GetAxisPosition(axis_, &position);
        std::lock_guard lock(mutex_);
        if (!rate.HasValue() || rate.Value() == 0) {
            bool high = position > edge_;
            if (!forced_.empty()) {
                high = forced_.front();
                forced_.pop_front();
            }
            *raw = high ? 0xFFFFFF : 0;
            return kMrOk;
        }
        if (!runningResults_.empty()) {
            const MountResult r = runningResults_.front();
            runningResults_.pop_front();
            if (r != kMrOk)
                return r;
        }
        const bool crossing = (rate.Value() > 0) == (position < edge_);
        if (neverCapture_ || !crossing || ++runningReads_ < 2) {
            *raw = position > edge_ ? 0xFFFFFF : 0;
            return kMrOk;
        }
        *raw = 0x123456;
        *angle = edge_;
        captureTicks_.push_back(GetTickMs());
        m_.SetReported(axis_, edge_ + (rate.Value() > 0 ? kDeg : -kDeg), kAxisRunning);
        return kMrOk;
    }

    ScriptedController& m_;
    const AXISID axis_;
    const double edge_;
    mutable std::mutex mutex_;
    std::deque<bool> forced_;
    std::deque<MountResult> runningResults_;
    int runningReads_ = 0;
    std::atomic<int> arms_{0};
    std::atomic<bool> neverCapture_{false};
    std::vector<int64_t> captureTicks_;
};

class AutoHome : public ::testing::Test {
protected:
    AutoHome() { m.approachOffset = 1.0 * kDeg; }

    void Start(AXISID axis, double homeOffset, ScriptedHomeSensor& sensor)
    {
        m.taskManager.Start(std::make_unique<ZK::CTask_AutoHome>(
            &m, sensor.Commands(), [this](long r) { ends.push_back(r); }, axis, homeOffset));
    }

    long Result()
    {
        EXPECT_TRUE(Eventually([&] {
            main.RunPending();
            return !ends.empty();
        }));
        return ends.empty() ? -1 : ends.back();
    }

    std::vector<double> Values(const std::string& op) const
    {
        std::vector<double> out;
        for (const McCall& c : m.CallsOf(op))
            out.push_back(c.value);
        return out;
    }

    ManualMainThread main;
    ScriptedEQMount m;
    std::vector<long> ends;
};

TEST_F(AutoHome, FromTheHighSideOnlyTheNegativeLegRuns)
{
    ScriptedHomeSensor sensor(m, 0, 0.1);
    m.SetReported(0, 0.3, kAxisStopped);
    Start(0, 0.0, sensor);
    EXPECT_EQ(Result(), kMrOk);

    // Probes at p, p + 5 and p - 5 degrees, then back to p (all high).
    const auto gotos = Values("GotoAxis");
    ASSERT_GE(gotos.size(), 4u);
    EXPECT_DOUBLE_EQ(gotos[0], 0.3 + 5 * kDeg);
    EXPECT_DOUBLE_EQ(gotos[1], 0.3 - 5 * kDeg);
    EXPECT_DOUBLE_EQ(gotos[2], 0.3);
    EXPECT_EQ(Values("SetAxisRate"), std::vector<double>{-kSearchRate});
    // The leg leaves the axis a degree below the edge: the home target lies above it.
    EXPECT_EQ(gotos.size(), 4u);
    EXPECT_DOUBLE_EQ(gotos[3], 0.1);
    EXPECT_EQ(Values("SetPosition"), std::vector<double>{-std::numbers::pi / 2});
    EXPECT_DOUBLE_EQ(m.axisAngle[0], -std::numbers::pi / 2);
    EXPECT_EQ(m.taskManager.GetRetryState().axis0Retrying.HasValue(), false);
    ASSERT_TRUE(Eventually([&] { return !m.taskManager.IsControlled(0); }));
    Nullable<int32_t> state;
    m.taskManager.VisitTask(0, [&state](ZK::CAxisMotionTask*, Nullable<int32_t> s) { state = s; });
    EXPECT_EQ(state, Nullable<int32_t>(kMotionStopped));
}

TEST_F(AutoHome, FromTheLowSideThePositiveLegCrossesFirstAndHomeIsApproachedFromBelow)
{
    ScriptedHomeSensor sensor(m, 1, 0.5);
    m.SetReported(1, 0.0, kAxisStopped);
    Start(1, -3 * kDeg, sensor);
    EXPECT_EQ(Result(), kMrOk);

    EXPECT_EQ(Values("SetAxisRate"), (std::vector<double>{kSearchRate, -kSearchRate}));
    // The positive leg runs 500 ms past its capture before it stops.
    const auto captures = sensor.CaptureTicks();
    ASSERT_EQ(captures.size(), 2u);
    const auto stops = m.CallsOf("StopAxis");
    ASSERT_EQ(stops.size(), 3u); // the search's own, then one per leg
    EXPECT_GE(stops[1].tickMs - captures[0], 500);
    // Home (edge - 3 degrees) lies below where the leg left the axis (edge - 1 degree).
    const auto gotos = Values("GotoAxis");
    ASSERT_GE(gotos.size(), 2u);
    EXPECT_DOUBLE_EQ(gotos[gotos.size() - 2], 0.5 - 3 * kDeg - 1 * kDeg);
    EXPECT_DOUBLE_EQ(gotos.back(), 0.5 - 3 * kDeg);
    EXPECT_EQ(Values("SetPosition"), std::vector<double>{std::numbers::pi / 2});
}

TEST_F(AutoHome, ProbeLevelTable)
{
    // Levels read at p, p + 5, p - 5; where the probe leaves the axis (from p) and which
    // leg runs first; two changes within ten degrees restart the search.
    struct Case {
        std::vector<bool> levels;
        double endOffsetDeg; // of the probe's last goto
        double firstRate;
    } cases[] = {
        {{false, false, false}, 0, kSearchRate}, {{false, true, false}, -5, kSearchRate},
        {{true, true, false}, 5, -kSearchRate},  {{false, false, true}, 5, kSearchRate},
        {{true, false, true}, -5, -kSearchRate}, {{true, true, true}, 0, -kSearchRate},
    };
    for (const Case& c : cases) {
        ScriptedEQMount mount;
        ScriptedHomeSensor sensor(mount, 0, 10.0);
        sensor.ForceLevels(c.levels);
        sensor.NeverCapture();
        mount.taskManager.Start(std::make_unique<ZK::CTask_AutoHome>(&mount, sensor.Commands(), nullptr, 0, 0.0));
        ASSERT_TRUE(mount.WaitForCalls("SetAxisRate", 1));
        const auto gotos = mount.CallsOf("GotoAxis");
        if (c.endOffsetDeg == -5)
            EXPECT_EQ(gotos.size(), 2u);
        else
            EXPECT_DOUBLE_EQ(gotos.back().value, c.endOffsetDeg * kDeg);
        EXPECT_EQ(mount.CallsOf("SetAxisRate")[0].value, c.firstRate);
        mount.taskManager.StopAxisTasks(0);
    }

    // low high low (and high low high) cannot be placed: the search starts again from the stop.
    ScriptedHomeSensor sensor(m, 0, 0.1);
    m.SetReported(0, 0.3, kAxisStopped);
    sensor.ForceLevels({true, false, false, false, true, true});
    Start(0, 0.0, sensor);
    EXPECT_EQ(Result(), kMrOk);
    EXPECT_EQ(m.CallsOf("StopAxis").size(), 3u + 1u);
    EXPECT_EQ(sensor.Arms(), 3 + 3 + 3 + 1);
}

TEST_F(AutoHome, SixCaptureReadFailuresInARowEndTheLegFiveDoNot)
{
    ScriptedHomeSensor sensor(m, 0, 0.1);
    m.SetReported(0, 0.3, kAxisStopped);
    sensor.FailRunningReads({4, 4, 4, 4, 4, kMrOk, 100, 100, 100, 100, 100, 100});
    Start(0, 0.0, sensor);
    EXPECT_EQ(Result(), kMrOk);
    // The first leg survives five failures, the sixth in a row ends it; the search restarts
    // from the stop and its second leg captures the edge.
    const auto rates = Values("SetAxisRate");
    EXPECT_EQ(rates, (std::vector<double>{-kSearchRate, -kSearchRate}));
    EXPECT_EQ(Values("StopAxis").size(), 3u);
}

TEST_F(AutoHome, CancelRestoresTheAxisOption)
{
    m.axisOption[0].isApplied = true;
    ScriptedHomeSensor sensor(m, 0, 0.1);
    sensor.NeverCapture();
    m.SetReported(0, 0.3, kAxisStopped);
    Start(0, 0.0, sensor);
    ASSERT_TRUE(m.WaitForCalls("SetAxisRate", 1));
    EXPECT_FALSE(m.axisOption[0].value);
    EXPECT_TRUE(Eventually([&] { return m.taskManager.GetRetryState().axis0Retrying.HasValue(); }));
    m.taskManager.StopAxisTasks(0);

    EXPECT_EQ(Values("ApplyAxisOption"), (std::vector<double>{0, 1}));
    EXPECT_TRUE(m.axisOption[0].value);
    EXPECT_TRUE(m.axisOption[0].isApplied);
    EXPECT_FALSE(m.taskManager.GetRetryState().axis0Retrying.HasValue());
    main.RunPending();
    EXPECT_TRUE(ends.empty()) << "a cancelled task delivers no late result";
}

TEST_F(AutoHome, AnOptionThatIsOffOrNotAppliedIsLeftAlone)
{
    for (bool applied : {false, true}) {
        ScriptedEQMount mount;
        mount.axisOption[1].Store(!applied);
        mount.axisOption[1].isApplied = applied;
        ScriptedHomeSensor sensor(mount, 1, -0.1);
        mount.taskManager.Start(std::make_unique<ZK::CTask_AutoHome>(&mount, sensor.Commands(), nullptr, 1, 0.0));
        ASSERT_TRUE(mount.WaitForCalls("SetPosition", 1));
        ASSERT_TRUE(Eventually([&] { return !mount.taskManager.IsControlled(1); }));
        EXPECT_TRUE(mount.CallsOf("ApplyAxisOption").empty());
        EXPECT_EQ(mount.axisOption[1].value, !applied);
    }
}

} // namespace
