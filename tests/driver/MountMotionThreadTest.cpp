/*
 * Runs a tracker controller against a fake tracker over FakeLink. It checks that a background slew
 * task drives the fake's axis, gets past a refused start, and is stopped before the controller is
 * destroyed. The tests pump the manual main thread while they wait, so work the controller posts
 * there can run.
 */
#include "driver/CMC_Quor.h"

#include "DriverFixture.h"

#include "foundation/MainThread.h"
#include "foundation/TimeUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

// The sidereal rate in radians per second; the slews below run at 48 times this rate.
constexpr double kSidereal = 7.292115845221407e-05;

// Pumps the main thread until the condition holds or five seconds pass.
bool PumpUntil(ManualMainThread& main, const std::function<bool()>& condition)
{
    const int64_t end = GetTickMs() + 5000;
    while (GetTickMs() < end) {
        main.RunPending();
        if (condition())
            return true;
        SleepMs(5);
    }
    return false;
}

// True once the exact frame, carriage return included, appears among the requests the fake has
// logged.
bool Logged(FakeLink& link, const std::string& request)
{
    const std::vector<std::string> r = link.Requests();
    return std::find(r.begin(), r.end(), request) != r.end();
}

TEST(MountMotion, ManualSlewAndStopDriveTheTracker)
{
    ManualMainThread main;
    FakeLink link;
    auto quor = link.Connect<CMC_Quor>(2);
    ASSERT_TRUE(quor);
    // The first start is refused: the slew task reports a retry and tries again.
    link.Tracker().AddFault(fake::Fault::Refuse("J1", 1));

    std::atomic<bool> ended{false};
    std::atomic<long> result{-1};
    ASSERT_EQ(quor->StartAxisSlew(0, 48 * kSidereal, [&](long r) {
        result = r;
        ended = true;
    }), kMrOk);
    ASSERT_TRUE(PumpUntil(main, [&] { return ended.load(); }));
    // After the refused first start is retried, the callback reports 0, and the axis is left
    // running in the slewing state.
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(link.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Axis(0).State().running; }));
    uint8_t state = 0;
    ASSERT_EQ(quor->GetMotionState(&state), kMrOk);
    EXPECT_EQ(state & kMotionSlewing, kMotionSlewing);

    ASSERT_EQ(quor->StopAxisOrTrack(0), kMrOk);
    ASSERT_TRUE(PumpUntil(main, [&] { return Logged(link, ":K1\r"); }));
    ASSERT_TRUE(PumpUntil(main, [&] {
        return !link.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Axis(0).State().running; });
    }));
}

TEST(MountMotion, DestroyingTheControllerStopsItsTasksFirst)
{
    ManualMainThread main;
    FakeLink link;
    auto quor = link.Connect<CMC_Quor>(0);
    ASSERT_TRUE(quor);
    // A count of 0 refuses the start every time, so the slew task never finishes on its own.
    link.Tracker().AddFault(fake::Fault::Refuse("J1", 0));  // the slew retries for ever
    ASSERT_EQ(quor->StartAxisSlew(0, 48 * kSidereal, [](long) {}), kMrOk);
    ASSERT_TRUE(PumpUntil(main, [&] { return Logged(link, ":J1\r"); }));
    quor.reset();  // must join the task before the stream goes
    main.RunPending();
}

}  // namespace
