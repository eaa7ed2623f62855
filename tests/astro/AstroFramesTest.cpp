/*
 * Tests the coordinate-frame layer: hour-angle/declination to azimuth/altitude conversion and its
 * inverse against ERFA, refraction against fixed values and ERFA's two-term model, precession at
 * set clock times, and ComputeFrames/ConvertCoord walking between frames. FixedClock and SiteScope
 * pin the time and the observer site, and each restores the old state when it leaves scope, so
 * every test sets the state it reads. Angles are in radians throughout; kArcmin and kDeg turn
 * inputs and tolerances into radians.
 */
#include "AstroTestSupport.h"
#include "astro/AstroFrames.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kArcmin = kPi / 180 / 60;

// Runs f and returns the message of any Exception it throws. Other exception types propagate. A
// call that throws nothing yields a sentinel text that no expected message equals, so a missing
// throw fails the comparison.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "<no exception>";
}

// Refraction in arcminutes that the chain applies from frame 2 to 3 at a geometric altitude.
double RefractionArcmin(double altitudeDeg)
{
    // Tick 0 is passed as the time. The azimuth 0.3 is fixed, and only the altitude component is
    // read back.
    const AstroFrameSet set = ComputeFrames({{0.3, altitudeDeg * kDeg}, AF_AZALT}, AF_AZALT_APPARENT, 0, true);
    // Positive when the apparent altitude lies above the geometric one, e.g. 28.98 at the horizon
    // for a sea-level site at 10 °C.
    return (set[AF_AZALT_APPARENT].Value().coord.b - altitudeDeg * kDeg) / kArcmin;
}

} // namespace

TEST(AstroFrames, EquatorialHorizontalExamples)
{
    const double phi = 45 * kDeg;
    // Hour angle 0 puts the object on the meridian. At latitude 45° the equator culminates at 90°
    // − 45° = 45°, due south, which this azimuth range returns as −π rather than +π.
    const U_ASTRO_COORD south = EquatorialToHorizontal(0, 0, phi);
    EXPECT_DOUBLE_EQ(south.a, -kPi);
    EXPECT_DOUBLE_EQ(south.b, 45 * kDeg);
    // A tiny positive hour angle moves the object just west of south. The azimuth stays just above
    // −π instead of jumping to near +π, so the range is [−π, π).
    const U_ASTRO_COORD west = EquatorialToHorizontal(1e-6, 0, phi);
    EXPECT_GT(west.a, -kPi);
    EXPECT_LT(west.a, -kPi + 1e-5);
    // Six hours east of the meridian the equator crosses the horizon due east, at azimuth +π/2 and
    // altitude 0.
    const U_ASTRO_COORD east = EquatorialToHorizontal(-kPi / 2, 0, phi);
    EXPECT_NEAR(east.a, kPi / 2, 1e-15);
    EXPECT_NEAR(east.b, 0.0, 1e-15);
}

// Against ERFA over a spread of sites and positions, and the round trip back.
TEST(AstroFrames, EquatorialHorizontalAgreeWithErfa)
{
    // Eight latitudes, hour angles every 23° from −175°, and declinations every 17° from −85° to
    // 85°.
    for (double latDeg : {-80.0, -33.9, -1.0, 0.0, 12.5, 45.0, 51.5, 78.0}) {
        const double phi = latDeg * kDeg;
        for (double haDeg = -175; haDeg < 180; haDeg += 23) {
            for (double decDeg = -85; decDeg < 90; decDeg += 17) {
                const double ha = haDeg * kDeg;
                const double dec = decDeg * kDeg;
                const U_ASTRO_COORD hor = EquatorialToHorizontal(ha, dec, phi);
                double az = 0, el = 0;
                eraHd2ae(ha, dec, phi, &az, &el);
                // Azimuths are compared through the wrapped difference, because ERFA reports
                // azimuth in [0, 2π) while this code returns [−π, π).
                EXPECT_NEAR(NormalizeAngleSigned(hor.a - az), 0.0, 1e-12) << latDeg << " " << haDeg << " " << decDeg;
                EXPECT_NEAR(hor.b, el, 1e-12);
                EXPECT_GE(hor.a, -kPi);
                EXPECT_LT(hor.a, kPi);

                // The inverse is checked twice: against ERFA's inverse of ERFA's own azimuth and
                // elevation, and against the starting hour angle and declination.
                const U_ASTRO_COORD eq = HorizontalToEquatorial(hor.a, hor.b, phi);
                double eraHa = 0, eraDec = 0;
                eraAe2hd(az, el, phi, &eraHa, &eraDec);
                EXPECT_NEAR(NormalizeAngleSigned(eq.a - eraHa), 0.0, 1e-12);
                EXPECT_NEAR(eq.b, eraDec, 1e-12);
                EXPECT_NEAR(NormalizeAngleSigned(eq.a - ha), 0.0, 1e-12);
                EXPECT_NEAR(eq.b, dec, 1e-12);
            }
        }
    }
}

