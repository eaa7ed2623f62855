/*
 * Supplies "now" through a clock function held atomically and replaceable at run time, and turns
 * ticks into Julian date, local sidereal time and normalised angles.
 */
#include "AstroTime.h"

#include "CLocation.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

int64_t SystemClockTicks()
{
    using namespace std::chrono;
    // duration_cast truncates the system clock to whole 100-ns ticks since the Unix epoch.
    return duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(
               system_clock::now().time_since_epoch())
        .count();
}

std::atomic<SystemTicksSource> g_ticksSource{&SystemClockTicks};

constexpr double kSecondsPerDay = 86400;
constexpr double kJulianDateOfUnixEpoch = 2440587.5;
constexpr double kJulianDateOfSiderealEpoch = 2451545.0;
constexpr double kSiderealHoursPerDay = 24.06570982441908;
constexpr double kSiderealHoursAtEpoch = 18.697374558;

} // namespace

SystemTicksSource SetSystemTicksSource(SystemTicksSource source)
{
    // A null source is replaced by the system clock, so GetSystemTicks never calls through null.
    return g_ticksSource.exchange(source ? source : &SystemClockTicks);
}

int64_t GetSystemTicks()
{
    return g_ticksSource.load()();
}

int64_t GetUnixSeconds()
{
    return GetSystemTicks() / kTicksPerSecond;
}

double JulianDateNow()
{
    return static_cast<double>(GetSystemTicks()) / kTicksPerSecond / kSecondsPerDay + kJulianDateOfUnixEpoch;
}

double LocalSiderealTimeAt(int64_t ticks, double longitudeWest)
{
    // Days since Julian date 2451545.0, derived from ticks through the Julian date of the Unix
    // epoch.
    const double d = static_cast<double>(ticks) / kTicksPerSecond / kSecondsPerDay + kJulianDateOfUnixEpoch
                     - kJulianDateOfSiderealEpoch;
    double h = d * kSiderealHoursPerDay + kSiderealHoursAtEpoch;
    // Negative before about 1999-12-31; the final normalisation brings it into range.
    h = std::fmod(h, 24.0);
    const double theta = h * kTwoPi / 24 - longitudeWest;
    return NormalizeAngle(theta);
}

double LocalSiderealTime()
{
    return LocalSiderealTimeAt(GetSystemTicks(), GetLocation()->longitude);
}

double NormalizeAngle(double x)
{
    // The floor keeps negative inputs correct; for example, −0.5 gives 2π − 0.5.
    return x - kTwoPi * std::floor(x / kTwoPi);
}

double NormalizeAngleSigned(double x)
{
    const double y = NormalizeAngle(x);
    // π itself maps to −π, which keeps the range half-open.
    return y < kPi ? y : y - kTwoPi;
}

double HourAngleNow(double rightAscension)
{
    return NormalizeAngleSigned(LocalSiderealTime() - rightAscension);
}

double RightAscensionNow(double hourAngle)
{
    return NormalizeAngle(LocalSiderealTime() - hourAngle);
}
