/*
 * Converts sky positions along a chain of frames: right ascension/declination, hour
 * angle/declination, geometric and apparent azimuth/altitude, hour angle/declination taken back
 * from the apparent horizon, and a correction-table frame at the top. StepUp and StepDown each
 * move a coordinate one link and read the observer site afresh on every call. ComputeFrames walks
 * them from the input frame toward the target and records each frame it passes, using one ticks
 * value for the sidereal-time step. The precession helpers apply a linear annual rate from epoch
 * 2000, timed by the installed clock.
 */
#include "AstroFrames.h"

#include "AstroTime.h"
#include "CLocation.h"
#include "VornCore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kTicksOf2000 = 9466848000000000;
constexpr double kSecondsPerJulianYear = 31557600.0;
// 1/3600, which turns arcseconds into degrees.
constexpr double kPerHour = 0.0002777777777777778;
constexpr double kRadPerDeg = 0.017453292519943295;

// Rounding can push a sine a hair past ±1 (at the zenith); asin would then give NaN.
double SafeAsin(double x)
{
    return std::asin(std::clamp(x, -1.0, 1.0));
}

double YearsSince2000()
{
    // Integer division keeps whole seconds only, so the fraction is dropped before the conversion
    // to years.
    const int64_t seconds = (GetSystemTicks() - kTicksOf2000) / kTicksPerSecond;
    return static_cast<double>(seconds) / kSecondsPerJulianYear;
}

// Rates of the linear precession formula, per year, before conversion to radians.
double RaRateSeconds(double ra, double dec, double pmRa)
{
    // Annual change of right ascension in seconds of time; the tan(dec) term grows without bound
    // toward the poles.
    return 3.075 + 1.336 * std::sin(ra) * std::tan(dec) + pmRa;
}

double DecRateArcseconds(double ra, double pmDec)
{
    return 20.04 * std::cos(ra) + pmDec;
}

// Factor of the site's air pressure and temperature on the refraction.
double RefractionFactor()
{
    const CLocation* site = GetLocation();
    // Pressure falls by 1.33 for every 12 of site altitude below 1013; for example, altitude 1200
    // gives 1013 − 133 = 880.
    const double pressure = 1013 + (site->altitude / -12) * 1.33;
    // The factor is 1 at pressure 1013 and temperature 10; lower pressure or warmer air gives less
    // refraction.
    return (pressure / 1013) * (283 / (273 + site->temperature));
}

double ArcminutesToRadians(double arcmin)
{
    return arcmin / 60 / 180 * kPi;
}

double RadiansToDegrees(double rad)
{
    return rad * 180 / kPi;
}

double TanDegrees(double deg)
{
    return std::tan(deg * kPi / 180);
}

U_ASTRO_COORD GeometricToApparent(U_ASTRO_COORD c)
{
    const double h = RadiansToDegrees(c.b);
    // Refraction in arcminutes from the geometric altitude in degrees. At h = 0, tan(10.3/5.11 ≈
    // 2.02°) ≈ 0.035, so r ≈ 29 arcminutes, which is added to raise the position.
    const double r = 1.02 / TanDegrees(h + 10.3 / (h + 5.11)) * RefractionFactor();
    return {c.a, c.b + ArcminutesToRadians(r)};
}

U_ASTRO_COORD ApparentToGeometric(U_ASTRO_COORD c)
{
    const double h = RadiansToDegrees(c.b);
    // Works from the apparent altitude and subtracts. At h = 0, 1/tan(7.31/4.4 ≈ 1.66°) ≈ 34.5
    // arcminutes, so a round trip through both formulas need not return exactly to the start.
    const double r = 1 / TanDegrees(h + 7.31 / (h + 4.4)) * RefractionFactor();
    return {c.a, c.b - ArcminutesToRadians(r)};
}

double SiteLatitude()
{
    return GetLocation()->latitude;
}

