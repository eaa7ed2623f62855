#include "CoreFixture.h"

#include "app/QuorStatus.h"
#include "engine/QuorManager.h"
#include "ui/Timer.h"

#include <cmath>
#include <ctime>
#include <limits>

// The finish notice: how a status message arms the core's finish timer, and what a tick of it
// reads from the fake tracker and posts to the footers. The tick is called directly and the
// core's clock is set by the test, so nothing waits.

namespace {

constexpr uint32_t kOff = 0;

// Milliseconds since 1970 of a local date and time.
int64_t LocalMs(int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 10;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) * 1000 + 250;
}

class FinishNoticeTest : public CoreFixture {
protected:
    // Stores a program's parameters (started startAgoMs before now) and a fresh status.
    void Store(int32_t mode, double period, int32_t count, int64_t startAgoMs, int32_t done)
    {
        AppCore& core = GetAppCore();
        TaskParams params{.mode = mode, .period = period, .basePeriod = period, .count = count};
        params.startTick = static_cast<int32_t>(static_cast<uint32_t>(nowMs_ - startAgoMs));
        core.SetParams(std::make_unique<TaskParams>(params));
        core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = mode, .done = done}));
    }

    // The interval of an enabled timer; kOff when it is off.
    static uint32_t Armed()
    {
        const ui::Timer* timer = GetAppCore().FinishTimer();
        return timer && timer->Enabled() ? timer->Interval() : kOff;
    }
};

TEST_F(FinishNoticeTest, AStatusMessageArmsForTheRemainingTimePlusTheGrace)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double period;
        int32_t count;
        int64_t startAgoMs;
        int32_t done;
        uint32_t interval;
    } const cases[] = {
        {"100 cycles of 10 s started now: the 1 s minimum grace", 10, 100, 0, 0, 1001000},
        {"4 hours: a grace of 14.4 s", 14.4, 1000, 0, 0, 14414400},
        {"10 hours: the 20 s maximum grace", 36, 1000, 0, 0, 36020000},
        {"250 s of 1000 s gone", 10, 100, 250000, 25, 751000},
        {"started further back than its total time: the grace alone", 10, 100, 2000000, 99, 1000},
        {"unlimited: never armed", 10, 0, 0, 5, kOff},
        {"all frames done", 10, 100, 0, 100, kOff},
        {"period 0: no estimate, no timer", 0, 100, 0, 0, kOff},
        {"period not a number: no estimate, no timer", kNaN, 100, 0, 0, kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetAppCore().ResetForTests();
        GetAppCore().SetClock([this] { return nowMs_; });
        footers_.clear();
        Store(kShootingRegularTimeLapse, c.period, c.count, c.startAgoMs, c.done);
        EXPECT_EQ(Armed(), c.interval);
        // Arming, or turning off, clears the footer notice.
        EXPECT_EQ(footers_, (std::vector<std::string>{""}));
    }
}

TEST_F(FinishNoticeTest, AProgramThatSpansTheClockWrapIsMeasuredFromItsStart)
{
    // Started 4 s before the low 32 bits of the clock wrapped to 0.
    nowMs_ = int64_t{3} << 32;
    Store(kShootingRegularTimeLapse, 10, 100, 4000, 0);
    EXPECT_EQ(Armed(), 997000u);
}

// A program of 45 days (1080 cycles of an hour, the 20 s maximum grace) read back after
// spans up to the 32-bit tick's 49.7 days: its progress and its finish timer's delay.
TEST_F(FinishNoticeTest, EverySpanUpTo49DaysIsMeasuredFromTheStart)
{
    constexpr int64_t kDayMs = 86400000;
    constexpr double kTotal = 3600.0 * 1080; // s
    constexpr int64_t kWrap = int64_t{1} << 32;
    struct Case {
        const char* what;
        int64_t nowMs;
        int64_t startAgoMs; // negative: the start lies ahead
        double elapsed;     // s
        bool finished;
        uint32_t interval;
    } const cases[] = {
        {"just started, the start 500 ms ahead", 400 * kWrap + 7 * kDayMs, -500, 0, false, 3888020000u},
        {"a lead at the edge of the 5 s window", 400 * kWrap + 7 * kDayMs, -5000, 0, false, 3888020000u},
        {"1 day", 400 * kWrap + 45 * kDayMs, kDayMs, 86400, false, 3801620000u},
        {"30 days", 400 * kWrap + 45 * kDayMs, 30 * kDayMs, 2592000, false, 1296020000u},
        {"40 days", 400 * kWrap + 45 * kDayMs, 40 * kDayMs, 3456000, false, 432020000u},
        {"10 days across the wrap", 400 * kWrap + 3 * kDayMs, 10 * kDayMs, 864000, false, 3024020000u},
        {"40 days across the wrap", 400 * kWrap + 3 * kDayMs, 40 * kDayMs, 3456000, false, 432020000u},
        {"a start further ahead than the window is a span of nearly 49.7 days", 400 * kWrap + 7 * kDayMs, -5001,
         kTotal, true, 20000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetAppCore().ResetForTests();
        nowMs_ = c.nowMs;
        GetAppCore().SetClock([this] { return nowMs_; });
        Store(kShootingRegularTimeLapse, 3600, 1080, c.startAgoMs, 0);

        ProgressEstimate e;
        ASSERT_TRUE(EstimateProgress(e, false));
        EXPECT_DOUBLE_EQ(e.elapsed, c.elapsed);
        EXPECT_DOUBLE_EQ(e.fraction, c.elapsed / kTotal);
        EXPECT_EQ(e.finished, c.finished);
        EXPECT_EQ(Armed(), c.interval);
    }
}

TEST_F(FinishNoticeTest, WhileArmedAStatusMessageOfAnActiveProgramChangesNothing)
{
    Store(kShootingRegularTimeLapse, 10, 100, 0, 0);
    ASSERT_EQ(Armed(), 1001000u);
    PostFooterMsg("notice");
    nowMs_ += 600000;
    Store(kShootingAstrophotography, 20, 100, 0, 10);
    EXPECT_EQ(Armed(), 1001000u);
    EXPECT_EQ(GetFooterMsg(), "notice");

    // A status without an active finite program turns it off and clears the notice.
    GetAppCore().SetStatus(std::make_unique<TaskStatus>());
    EXPECT_EQ(Armed(), kOff);
    EXPECT_EQ(GetFooterMsg(), "");
}

TEST_F(FinishNoticeTest, ActiveProgramWithoutParametersIsNotArmed)
{
    GetAppCore().SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 1, .done = 3}));
    EXPECT_EQ(Armed(), kOff);
}

