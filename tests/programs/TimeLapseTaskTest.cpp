// The time-lapse records without widgets: fields, the two checks of the Regular- and
// Long-Exposure record, the values a tracker cannot hold, and the way back to the controls.

#include "programs/TimeLapseTask.h"

#include "astro/SkyHelpers.h"
#include "foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A tracker that holds a motor period of at most 2^31 ticks of 0.14166 per rad/s and an
// angle of at most 2^31 counts at countsPerDegree.
FitsTracker Tracker(double countsPerDegree)
{
    // t.rate is in degrees per second, so 60 deg/h is stored as 60/3600. It is turned into rad/s,
    // and 0.14166 divided by that must stay below 2^31 − 1. A rate of zero passes. The per-frame
    // angle times countsPerDegree must stay below 2^31 − 1 as well.
    return [countsPerDegree](const TaskParams& t) {
        const double radians = t.rate / 180.0 * 3.141592653589793;
        const bool rateFits = radians == 0.0 || 0.14166 / radians < 2147483647.0;
        return rateFits && t.cycleAngle * countsPerDegree < 2147483647.0;
    };
}
// This gives an axis of 8000 counts per degree.
const FitsTracker kFits = Tracker(8000);

// The texts are compared whole, so any change of wording must be made here too.
const std::string kFramePeriodError = "Frame period must be at least 0.5 seconds longer than exposure";
const std::string kSpeedError = "Speed too fast for frame period and exposure";
const std::string kSlowError = "Speed too slow for the tracker";
const std::string kLargeError = "Values too large for the tracker";
const std::string kUndetermined = "Not enough values fixed to determine the program";

// Only these fields are set; every other input keeps its default.
TimeLapseInputs Long(double exposure, double interval, double speedDph)
{
    TimeLapseInputs in;
    in.regular = false;
    in.determined = true;
    in.exposure = exposure;
    in.interval = interval;
    in.speedDph = speedDph;
    return in;
}

TimeLapseInputs Regular(double interval, double speedDph)
{
    // A Regular record has no exposure and differs from Long only in its flag.
    TimeLapseInputs in = Long(0.0, interval, speedDph);
    in.regular = true;
    return in;
}

} // namespace

TEST(TimeLapseTaskTest, LongRecordCarriesThePageValues)
{
    TimeLapseInputs in = Long(30, 40, 60);
    in.wifiOffOnStart = true;
    in.clockwise = false;
    in.countLimited = true;
    in.pictures = 150.9f;
    in.swingTicked = true;
    in.swings = 3;
    in.swingRange = 45;
    // The cases below trace the record. 150.9 pictures give a count of 150. The rate is 60/3600
    // deg/s. The angle per frame is period × rate = 40 × 60/3600 ≈ 0.667°. Ticked swings give
    // swing = 1.
    const TimeLapseTask t = BuildTimeLapseTask(in, {});
    const TaskParams& r = t.record;
    EXPECT_EQ(r.mode, kShootingLongTimeLapse);
    EXPECT_EQ(r.wifiOffOnStart, 1);
    EXPECT_EQ(r.clockwise, 0);
    EXPECT_EQ(r.period, 40.0);
    EXPECT_EQ(r.basePeriod, 40.0);
    EXPECT_EQ(r.count, 150);
    EXPECT_EQ(r.exposure, 30.0);
    EXPECT_EQ(r.rate, 60.0 / 3600.0);
    EXPECT_EQ(r.cycleAngle, 40.0 * (60.0 / 3600.0));
    EXPECT_EQ(r.swing, 1);
    EXPECT_EQ(r.swingRange, 45.0);
    EXPECT_EQ(r.dither, 0);
    EXPECT_EQ(r.startTick, 0);
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.refusal, "");
}

