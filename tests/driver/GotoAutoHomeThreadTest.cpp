#include "driver/CCalverin_EQ.h"

#include "DriverFixture.h"

#include "astro/SkyHelpers.h"
#include "foundation/MainThread.h"
#include "foundation/TimeUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kCountsPerRev = 2880000; // the fake's default axes
constexpr double kTolerance = 0.0005817764173314432;

// Pumps the main thread until the condition holds or ten seconds pass.
bool PumpUntil(ManualMainThread& main, const std::function<bool()>& condition)
{
    const int64_t end = GetTickMs() + 10000;
    while (GetTickMs() < end) {
        main.RunPending();
        if (condition())
            return true;
        SleepMs(5);
    }
    return false;
}

// A fake tracker whose time runs 40 times faster than real time, an equatorial controller
// connected to it over UDP, and the axis positions (in counts) the fake had at the last status
// request of each axis before that axis's position was set.
class OnTheFake : public ::testing::Test {
protected:
    void Connect(const fake::FakeDeviceConfig& device = {})
    {
        fake::FakeTrackerOptions o;
        o.udpPort = 0;
        o.timeSpeed = 40;
        o.device = device;
        o.onRequest = [this](const fake::LoggedRequest& r) { Watch(r); };
        tracker = std::make_unique<fake::FakeTracker>(o);
        watched = tracker.get();
        StreamSettings s;
        s.timeoutMs = test_times::kReplyTimeoutMs;
        s.ip = "127.0.0.1";
        s.port = static_cast<uint16_t>(tracker->UdpPort());
        eq = std::make_unique<CCalverin_EQ>();
        eq->Open(s);
        eq->resends = 2;
        ASSERT_EQ(eq->Connect(), kMrOk);
    }

    void TearDown() override
    {
        eq.reset(); // stops the tasks before the fake goes
        watched = nullptr;
        tracker.reset();
    }

    // On the fake's I/O thread, after each request.
    void Watch(const fake::LoggedRequest& r)
    {
        fake::FakeTracker* const fake = watched.load();
        if (!fake || r.request.size() < 3 || (r.request[1] != 'f' && r.request[1] != 'E'))
            return;
        const int axis = r.request[2] == '1' ? 0 : 1;
        const double position =
            fake->WithDevice([axis](fake::FakeDevice& d) { return d.Axis(axis).State().position; });
        std::lock_guard lock(mutex);
        if (r.request[1] == 'f')
            lastStatusAt[axis] = position;
        else
            positionSetAt[axis] = lastStatusAt[axis];
    }

    ManualMainThread main;
    std::unique_ptr<fake::FakeTracker> tracker;
    std::atomic<fake::FakeTracker*> watched{nullptr}; // the tracker, as the watcher may read it
    std::unique_ptr<CCalverin_EQ> eq;
    std::mutex mutex;
    double lastStatusAt[2] = {0, 0};
    double positionSetAt[2] = {NAN, NAN};
};

TEST_F(OnTheFake, AxisGotoConvergesAndTheSkyGotoThenTracks)
{
    Connect();
    double start[2];
    ASSERT_EQ(eq->GetAxisPosition(0, &start[0]), kMrOk);
    ASSERT_EQ(eq->GetAxisPosition(1, &start[1]), kMrOk);

    std::vector<long> ends;
    GotoCallbacks cb;
    cb.onEnd = [&ends](long r) { ends.push_back(r); };
    const U_ASTRO_COORD goal{start[0] - 10 * kDeg, start[1] + 5 * kDeg};
    ASSERT_EQ(eq->GotoAxes(goal, cb), kMrOk);
    ASSERT_TRUE(PumpUntil(main, [&] { return !ends.empty(); }));
    EXPECT_EQ(ends[0], kMrOk);
    double at[2];
    ASSERT_EQ(eq->GetAxisPosition(0, &at[0]), kMrOk);
    ASSERT_EQ(eq->GetAxisPosition(1, &at[1]), kMrOk);
    EXPECT_NEAR(at[0], goal.a, kTolerance);
    EXPECT_NEAR(at[1], goal.b, kTolerance);
    // The negative move overshot and came back: two gotos of the first axis.
    const auto requests = tracker->RequestTexts();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), ":J1\r"), 2);

    // A sky goto arrives at the moving target and leaves the first axis tracking.
    const U_ASTRO_COORD sky{-15 * kDeg, 30 * kDeg};
    const int64_t t0 = GetTickMs();
    ASSERT_EQ(eq->Goto(sky, cb), kMrOk);
    ASSERT_TRUE(PumpUntil(main, [&] { return ends.size() == 2; }));
    EXPECT_EQ(ends[1], kMrOk);
    U_ASTRO_COORD where{};
    ASSERT_EQ(eq->GetSkyPosition(&where), kMrOk);
    const double advance = static_cast<double>(GetTickMs() - t0) / 1000.0 * kSiderealRate;
    EXPECT_LT(AngularDistance(where, {sky.a + advance, sky.b}), 2 * kTolerance);
    EXPECT_TRUE(PumpUntil(main, [&] {
        return tracker->WithDevice([](fake::FakeDevice& d) {
            const fake::AxisState& s = d.Axis(0).State();
            return s.running && !s.gotoMode;
        });
    }));
    EXPECT_TRUE(eq->GetTrackingState().HasValue());
}

TEST_F(OnTheFake, AutoHomeFindsTheEdgesTheFakeReportsOnBothAxes)
{
    // After the connect the first axis stands at motor count 0, the second at a quarter turn
    // (720000): the first starts below its edge, the second above it.
    fake::FakeDeviceConfig device;
    device.homeEdgeCounts = {20000.0, 700000.0};
    Connect(device);
    eq->axisOption[0].isApplied = true;

    std::mutex endsMutex;
    std::vector<long> ends;
    const double offset1 = 1 * kDeg;
    eq->AutoHome(offset1, [&](long r) {
        std::lock_guard lock(endsMutex);
        ends.push_back(r);
    });
    ASSERT_TRUE(PumpUntil(main, [&] {
        std::lock_guard lock(endsMutex);
        return ends.size() == 2;
    }));
    EXPECT_EQ(ends, (std::vector<long>{kMrOk, kMrOk}));

    {
        // Each axis stood at its edge (plus the offset on the second) when its position was set.
        std::lock_guard lock(mutex);
        EXPECT_NEAR(positionSetAt[0], 20000.0, 1.0);
        EXPECT_NEAR(positionSetAt[1], 700000.0 + offset1 * kCountsPerRev / (2 * M_PI), 1.0);
    }
    double home[2];
    ASSERT_EQ(eq->GetAxisPosition(0, &home[0]), kMrOk);
    ASSERT_EQ(eq->GetAxisPosition(1, &home[1]), kMrOk);
    EXPECT_NEAR(home[0], -M_PI / 2, 1e-5);
    EXPECT_NEAR(home[1], M_PI / 2, 1e-5);

    // The capture was armed and read on both axes, and the first axis's option was switched
    // off for the search and back on after it.
    const auto requests = tracker->RequestTexts();
    for (const char* r : {":W1080000\r", ":W2080000\r", ":q1000000\r", ":q2000000\r", ":W1050000\r"})
        EXPECT_NE(std::find(requests.begin(), requests.end(), r), requests.end()) << r;
    const auto lastOption = std::find_if(requests.rbegin(), requests.rend(),
                                         [](const std::string& r) { return r.rfind(":W1", 0) == 0; });
    ASSERT_NE(lastOption, requests.rend());
    EXPECT_EQ(*lastOption, ":W1040000\r");
    EXPECT_TRUE(eq->axisOption[0].value);
}

} // namespace
