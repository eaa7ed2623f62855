/*
 * Provides the pole star's position of date, the great-circle distance, tracking-rate
 * classification and rounding. PolarisRightAscensionNow advances the epoch-2000 right ascension
 * linearly with elapsed Julian years from the system clock, and both public pole-star functions
 * read it fresh on every call.
 */
#include "SkyHelpers.h"

#include "AstroTime.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kTicksOf2000 = 9466848000000000;
constexpr double kSecondsPerJulianYear = 31557600.0;

// The pole star at epoch 2000, without proper motion.
constexpr double kPolarisRa2000 = 0.6625124396466141;
constexpr double kPolarisTanDec = 77.86969780421732;

// Tried in order before the solar and lunar rates; the first match wins. A multiple of 0 has a
// tolerance of 0, so only a rate of exactly 0 matches it.
constexpr double kSiderealMultiples[] = {0, 0.125, 0.25, 0.5, 0.75, 1, 2, 4, 6, 8,
                                         12, 24, 45, 48, 51, 55, 60, 64, 72, 96};

struct KnownRate {
    double multiple;
    double target;
    double tolerance;
};

// The sidereal list is checked first, but the 1× solar rate still lands here: it is about 1.99e-7
// rad/s below sidereal, far outside sidereal's 7.29e-8 tolerance.
constexpr KnownRate kSolarRates[] = {
    {1, 7.27220521664304e-05, 7.272205216643039e-08},
    {6, 0.00043633231299858234, 4.3633231299858235e-07},
    {12, 0.0008726646259971647, 8.726646259971647e-07},
    {45, 0.0032724923474893677, 3.2724923474893677e-06},
};

constexpr KnownRate kLunar = {1, kLunarRate, 7.023457754504343e-08};

// The pole star's right ascension of date by the linear precession formula.
double PolarisRightAscensionNow()
{
    // The annual change is in seconds of time; ×15 gives arcseconds, ×1/3600 degrees, and ×π/180
    // radians per year.
    const double rate = (3.075 + 1.336 * std::sin(kPolarisRa2000) * kPolarisTanDec) * 15 * 0.0002777777777777778
                        * 0.017453292519943295;
    // Integer division truncates to whole seconds before the conversion to years.
    const int64_t seconds = (GetSystemTicks() - kTicksOf2000) / kTicksPerSecond;
    const double years = static_cast<double>(seconds) / kSecondsPerJulianYear;
    return kPolarisRa2000 + rate * years;
}

} // namespace

double PolarisClockAngle()
{
    const double theta = LocalSiderealTime();
    const double alpha = PolarisRightAscensionNow();
    // Equals π minus the hour angle without wrapping, so a pole star on the meridian gives π.
    return alpha - theta + kPi;
}

double PolarisHourAngleNow()
{
    return HourAngleNow(PolarisRightAscensionNow());
}

double AngularDistance(const U_ASTRO_COORD& c1, const U_ASTRO_COORD& c2)
{
    const double x = std::sin(c1.b) * std::sin(c2.b) + std::cos(c1.b) * std::cos(c2.b) * std::cos(c1.a - c2.a);
    // The clamp keeps rounding past ±1 for identical or opposite points from turning acos into
    // NaN.
    return std::acos(std::clamp(x, -1.0, 1.0));
}

bool ClassifyTrackingRate(double rate, TrackingRate& result)
{
    for (double m : kSiderealMultiples) {
        const double target = m * kSiderealRate;
        if (std::fabs(target - rate) <= target * 0.001) {
            result = {0, m};
            return true;
        }
    }
    for (const KnownRate& solar : kSolarRates) {
        if (std::fabs(solar.target - rate) <= solar.tolerance) {
            result = {2, solar.multiple};
            return true;
        }
    }
    if (std::fabs(kLunar.target - rate) <= kLunar.tolerance) {
        result = {1, kLunar.multiple};
        return true;
    }
    return false;
}

int32_t RoundToInt(double x)
{
    // Adding ±0.5 and truncating rounds halves away from zero: 2.5 gives 3 and −2.5 gives −3.
    return static_cast<int32_t>(x > 0 ? x + 0.5 : x + -0.5);
}