TEST(TimeLapseTaskTest, ChecksAndMarks)
{
    struct Case {
        const char* name;
        TimeLapseInputs in;
        std::string error;
        bool exposureMark;
        bool speedMark;
    };
    TimeLapseInputs swingOnce = Regular(4, 90);
    swingOnce.swingTicked = true;
    swingOnce.swings = 1;
    // The margin is period minus exposure: 119.4f − 119 is under 0.5, so the exposure is marked.
    // In the speed cases the angle turned per frame is spread over the gap between exposures. At
    // 40 s it is 0.667° over 10 s, or 0.0667 deg/s. At 31 s it is 31/60 ≈ 0.5167° over 1 s, or
    // 0.5167 deg/s. Regular records skip this check, even at 720 deg/h.
    const Case cases[] = {
        {"regular at the shortest frame period passes", Regular(1.0, 90), "", false, false},
        {"regular has no speed check", Regular(1.0, 720), "", false, false},
        {"long, margin exactly 0.5 passes", Long(119, 119.5, 0), "", false, false},
        {"long, margin below 0.5", Long(119, 119.4f, 90), kFramePeriodError, true, false},
        {"long, 0.0667 deg/s between exposures passes", Long(30, 40, 60), "", false, false},
        {"long, 0.5167 deg/s between exposures", Long(30, 31, 60), kSpeedError, false, true},
        {"swing count 1 sends no swing", swingOnce, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeLapseTask t = BuildTimeLapseTask(c.in, {});
        EXPECT_EQ(t.error, c.error);
        EXPECT_EQ(t.refusal, c.error);
        EXPECT_EQ(t.exposureMark, c.exposureMark);
        EXPECT_EQ(t.speedMark, c.speedMark);
    }
    // A swing count of 1 writes neither a swing nor a range.
    EXPECT_EQ(BuildTimeLapseTask(swingOnce, {}).record.swing, 0);
    EXPECT_EQ(BuildTimeLapseTask(swingOnce, {}).record.swingRange, 0.0);
}

TEST(TimeLapseTaskTest, TheFramePeriodTextWritesTheNumberInTheUsersNotation)
{
    SetDecimalSeparator(",");
    const TimeLapseTask t = BuildTimeLapseTask(Long(119, 119.4f, 90), {});
    // The separator is set back before the assertion, so a failing expectation cannot leave the
    // comma in place for later tests.
    SetDecimalSeparator("");
    EXPECT_EQ(t.error, "Frame period must be at least 0,5 seconds longer than exposure");
}

TEST(TimeLapseTaskTest, AnUndeterminedRecordShowsNothingButIsRefused)
{
    TimeLapseInputs valid = Regular(4, 90);
    valid.determined = false;
    // An undetermined record shows no error text. Its refusal is the undetermined text, or the
    // check's own text when a check fails, and no mark is set.
    TimeLapseTask t = BuildTimeLapseTask(valid, {});
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.refusal, kUndetermined);

    TimeLapseInputs invalid = Long(119, 119.4f, 90);
    invalid.determined = false;
    t = BuildTimeLapseTask(invalid, {});
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(t.refusal, kFramePeriodError);
    EXPECT_FALSE(t.exposureMark);
}

TEST(TimeLapseTaskTest, ValuesTheTrackerCannotHoldAreRefusedOnceItsUnitsAreKnown)
{
    // 0.00001 deg/h: a motor period of about 2.9e9 timer ticks.
    const TimeLapseInputs slow = Regular(4, 0.00001);
    // An empty FitsTracker skips the unit check. The speed works out to 0.00001/3600 deg/s ≈
    // 4.85e-11 rad/s. Then 0.14166 / 4.85e-11 ≈ 2.9e9, which is over 2^31 − 1.
    EXPECT_EQ(BuildTimeLapseTask(slow, {}).refusal, "");
    TimeLapseTask t = BuildTimeLapseTask(slow, kFits);
    EXPECT_EQ(t.error, kSlowError);
    EXPECT_EQ(t.refusal, kSlowError);
    EXPECT_TRUE(t.speedMark);

    // No speed at all stands still, which the tracker holds.
    EXPECT_EQ(BuildTimeLapseTask(Regular(4, 0), kFits).refusal, "");

    // 200000 degrees per frame on an axis of 36000 counts per degree.
    t = BuildTimeLapseTask(Regular(999999, 720), Tracker(36000));
    // Here 999999 s × 0.2 deg/s ≈ 200000°. At 36000 counts per degree that is 7.2e9 counts, over
    // the limit, while at 8000 it is 1.6e9, under it. This refusal marks no speed.
    EXPECT_EQ(t.refusal, kLargeError);
    EXPECT_FALSE(t.speedMark);
    EXPECT_EQ(BuildTimeLapseTask(Regular(999999, 720), kFits).refusal, "");
}

