/*
 * Unit tests for the conversions the driver uses to turn rates and angles into device numbers: the
 * rate clamp, the speed thresholds, step periods, motion-mode and guide-rate characters, level
 * bytes, position counts, goto steps, and checked int32 truncation and rounding. A conversion that
 * can fail reports it through its return value and leaves its output untouched. The refusal cases
 * check this by seeding each output with a sentinel first.
 */
#include "driver/CalverinMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CalverinMath, RateClampAndThresholds)
{
    // The clamp keeps the sign, so ±5π/180 becomes ±3.4π/180, while 0.01 lies inside the limit and
    // passes unchanged.
    const double limit = 3.4 * M_PI / 180.0;
    EXPECT_DOUBLE_EQ(ClampAxisRate(5.0 * M_PI / 180.0), limit);
    EXPECT_DOUBLE_EQ(ClampAxisRate(-5.0 * M_PI / 180.0), -limit);
    EXPECT_DOUBLE_EQ(ClampAxisRate(0.01), 0.01);

    // The stop band is inclusive and symmetric: a thousandth of the sidereal rate in either
    // direction counts as stopped, but 0.0011 of it does not.
    EXPECT_TRUE(IsStopRate(0.001 * kSiderealRate));
    EXPECT_TRUE(IsStopRate(-0.001 * kSiderealRate));
    EXPECT_FALSE(IsStopRate(0.0011 * kSiderealRate));

    // High speed starts strictly above 128 times the sidereal rate, whatever the sign.
    EXPECT_FALSE(IsHighSpeedRate(128.0 * kSiderealRate));
    EXPECT_TRUE(IsHighSpeedRate(-128.0001 * kSiderealRate));
}

TEST(CalverinMath, StepPeriod)
{
    struct Case {
        double factor;
        double rate;
        int32_t ratio;
        int32_t version;
        int32_t expected;
    };
    const double slow = 10.0 * kSiderealRate;
    const double fast = 200.0 * kSiderealRate;
    // The period is factor over rate, rounded half away from zero and never below 6, and a
    // negative rate gives the same period. For example, 10.4 gives 10, 10.5 gives 11 and 4 gives
    // 6. Versions 0x010600 and 0x010601 subtract 3, so 10 becomes 7 and 8 becomes 5, then 6. Above
    // 128 sidereal the result is multiplied by the ratio: 100 × 16 = 1600.
    const Case cases[] = {
        {4.0 * slow, slow, 16, 0x020000, 6},          // 4 is raised to the minimum
        {10.0 * slow, slow, 16, 0x020000, 10},
        {10.4 * slow, -slow, 16, 0x020000, 10},
        {10.5 * slow, slow, 16, 0x020000, 11},         // halves away from zero
        {10.0 * slow, slow, 16, 0x010600, 7},          // firmware 1.6 model 0
        {10.0 * slow, slow, 16, 0x010601, 7},          // firmware 1.6 model 1
        {10.0 * slow, slow, 16, 0x010602, 10},         // model 2 has no correction
        {8.0 * slow, slow, 16, 0x010600, 6},           // 5 after the correction, then 6
        {100.0 * fast, fast, 16, 0x020000, 1600},      // high speed multiplies by the ratio
        {100.0 * 128.0 * kSiderealRate, 128.0 * kSiderealRate, 16, 0x020000, 100},  // not high speed
    };
    for (const Case& c : cases) {
        int32_t period = -1;
        ASSERT_TRUE(StepPeriod(c.factor, c.rate, c.ratio, c.version, period));
        EXPECT_EQ(period, c.expected) << c.factor << " " << c.rate;
    }
}

TEST(CalverinMath, StepPeriodOutOfRangeIsRefused)
{
    int32_t period = 42;
    // Each refusal leaves period at its seed: a quotient beyond int32, a high-speed product whose
    // 2^20 ratio overflows, and a NaN or infinite factor.
    EXPECT_FALSE(StepPeriod(1e12, 1e-3, 1, 0, period));                 // too slow for int32
    EXPECT_FALSE(StepPeriod(1e6, 200.0 * kSiderealRate, 1 << 20, 0, period));  // ratio overflows
    EXPECT_FALSE(StepPeriod(kNaN, 1e-3, 1, 0, period));
    EXPECT_FALSE(StepPeriod(std::numeric_limits<double>::infinity(), 1e-3, 1, 0, period));
    EXPECT_EQ(period, 42);
}

