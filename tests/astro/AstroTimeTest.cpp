/*
 * Tests the time layer: angle normalisation, local sidereal time from a tick count and longitude,
 * the installable clock, and hour angle at the current time. Sidereal time is pinned to a
 * bit-exact value at kTicks2000, checked over one sidereal day, and compared with ERFA's GMST over
 * fifty years. The Julian date check shows ticks count 10^7 per second.
 */
#include "AstroTestSupport.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

TEST(AstroTime, NormalizeAngleRanges)
{
    struct Case {
        double in, normalized, signedValue;
    };
    // NormalizeAngle maps into [0, 2π) and NormalizeAngleSigned into [−π, π). π and −π both give
    // −π signed, and 7π wraps to π or −π.
    const Case cases[] = {
        {kTwoPi, 0.0, 0.0},
        {-kPi / 2, 3 * kPi / 2, -kPi / 2},
        {7 * kPi, kPi, -kPi},
        {kPi, kPi, -kPi},
        {-kPi, kPi, -kPi},
        {3 * kPi / 2, 3 * kPi / 2, -kPi / 2},
        {0.25, 0.25, 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NormalizeAngle(c.in), c.normalized, 1e-15) << c.in;
        EXPECT_NEAR(NormalizeAngleSigned(c.in), c.signedValue, 1e-15) << c.in;
    }
    // These checks are exact, so the wrap must land on 0 and −π with no rounding residue.
    EXPECT_EQ(NormalizeAngle(kTwoPi), 0.0);
    EXPECT_EQ(NormalizeAngleSigned(kPi), -kPi);
}

TEST(AstroTime, SiderealTimeAtEpochToTheLastBit)
{
    // Longitude 0, so this is Greenwich sidereal time at kTicks2000, compared to the last bit.
    EXPECT_EQ(LocalSiderealTimeAt(kTicks2000, 0.0), 1.7447671632433466);
    // 90 degrees West: six hours earlier, wrapped.
    EXPECT_NEAR(LocalSiderealTimeAt(kTicks2000, kPi / 2), 1.7447671632433466 - kPi / 2, 1e-15);
    // Five hours later, longitude π/2 West must equal Greenwich minus π/2 after wrapping into [0,
    // 2π).
    const double west = LocalSiderealTimeAt(kTicks2000 + 5 * 3600 * kTicksPerSecond, kPi / 2);
    const double greenwich = LocalSiderealTimeAt(kTicks2000 + 5 * 3600 * kTicksPerSecond, 0.0);
    EXPECT_NEAR(NormalizeAngle(greenwich - kPi / 2), west, 1e-12);
}

TEST(AstroTime, OneSiderealDayLaterIsTheSameSiderealTime)
{
    const int64_t t = kTicks2000 + 7654321LL * kTicksPerSecond;
    // 86164.0905 seconds, truncated to whole ticks, brings the sidereal time back to within 1e-6
    // rad.
    const int64_t day = static_cast<int64_t>(86164.0905 * kTicksPerSecond);
    EXPECT_NEAR(LocalSiderealTimeAt(t, 0.3), LocalSiderealTimeAt(t + day, 0.3), 1e-6);
    // Before 2000 the formula's hours go negative; the result must still be in range.
    const double early = LocalSiderealTimeAt(kTicks2000 - 40 * 86400 * kTicksPerSecond, 0.0);
    // Forty days before kTicks2000 the result must still lie in [0, 2π).
    EXPECT_GE(early, 0.0);
    EXPECT_LT(early, kTwoPi);
}

TEST(AstroTime, SiderealTimeAgreesWithErfaFrom2000To2050)
{
    double worst = 0;
    // Every 37th day over 50 × 366 days, at four times of day.
    for (int day = 0; day <= 50 * 366; day += 37) {
        for (int64_t secondOfDay : {0LL, 12345LL, 43200LL, 80001LL}) {
            const int64_t seconds = static_cast<int64_t>(day) * 86400 + secondOfDay;
            const int64_t ticks = kTicks2000 + seconds * kTicksPerSecond;
            // UT1 taken as UTC, as the formula does.
            const double gmst = eraGmst82(2451544.5 + day, secondOfDay / 86400.0);
            // The difference is wrapped because either value may sit just across 0 or 2π. The
            // worst case must stay under 2e-6 rad.
            const double diff = std::fabs(NormalizeAngleSigned(LocalSiderealTimeAt(ticks, 0.0) - gmst));
            worst = std::max(worst, diff);
        }
    }
    EXPECT_LT(worst, 2e-6);
}

TEST(AstroTime, NowReadsTheInstalledClock)
{
    {
        FixedClock clock(kTicks2000 + 15);
        EXPECT_EQ(GetSystemTicks(), kTicks2000 + 15);
        // Unix time is in whole seconds, so the 15 extra ticks are dropped.
        EXPECT_EQ(GetUnixSeconds(), 946684800);
        // 15 ticks count as 15e-7 seconds in the Julian date, and kTicks2000 maps to Julian date
        // 2451544.5.
        EXPECT_DOUBLE_EQ(JulianDateNow(), 2451544.5 + 15e-7 / 86400);
    }
    using namespace std::chrono;
    const int64_t wall = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Outside the scope the real clock is back in use: ticks / 10000 are milliseconds, within one
    // second of system_clock.
    EXPECT_NEAR(static_cast<double>(GetSystemTicks() / 10000), static_cast<double>(wall), 1000.0);
}

TEST(AstroTime, HourAngleNowIsSignedAroundTheMeridian)
{
    FixedClock clock(kTicks2000 + 123456789LL * kTicksPerSecond);
    SiteScope site(0.4, 0.8);
    const double lst = LocalSiderealTime();
    EXPECT_EQ(lst, LocalSiderealTimeAt(GetSystemTicks(), 0.4));
    // Hour angle = LST − RA, signed: a right ascension 1e-6 past the sidereal time gives a small
    // negative hour angle.
    EXPECT_EQ(HourAngleNow(lst), 0.0);
    const double slightlyEast = HourAngleNow(lst + 1e-6);
    EXPECT_LT(slightlyEast, 0.0);
    EXPECT_GT(slightlyEast, -2e-6);
    // RightAscensionNow inverts HourAngleNow.
    EXPECT_NEAR(RightAscensionNow(HourAngleNow(1.0)), 1.0, 1e-12);
}