// One step of the chain into frame `to` from the neighbouring frame below it.
U_ASTRO_COORD StepUp(ASTRO_FRAME to, U_ASTRO_COORD c, int64_t ticks, bool skipVorn)
{
    switch (to) {
    case AF_HADEC: {
        const double theta = LocalSiderealTimeAt(ticks, GetLocation()->longitude);
        // Hour angle = local sidereal time − right ascension, folded into [−π, π).
        return {NormalizeAngleSigned(NormalizeAngle(theta - c.a)), c.b};
    }
    case AF_AZALT:
        return EquatorialToHorizontal(c.a, c.b, SiteLatitude());
    case AF_AZALT_APPARENT:
        return GeometricToApparent(c);
    case AF_HADEC_APPARENT:
        return HorizontalToEquatorial(c.a, c.b, SiteLatitude());
    default:
        // Any other frame code is taken as the correction-table step; with skipVorn the coordinate
        // passes through unchanged.
        return skipVorn ? c : GetVornTable()->Apply(c);
    }
}

// One step of the chain into frame `to` from the neighbouring frame above it.
U_ASTRO_COORD StepDown(ASTRO_FRAME to, U_ASTRO_COORD c, int64_t ticks, bool skipVorn)
{
    switch (to) {
    case AF_RADEC: {
        const double theta = LocalSiderealTimeAt(ticks, GetLocation()->longitude);
        // Inverse of the hour-angle step: RA = LST − HA, kept in [0, 2π).
        return {NormalizeAngle(theta - c.a), c.b};
    }
    case AF_HADEC:
        return HorizontalToEquatorial(c.a, c.b, SiteLatitude());
    case AF_AZALT:
        // Apparent horizon back to geometric, with refraction removed.
        return ApparentToGeometric(c);
    case AF_AZALT_APPARENT:
        return EquatorialToHorizontal(c.a, c.b, SiteLatitude());
    default:
        return skipVorn ? c : GetVornTable()->Unapply(c);
    }
}

} // namespace

U_ASTRO_COORD PrecessStar(double ra2000, double dec2000, double pmRa, double pmDec)
{
    // Seconds of time × 15 give arcseconds, × 1/3600 give degrees and × π/180 give radians; for
    // example, 3.075 s/yr becomes ≈ 2.24e-4 rad/yr.
    const double raRate = RaRateSeconds(ra2000, dec2000, pmRa) * 15 * kPerHour * kRadPerDeg;
    const double decRate = DecRateArcseconds(ra2000, pmDec) * kPerHour * kRadPerDeg;
    const double years = YearsSince2000();
    return {ra2000 + raRate * years, dec2000 + decRate * years};
}

U_ASTRO_COORD UnprecessStar(double ra, double dec, double pmRa, double pmDec)
{
    // The rates are taken at the of-date position, and both terms are subtracted (the −15 and the
    // minus on dec), so the linear step runs backwards.
    const double raRate = RaRateSeconds(ra, dec, pmRa) * -15 * kPerHour * kRadPerDeg;
    const double decRate = DecRateArcseconds(ra, pmDec) * kPerHour * kRadPerDeg;
    const double years = YearsSince2000();
    return {ra + raRate * years, dec - decRate * years};
}

U_ASTRO_COORD EquatorialToHorizontal(double hourAngle, double declination, double latitude)
{
    const double azimuth = NormalizeAngleSigned(
        kPi + std::atan2(std::sin(hourAngle),
                         std::cos(hourAngle) * std::sin(latitude) - std::tan(declination) * std::cos(latitude)));
    const double altitude = SafeAsin(std::sin(latitude) * std::sin(declination)
                                     + std::cos(latitude) * std::cos(declination) * std::cos(hourAngle));
    return {azimuth, altitude};
}

U_ASTRO_COORD HorizontalToEquatorial(double azimuth, double altitude, double latitude)
{
    const double fromSouth = NormalizeAngle(azimuth + kPi);
    const double declination = SafeAsin(std::sin(latitude) * std::sin(altitude)
                                        - std::cos(latitude) * std::cos(altitude) * std::cos(fromSouth));
    const double hourAngle = NormalizeAngleSigned(
        std::atan2(std::sin(fromSouth),
                   std::cos(fromSouth) * std::sin(latitude) + std::tan(altitude) * std::cos(latitude)));
    return {hourAngle, declination};
}