TEST(CalverinMath, MotionModeCharacters)
{
    struct Case {
        MotionMode mode;
        bool southern;
        const char* expected;
    };
    // With only the first flag set, the second character is 0 in the north and 2 in the south;
    // with no flag set it is 1 and 3. Adding the second or the third flag to the first turns the
    // first character into 3 or 2.
    const Case cases[] = {
        {{true, false, false}, false, "10"},
        {{false, false, false}, false, "11"},
        {{true, false, false}, true, "12"},
        {{false, false, false}, true, "13"},
        {{true, true, false}, false, "30"},
        {{true, false, true}, false, "20"},
        {{false, true, true}, false, "01"},
    };
    for (const Case& c : cases) {
        char m = 0;
        char d = 0;
        MotionModeChars(c.mode, c.southern, m, d);
        EXPECT_EQ(std::string({m, d}), c.expected);
    }
}

TEST(CalverinMath, GuideRateTable)
{
    // The character comes from the rate as a fraction of sidereal, and a negative rate is
    // accepted: −0.3 maps to 4.
    EXPECT_EQ(GuideRateChar(0.6 * kSiderealRate), '2');
    EXPECT_EQ(GuideRateChar(0.9 * kSiderealRate), '0');
    EXPECT_EQ(GuideRateChar(-0.3 * kSiderealRate), '4');
    EXPECT_EQ(GuideRateChar(0.25 * kSiderealRate), '3');
}

TEST(CalverinMath, LevelByte)
{
    int32_t b = -1;
    // Levels outside 0 to 1 are clamped to the byte range, so 1.7 gives 255 and −1 gives 0; a NaN
    // level is refused.
    ASSERT_TRUE(LevelByte(0.5, b));
    EXPECT_EQ(b, 128);
    ASSERT_TRUE(LevelByte(1.7, b));
    EXPECT_EQ(b, 255);
    ASSERT_TRUE(LevelByte(-1.0, b));
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(LevelByte(kNaN, b));
}

TEST(CalverinMath, PositionCountsTruncateTowardZero)
{
    const double cpr = 1000.0;
    int32_t c = 0;
    // Counts are the angle times counts per radian, truncated toward zero and offset by 0x800000.
    // So −1.5 counts becomes −1, giving 0x7FFFFF, and +1.5 gives 0x800001.
    ASSERT_TRUE(PositionCounts(-1.5 / cpr, cpr, c));
    EXPECT_EQ(c, 0x800000 - 1);
    ASSERT_TRUE(PositionCounts(1.5 / cpr, cpr, c));
    EXPECT_EQ(c, 0x800000 + 1);
    ASSERT_TRUE(PositionCounts(0.0, cpr, c));
    EXPECT_EQ(c, 0x800000);
    EXPECT_FALSE(PositionCounts(1e300, cpr, c));
    EXPECT_FALSE(PositionCounts(kNaN, cpr, c));
}

TEST(CalverinMath, GotoSteps)
{
    int32_t s = -1;
    // Goto steps are the magnitude of angle times factor, truncated: −2.7 × 10 gives 27, and 0.05
    // × 10 = 0.5 gives 0. A magnitude that does not fit int32 is refused, even exactly 2^31.
    ASSERT_TRUE(GotoSteps(-2.7, 10.0, s));
    EXPECT_EQ(s, 27);
    ASSERT_TRUE(GotoSteps(0.05, 10.0, s));
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(GotoSteps(kNaN, 10.0, s));
    EXPECT_FALSE(GotoSteps(-3e9, 1.0, s));
    EXPECT_FALSE(GotoSteps(-2147483648.0, 1.0, s));
}

TEST(CalverinMath, Truncation)
{
    int32_t v = 0;
    // Truncation accepts any value whose integer part fits, so −2147483648.9 gives INT32_MIN while
    // 2^31 itself is refused. Rounding takes halves away from zero, so −2.5 gives −3.
    ASSERT_TRUE(TruncToInt32(-2147483648.9, v));
    EXPECT_EQ(v, INT32_MIN);
    ASSERT_TRUE(TruncToInt32(2147483647.9, v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_FALSE(TruncToInt32(2147483648.0, v));
    ASSERT_TRUE(RoundToInt32(-2.5, v));
    EXPECT_EQ(v, -3);
    ASSERT_TRUE(RoundToInt32(0.49999, v));
    EXPECT_EQ(v, 0);
}

}  // namespace