TEST(TimeLapseTaskTest, ShowingARunningRecord)
{
    TaskParams r;
    r.count = 150;
    r.period = 4;
    r.rate = 0.025;
    r.cycleAngle = 0.1;
    r.clockwise = 1;
    r.exposure = 0.5;
    // The shown values are traced from the record. The shooting time is 150 × 4 s = 600 s = 1/6 h.
    // The video is 150 / 30 = 5 s, and 0.025 × 3600 = 90 deg/h. The range is 149 gaps × 0.1° =
    // 14.9°.
    TimeLapseShown s = ShowTimeLapseTask(r, 30);
    EXPECT_DOUBLE_EQ(s.shootTimeHr, 1.0 / 6.0);
    EXPECT_EQ(s.videoTime, 5);
    EXPECT_EQ(s.pictures, 150);
    EXPECT_EQ(s.interval, 4);
    EXPECT_DOUBLE_EQ(s.swingRange, 14.9);
    EXPECT_EQ(s.swings, 1);
    EXPECT_DOUBLE_EQ(s.speedDph, 90);
    EXPECT_TRUE(s.clockwise);
    EXPECT_EQ(s.exposure, 0.5);

    r.swing = 1;
    r.swingRange = 30;
    r.cycleAngle = 0.5; // 74.5 degrees in all: two whole swings of 30
    s = ShowTimeLapseTask(r, 25);
    EXPECT_EQ(s.swingRange, 30);
    EXPECT_EQ(s.swings, 2);
    EXPECT_EQ(s.videoTime, 6);

    // With a count of 0 the range becomes (0 − 1) × 0.5 = −0.5, and the video time is 0.
    r.count = 0; // unlimited: the boxes clamp what they get
    r.swing = 0;
    s = ShowTimeLapseTask(r, 30);
    EXPECT_EQ(s.videoTime, 0);
    EXPECT_EQ(s.swingRange, -0.5);
}

TEST(TimeLapseTaskTest, AstroTimeLapseRecord)
{
    AstroTimeLapseInputs in;
    in.rate = kSiderealRate;
    in.exposure = 120;
    in.countLimited = true;
    in.pictures = 28;
    in.clockwise = false;
    in.wifiOffOnStart = true;
    const TaskParams r = BuildAstroTimeLapseTask(in);
    EXPECT_EQ(r.mode, kShootingAstroTimeLapse);
    EXPECT_NEAR(r.period, 126.346, 0.001);
    EXPECT_EQ(r.basePeriod, r.period);
    EXPECT_EQ(r.count, 28);
    // The angle per frame is period × rate ≈ 126.346 × 0.004178 ≈ 0.528°.
    EXPECT_NEAR(r.cycleAngle, 0.528, 0.001);
    EXPECT_DOUBLE_EQ(r.rate, 0.004178074616516597);
    EXPECT_EQ(r.exposure, 120);
    EXPECT_EQ(r.clockwise, 0);
    EXPECT_EQ(r.wifiOffOnStart, 1);
    EXPECT_EQ(r.swing, 0);
    EXPECT_EQ(r.dither, 0);
    EXPECT_EQ(DeviceUnitsError(r, kFits), "");

    in.countLimited = false;
    EXPECT_EQ(BuildAstroTimeLapseTask(in).count, 0);

    TaskParams running = r;
    running.count = 310;
    // At 30 fps, 310 frames give 10 s of video, and at 25 fps they give 12 s. The shooting time is
    // the period × 310 in hours.
    EXPECT_EQ(ShowAstroTimeLapseTask(running, 30).videoTime, 10);
    EXPECT_EQ(ShowAstroTimeLapseTask(running, 25).videoTime, 12);
    EXPECT_DOUBLE_EQ(ShowAstroTimeLapseTask(running, 30).shootTimeHr, r.period * 310 / 3600);
}