U_ASTRO_COORD EquatorialToHorizontalHere(U_ASTRO_COORD coord)
{
    return EquatorialToHorizontal(coord.a, coord.b, SiteLatitude());
}

U_ASTRO_COORD HorizontalToEquatorialHere(U_ASTRO_COORD coord)
{
    return HorizontalToEquatorial(coord.a, coord.b, SiteLatitude());
}

U_ASTRO_COORD HaDecToRaDecNow(U_ASTRO_COORD coord)
{
    return {NormalizeAngle(LocalSiderealTime() - coord.a), coord.b};
}

double AltitudeFromHADec(U_ASTRO_COORD coord)
{
    const double phi = SiteLatitude();
    return SafeAsin(std::sin(phi) * std::sin(coord.b) + std::cos(phi) * std::cos(coord.b) * std::cos(coord.a));
}

AstroFrameSet ComputeFrames(U_ASTRO_POS in, ASTRO_FRAME target, int64_t ticks, bool skipVorn)
{
    AstroFrameSet set;
    const ASTRO_FRAME last = kAstroFrameCount - 1;
    // Upward walk when the target lies above the input frame. Equal frames take the downward
    // branch, which sets only the input frame.
    if (in.frame < target) {
        // Frames below in.frame stay null. Each frame above is built from the one just below it,
        // which is already filled; a target past last stops at last.
        for (ASTRO_FRAME i = 0; i <= std::min(target, last); ++i) {
            if (i == in.frame)
                set[i] = U_ASTRO_POS{in.coord, i};
            else if (i > in.frame && i > 0)
                set[i] = U_ASTRO_POS{StepUp(i, set[i - 1].Value().coord, ticks, skipVorn), i};
        }
    } else {
        // Downward walk from the top. Frames above in.frame stay null, and an in.frame beyond last
        // fills nothing.
        for (ASTRO_FRAME i = last; i >= std::max(target, 0); --i) {
            if (i == in.frame)
                set[i] = U_ASTRO_POS{in.coord, i};
            else if (i < in.frame && in.frame <= last)
                set[i] = U_ASTRO_POS{StepDown(i, set[i + 1].Value().coord, ticks, skipVorn), i};
        }
    }
    return set;
}

AstroFrameSet ComputeFramesNow(U_ASTRO_POS in, ASTRO_FRAME target, bool skipVorn)
{
    return ComputeFrames(in, target, GetSystemTicks(), skipVorn);
}

AstroFrameSet ComputeFramesNowFrom(ASTRO_FRAME from, U_ASTRO_COORD coord, ASTRO_FRAME target, bool skipVorn)
{
    return ComputeFramesNow(U_ASTRO_POS{coord, from}, target, skipVorn);
}

Nullable<U_ASTRO_POS>& FrameEntry(AstroFrameSet& set, ASTRO_FRAME frame)
{
    // The unsigned cast turns negative codes into large values, so one comparison rejects both
    // out-of-range ends.
    if (static_cast<uint32_t>(frame) >= static_cast<uint32_t>(kAstroFrameCount))
        throw Exception("");
    return set[frame];
}

const Nullable<U_ASTRO_POS>& FrameEntry(const AstroFrameSet& set, ASTRO_FRAME frame)
{
    if (static_cast<uint32_t>(frame) >= static_cast<uint32_t>(kAstroFrameCount))
        throw Exception("");
    return set[frame];
}

U_ASTRO_POS ConvertCoordNow(U_ASTRO_POS in, ASTRO_FRAME target, bool skipVorn)
{
    // The sidereal-time step uses this single clock reading.
    const AstroFrameSet set = ComputeFrames(in, target, GetSystemTicks(), skipVorn);
    return FrameEntry(set, target).Value();
}

U_ASTRO_POS ConvertCoord(ASTRO_FRAME from, U_ASTRO_COORD coord, ASTRO_FRAME target, bool skipVorn)
{
    return ConvertCoordNow(U_ASTRO_POS{coord, from}, target, skipVorn);
}