// At the zenith rounding can push the sine past 1; the result must stay a number.
TEST(AstroFrames, ZenithGivesNoNaN)
{
    SiteScope site(0.0, 0.0);
    for (int i = 0; i < 1000; ++i) {
        // Latitudes run from −1.5 to just under +1.5 rad in 0.003 steps. A declination equal to
        // the latitude at hour angle 0 puts the object at the zenith.
        const double phi = -1.5 + 3.0 * i / 1000;
        // AltitudeFromHADec takes no latitude argument, so the site latitude is set on each pass
        // before it is called.
        GetLocation()->latitude = phi;
        const U_ASTRO_COORD hor = EquatorialToHorizontal(0, phi, phi);
        ASSERT_FALSE(std::isnan(hor.b)) << phi;
        EXPECT_NEAR(hor.b, kPi / 2, 1e-7);
        ASSERT_FALSE(std::isnan(AltitudeFromHADec({0, phi}))) << phi;
        const U_ASTRO_COORD eq = HorizontalToEquatorial(kPi, phi, phi);
        ASSERT_FALSE(std::isnan(eq.b)) << phi;
        // Altitude exactly π/2 at latitude 0 is the inverse's own zenith case.
        ASSERT_FALSE(std::isnan(HorizontalToEquatorial(0, kPi / 2, 0.0).b));
    }
}

TEST(AstroFrames, RefractionExamples)
{
    struct Case {
        double altitudeM, temperatureC, geometricDeg, arcmin, tolerance;
    };
    // Each case holds the site altitude in metres, the temperature in °C, the geometric altitude,
    // the expected refraction in arcminutes and a tolerance. The higher, colder site refracts less
    // at the horizon, 26.59' against 28.98'. Near the zenith the expected value is slightly
    // negative.
    const Case cases[] = {
        {0, 10, 0, 28.98, 0.005},
        {0, 10, 45, 1.013, 0.0005},
        {0, 10, 89.9, -0.00015, 0.000005},
        {1200, -5, 0, 26.59, 0.005},
    };
    for (const Case& c : cases) {
        // Latitude is 0.5 rad here, and each case's site values are restored at the end of its
        // iteration.
        SiteScope site(0.0, 0.5, c.altitudeM, c.temperatureC);
        EXPECT_NEAR(RefractionArcmin(c.geometricDeg), c.arcmin, c.tolerance) << c.geometricDeg;
    }
    // The two formulas are near inverses: a round trip moves the altitude by well under 0.1'.
    SiteScope site(0.0, 0.5);
    for (double deg = 0; deg <= 90; deg += 7.5) {
        // Steps of 7.5° from the horizon to the zenith.
        const U_ASTRO_POS apparent = ConvertCoord(AF_AZALT, {1.0, deg * kDeg}, AF_AZALT_APPARENT, true);
        const U_ASTRO_POS back = ConvertCoord(AF_AZALT_APPARENT, apparent.coord, AF_AZALT, true);
        EXPECT_NEAR(back.coord.b, deg * kDeg, 0.07 * kArcmin) << deg;
        // Refraction changes only the altitude, so the azimuth must survive both conversions bit
        // for bit.
        EXPECT_EQ(back.coord.a, 1.0);
    }
}