TEST_F(FinishNoticeTest, AStartedProgramArmsForItsWholeTime)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    TaskParams record{.mode = kShootingRegularTimeLapse, .period = 10, .basePeriod = 10, .count = 20};
    record.exposure = 1;
    ConfirmRunTask(record);
    // Its start lies 500 ms ahead: nothing has elapsed yet.
    EXPECT_EQ(Armed(), 201000u);
}

TEST_F(FinishNoticeTest, TickFindsTheProgramFinishedAndNamesTheTime)
{
    struct Case {
        int hour, minute, second;
        const char* footer;
    } const cases[] = {
        {21, 5, 7, "Astrophotography finished (9:05:07 PM)"},
        {0, 30, 5, "Astrophotography finished (12:30:05 AM)"},
        {12, 0, 0, "Astrophotography finished (12:00:00 PM)"},
    };
    ASSERT_NO_FATAL_FAILURE(Connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footer);
        nowMs_ = LocalMs(c.hour, c.minute, c.second);
        Store(kShootingAstrophotography, 30, 50, 1500000, 40);
        RunOnTracker(kShootingAstrophotography, 50, 30000, 50);
        events_.clear();
        footers_.clear();

        GetAppCore().OnFinishTimer();

        // The status read's own message leaves the footer to the tick.
        EXPECT_EQ(events_, (std::vector<std::string>{"status"}));
        EXPECT_EQ(footers_, (std::vector<std::string>{c.footer}));
        EXPECT_EQ(Armed(), kOff);
    }
}

TEST_F(FinishNoticeTest, TickFindsTheProgramRunningAndReArmsFromTheTrackersCount)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    Store(kShootingAstrophotography, 30, 50, 1500000, 40);
    // 40 of 50 frames of 30 s: 300 s left by the tracker's count, whatever the clock says.
    RunOnTracker(kShootingAstrophotography, 50, 30000, 40);
    footers_.clear();

    GetAppCore().OnFinishTimer();

    EXPECT_EQ(footers_, (std::vector<std::string>{""}));
    EXPECT_EQ(Armed(), 301500u);
}

TEST_F(FinishNoticeTest, TickFindsNoProgram)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    Store(kShootingAstrophotography, 30, 50, 1500000, 40);
    footers_.clear();

    GetAppCore().OnFinishTimer();

    EXPECT_EQ(footers_, (std::vector<std::string>{""}));
    EXPECT_EQ(Armed(), kOff);
}

TEST_F(FinishNoticeTest, AnUnreachableTrackerIsRetriedEvery5000MsUntilARead)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    Store(kShootingAstrophotography, 30, 50, 1500000, 40);
    RunOnTracker(kShootingAstrophotography, 50, 30000, 50);
    link_.Tracker().AddFault(fake::Fault::Refuse("n1"));
    events_.clear();
    footers_.clear();

    // The failed read drops the connection.
    GetAppCore().OnFinishTimer();
    EXPECT_EQ(events_, (std::vector<std::string>{"connection"}));
    EXPECT_EQ(footers_, (std::vector<std::string>{"Astrophotography estimated to be finished"}));
    EXPECT_TRUE(AppDisconnectWritten());
    EXPECT_EQ(Armed(), 5000u);
    EXPECT_TRUE(silentConnects_.empty());

    // Not connected: a silent connect starts, without a continuation; its connect comes later.
    footers_.clear();
    GetAppCore().OnFinishTimer();
    ASSERT_EQ(silentConnects_.size(), 1u);
    EXPECT_EQ(silentConnects_[0].continuation, nullptr);
    EXPECT_EQ(footers_, (std::vector<std::string>{"Astrophotography estimated to be finished"}));
    EXPECT_EQ(Armed(), 5000u);

    // The silent connect has connected by the next tick.
    link_.Tracker().ClearFaults();
    ASSERT_NO_FATAL_FAILURE(Connect());
    nowMs_ = LocalMs(21, 5, 7);
    GetAppCore().OnFinishTimer();
    EXPECT_EQ(silentConnects_.size(), 1u);
    EXPECT_EQ(GetFooterMsg(), "Astrophotography finished (9:05:07 PM)");
    EXPECT_EQ(Armed(), kOff);
}

} // namespace
