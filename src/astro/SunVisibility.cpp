#include "SunVisibility.h"

#include "AstroTime.h"
#include "Visibility.h"

#include <cmath>
#include <ctime>

namespace {

// Ten minutes, in hours, on either side of the day.
constexpr double margin = 0.16666666666666666;

} // namespace

U_ASTRO_COORD SunPosition()
{
    const double n = JulianDateNow() - 2451545.0;
    const double meanLongitude = 4.89497 + 0.01720279 * n;
    const double meanAnomaly = 6.24004 + 0.01720197 * n;
    const double lambda = meanLongitude + 0.03342 * std::sin(meanAnomaly) + 0.00035 * std::sin(2 * meanAnomaly);
    const double epsilon = 0.40905 - 7e-09 * n;
    U_ASTRO_COORD sun;
    sun.a = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
    sun.b = std::asin(std::sin(epsilon) * std::sin(lambda));
    return sun;
}

bool IsSunUp()
{
    const RiseSetTimes times = RiseSet(SunPosition());
    if (times.state == 1)
        return true;
    if (times.state == 2)
        return false;

    const std::time_t seconds = static_cast<std::time_t>(GetSystemTicks() / kTicksPerSecond);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return true;
    const double h = local.tm_hour + (local.tm_min + local.tm_sec / 60.0) / 60;
    const bool afterRise = times.rise - margin < h;
    const bool beforeSet = h < times.set + margin;
    // When the set falls after local midnight the day spans midnight: up after the rise
    // or before the set.
    if (times.set < times.rise)
        return afterRise || beforeSet;
    return afterRise && beforeSet;
}