TEST(AstroFrames, RefractionCloseToErfaAboveFifteenDegrees)
{
    SiteScope site(0.0, 0.5);
    double a = 0, b = 0;
    // ERFA's refraction constants for 1013 hPa, 10 °C, relative humidity 0.5 and wavelength 0.55
    // µm, matching the sea-level 10 °C site. Refraction is then A·tan z + B·tan³ z for zenith
    // distance z.
    eraRefco(1013.0, 10.0, 0.5, 0.55, &a, &b);
    for (double deg = 15; deg <= 89; deg += 2) {
        // The walk starts from the apparent altitude, and ERFA's model is evaluated at that
        // apparent zenith distance.
        const U_ASTRO_POS geometric = ConvertCoord(AF_AZALT_APPARENT, {0.0, deg * kDeg}, AF_AZALT, true);
        const double z = kPi / 2 - deg * kDeg;
        const double erfa = a * std::tan(z) + b * std::pow(std::tan(z), 3);
        EXPECT_NEAR(deg * kDeg - geometric.coord.b, erfa, 0.15 * kArcmin) << deg;
    }
}

TEST(AstroFrames, PrecessionExamples)
{
    {
        FixedClock clock(kTicks2000);
        // At kTicks2000 itself the position comes back unchanged, exactly, even with nonzero third
        // and fourth arguments.
        const U_ASTRO_COORD same = PrecessStar(1.2, 0.7, 0.01, 0.2);
        EXPECT_EQ(same.a, 1.2);
        EXPECT_EQ(same.b, 0.7);
    }
    FixedClock clock(kTicks2000 + 3155760000LL * kTicksPerSecond);
    const U_ASTRO_COORD moved = PrecessStar(0, 0, 0, 0);
    EXPECT_NEAR(moved.a, 307.5 * 15 / 3600 * kDeg, 1e-15);
    EXPECT_NEAR(moved.b, 2004.0 / 3600 * kDeg, 1e-15);

    // Half a second short of a whole second still counts as the previous whole second.
    clock.Set(kTicks2000 + 3155760000LL * kTicksPerSecond + 5000000);
    // The comparison is exact, so any sub-second part must be dropped before the precession is
    // computed.
    EXPECT_EQ(PrecessStar(0, 0, 0, 0).a, moved.a);

    // The inverse step, with its rates taken at the position of date, comes back close.
    clock.Set(kTicks2000 + 10LL * 31557600 * kTicksPerSecond);
    const U_ASTRO_COORD ofDate = PrecessStar(2.0, 0.4, 0.001, -0.01);
    const U_ASTRO_COORD back = UnprecessStar(ofDate.a, ofDate.b, 0.001, -0.01);
    EXPECT_NEAR(back.a, 2.0, 1e-5);
    EXPECT_NEAR(back.b, 0.4, 1e-5);
}

