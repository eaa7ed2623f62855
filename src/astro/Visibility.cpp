#include "Visibility.h"

#include "AstroTime.h"
#include "CLocation.h"

#include <cmath>
#include <ctime>

namespace {

constexpr float degreesPerRadian = static_cast<float>(180 / kPi);
constexpr float radiansPerDegree = static_cast<float>(kPi / 180);

// Sine of the standard altitude of rising and setting, -34 minutes of arc.
constexpr float sinStandardAltitude = static_cast<float>(-0.009890618735694245);

// Clock hours per sidereal hour.
constexpr float clockPerSiderealHour = 0.99726852f;

// Hours of the local clock at the whole seconds of ticks.
float LocalClockHours(int64_t ticks)
{
    const std::time_t seconds = static_cast<std::time_t>(ticks / kTicksPerSecond);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    return static_cast<float>(local.tm_hour) + static_cast<float>(local.tm_min) / 60 +
           static_cast<float>(local.tm_sec) / 3600;
}

// Brings an hour that is at most one day out of range into [0, 24).
float WrapDay(float hours)
{
    if (hours >= 24)
        hours -= 24;
    if (hours < 0)
        hours += 24;
    return hours;
}

// 1 always up, 2 never rises, 0 otherwise: the geometric horizon test, on either hemisphere.
int32_t CircumpolarState(float latitude, float declination)
{
    if (latitude >= 0) {
        if (declination >= 0)
            return 90 - declination <= latitude ? 1 : 0;
        return declination + 90 <= latitude ? 2 : 0;
    }
    if (declination >= 0)
        return 90 - declination <= -latitude ? 2 : 0;
    return declination + 90 <= -latitude ? 1 : 0;
}

} // namespace

RiseSetTimes RiseSet(U_ASTRO_COORD coordinate)
{
    // Single precision is plenty for clock minutes.
    const float ra = static_cast<float>(coordinate.a * 180 / kPi);
    const float dec = static_cast<float>(coordinate.b * 180 / kPi);
    const CLocation* site = GetLocation();
    const float latitude = static_cast<float>(site->latitude * 180 / kPi);

    const int64_t ticks = GetSystemTicks();
    const float localHours = LocalClockHours(ticks);
    const double lst = LocalSiderealTimeAt(ticks, site->longitude);
    const int64_t lstSeconds = static_cast<int64_t>(lst * 86400 / (2 * kPi));
    const float lstHours = static_cast<float>(lstSeconds) / 3600;

    RiseSetTimes times;
    times.state = CircumpolarState(latitude, dec);
    if (times.state != 0)
        return times;

    // Near the circumpolar limits the standard altitude decides what the geometric test
    // could not: below -1 the object stays above it, above 1 it never reaches it.
    const float cosH0 = (sinStandardAltitude - std::sin(latitude * radiansPerDegree) * std::sin(dec * radiansPerDegree)) /
                        (std::cos(latitude * radiansPerDegree) * std::cos(dec * radiansPerDegree));
    if (cosH0 < -1) {
        times.state = 1;
        return times;
    }
    if (cosH0 > 1) {
        times.state = 2;
        return times;
    }
    const float h0 = std::acos(cosH0) * degreesPerRadian;

    // Sidereal hours to the transit nearest to now.
    float d = ra / 15 - lstHours;
    if (d > 12)
        d -= 24;
    if (d < -12)
        d += 24;

    const float transit = WrapDay(localHours + d * clockPerSiderealHour);
    const float half = h0 * 0.066484568f;
    times.transit = transit;
    times.rise = WrapDay(transit - half);
    times.set = WrapDay(transit + half);
    return times;
}
