/*
 * Checks the sky helpers with tables and known values. It covers classifying a rate into a
 * tracking kind and multiplier, angular distances at zero, opposite and right-angle separations,
 * rounding of halves, and the Polaris clock angle against local sidereal time under a fixed clock
 * and site.
 */
#include "AstroTestSupport.h"
#include "astro/SkyHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

TEST(SkyHelpers, ClassifyTrackingRateTable)
{
    struct Case {
        double rate;
        std::optional<TrackingRate> expected;
    };
    // Close pairs pin the tolerance: sidereal times 1.0009 matches but 1.0011 does not. Both zeros
    // match, yet 1e-12 does not, and negative rates and 200 times sidereal are rejected.
    const Case cases[] = {
        {0.0, TrackingRate{0, 0}},
        {-0.0, TrackingRate{0, 0}},
        {1e-12, std::nullopt},
        {kSiderealRate * 1.0009, TrackingRate{0, 1}},
        {kSiderealRate * 1.0011, std::nullopt},
        {kSiderealRate * 0.125, TrackingRate{0, 0.125}},
        {kSolarRate, TrackingRate{2, 1}},
        {0.00043633231299858234 * 1.0005, TrackingRate{2, 6}},
        {0.0032724923474893677, TrackingRate{2, 45}},
        {kLunarRate, TrackingRate{1, 1}},
        {0.003500215605706275, TrackingRate{0, 48}},
        {96 * kSiderealRate, TrackingRate{0, 96}},
        {-kSiderealRate, std::nullopt},
        {200 * kSiderealRate, std::nullopt},
    };
    for (const Case& c : cases) {
        // The sentinel output must come back unchanged whenever no rate matches.
        TrackingRate result{7, 3.5};
        const bool found = ClassifyTrackingRate(c.rate, result);
        EXPECT_EQ(found, c.expected.has_value()) << c.rate;
        const TrackingRate want = c.expected.value_or(TrackingRate{7, 3.5});
        EXPECT_EQ(result.kind, want.kind) << c.rate;
        EXPECT_EQ(result.multiplier, want.multiplier) << c.rate;
    }
}

TEST(SkyHelpers, AngularDistanceStaysANumber)
{
    EXPECT_EQ(AngularDistance({1.2, 0.3}, {1.2, 0.3}), 0.0);
    EXPECT_EQ(AngularDistance({0, kPi / 2}, {2.7, -kPi / 2}), kPi);
    EXPECT_NEAR(AngularDistance({0, 0}, {kPi / 2, 0}), kPi / 2, 1e-15);
    for (int i = 0; i < 1000; ++i) {
        const U_ASTRO_COORD c{0.001 * i, -1.5 + 0.003 * i};
        ASSERT_FALSE(std::isnan(AngularDistance(c, c))) << i;
        // Equal points and points across the sphere from each other, including near the poles,
        // must never give NaN.
        ASSERT_FALSE(std::isnan(AngularDistance(c, {c.a + kPi, -c.b}))) << i;
    }
}

TEST(SkyHelpers, RoundToIntHalvesAwayFromZero)
{
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {0.0, 0}, {0.49999, 0}, {-0.5, -1}, {1e9 + 0.5, 1000000001}, {-1.4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

TEST(SkyHelpers, PolarisClockFollowsSiderealTime)
{
    SiteScope site(0.1, 0.9);
    FixedClock clock(kTicks2000 + 800000000LL * kTicksPerSecond);
    const double lst = LocalSiderealTime();
    const double angle = PolarisClockAngle();
    // This is elapsed Julian years, with 31557600 seconds per year.
    const double years = 800000000.0 / 31557600.0;
    // The drift is given in seconds of time per year; multiplying by 15/3600 and kDeg turns it
    // into radians.
    const double rate = (3.075 + 1.336 * std::sin(0.6625124396466141) * 77.86969780421732) * 15 / 3600 * kDeg;
    EXPECT_NEAR(angle, 0.6625124396466141 + rate * years - lst + kPi, 1e-12);
    EXPECT_NEAR(PolarisHourAngleNow(), NormalizeAngleSigned(kPi - angle), 1e-12);

    // Sixty seconds later it has turned back by sixty seconds of sidereal rotation.
    clock.Set(kTicks2000 + 800000060LL * kTicksPerSecond);
    const double later = PolarisClockAngle();
    EXPECT_NEAR(NormalizeAngleSigned(later - angle), -60 * kSiderealRate, 1e-8);
}