TEST(AstroFrames, WalkFillsTheFramesItPasses)
{
    SiteScope site(0.3, 0.8, 250, 5);
    const int64_t ticks = kTicks2000 + 700000000LL * kTicksPerSecond;

    // Source and target frame are the same: only that frame's entry is set, and its value passes
    // through unchanged.
    const AstroFrameSet single = ComputeFrames({{1.0, 0.5}, AF_AZALT}, AF_AZALT, ticks, false);
    for (int i = 0; i < kAstroFrameCount; ++i)
        EXPECT_EQ(single[i].HasValue(), i == AF_AZALT) << i;
    EXPECT_EQ(single[AF_AZALT].Value().coord.a, 1.0);

    // Walking from AF_RADEC to AF_HADEC_CORRECTED sets every entry, and each entry records its own
    // index as its frame.
    const AstroFrameSet up = ComputeFrames({{4.0, 0.6}, AF_RADEC}, AF_HADEC_CORRECTED, ticks, true);
    for (int i = 0; i < kAstroFrameCount; ++i) {
        ASSERT_TRUE(up[i].HasValue()) << i;
        EXPECT_EQ(up[i].Value().frame, i);
    }
    const double lst = LocalSiderealTimeAt(ticks, 0.3);
    // Hour angle = LST − RA, wrapped first into [0, 2π) and then into [−π, π). The check is exact,
    // so the walk must wrap in the same two steps.
    EXPECT_EQ(up[AF_HADEC].Value().coord.a, NormalizeAngleSigned(NormalizeAngle(lst - 4.0)));
    // With these arguments the corrected frame carries the apparent position over unchanged.
    EXPECT_EQ(up[AF_HADEC_CORRECTED].Value().coord.a, up[AF_HADEC_APPARENT].Value().coord.a);
    EXPECT_EQ(up[AF_HADEC_CORRECTED].Value().coord.b, up[AF_HADEC_APPARENT].Value().coord.b);
    // Refraction lifts the position: its apparent declination differs, its hour angle is close.
    EXPECT_GT(up[AF_AZALT_APPARENT].Value().coord.b, up[AF_AZALT].Value().coord.b);

    // Walking down from the corrected position to AF_HADEC fills the frames from the target up to
    // the source and leaves AF_RADEC unset.
    const AstroFrameSet down = ComputeFrames(up[AF_HADEC_CORRECTED].Value(), AF_HADEC, ticks, false);
    EXPECT_FALSE(down[AF_RADEC].HasValue());
    for (int i = AF_HADEC; i < kAstroFrameCount; ++i)
        ASSERT_TRUE(down[i].HasValue()) << i;
    // The descent comes back only to 1e-5 rad, while the single step from AF_HADEC to AF_RADEC
    // below recovers the right ascension to 1e-12.
    EXPECT_NEAR(down[AF_HADEC].Value().coord.a, up[AF_HADEC].Value().coord.a, 1e-5);
    EXPECT_NEAR(down[AF_HADEC].Value().coord.b, up[AF_HADEC].Value().coord.b, 1e-5);

    // Walking down the whole chain to frame 0 gives back the right ascension.
    const AstroFrameSet all = ComputeFrames(up[AF_HADEC].Value(), AF_RADEC, ticks, false);
    EXPECT_NEAR(all[AF_RADEC].Value().coord.a, 4.0, 1e-12);
}

TEST(AstroFrames, ConvertUsesNowAndRejectsBadFrames)
{
    FixedClock clock(kTicks2000 + 123456789LL * kTicksPerSecond);
    SiteScope site(-0.2, 0.6);
    // No ticks argument is given: ConvertCoord reads the FixedClock time and the SiteScope site,
    // so it must agree exactly with HourAngleNow.
    const U_ASTRO_POS ha = ConvertCoord(AF_RADEC, {2.5, 0.3}, AF_HADEC, false);
    EXPECT_EQ(ha.frame, AF_HADEC);
    EXPECT_EQ(ha.coord.a, HourAngleNow(2.5));
    // The inverse uses the same local sidereal time: RA = NormalizeAngle(LST − HA).
    EXPECT_EQ(HaDecToRaDecNow(ha.coord).a, NormalizeAngle(LocalSiderealTime() - ha.coord.a));
    EXPECT_EQ(ComputeFramesNowFrom(AF_RADEC, {2.5, 0.3}, AF_HADEC, false)[AF_HADEC].Value().coord.a, ha.coord.a);

    // Out-of-range target frames, 6 and −1, are expected to throw an Exception. Out-of-range
    // source frames are expected to fail when an unset Nullable is read.
    EXPECT_EQ(ErrorOf([] { ConvertCoord(AF_RADEC, {0, 0}, 6, false); }), "");
    EXPECT_EQ(ErrorOf([] { ConvertCoord(AF_HADEC, {0, 0}, -1, false); }), "");
    EXPECT_EQ(ErrorOf([] { ConvertCoord(-1, {0, 0}, AF_HADEC, false); }), "Read null Nullable");
    EXPECT_EQ(ErrorOf([] { ConvertCoord(6, {0, 0}, AF_HADEC, false); }), "Read null Nullable");
    AstroFrameSet set;
    // FrameEntry with a negative index is expected to throw the same way as a bad target frame.
    EXPECT_EQ(ErrorOf([&] { FrameEntry(set, -3); }), "");
}
