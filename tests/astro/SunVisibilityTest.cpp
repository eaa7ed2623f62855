/*
 * Checks the sun model, RiseSet and IsSunUp against an ERFA reference. Helpers turn Unix seconds
 * into TT, build a precession-nutation frame, and give the apparent geocentric sun and sidereal
 * time. From these follow an altitude and, by bisection, the instant the sun crosses the standard
 * altitude. SunEventsAt turns RiseSet's local clock hours back into instants under a fixed clock
 * and TZ, so both can be compared in seconds. The tests cover position accuracy, circumpolar
 * limits, transit placement, fifty years of rise/set error at four sites, and IsSunUp against
 * altitude and its margins.
 */
#include "AstroTestSupport.h"

#include "astro/SunVisibility.h"
#include "astro/Visibility.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

constexpr double kArcmin = kDeg / 60;
// ErfaCrossing solves for this altitude, and RiseSet's rise and set instants are measured against
// those crossings.
constexpr double kStandardAltitude = -34 * kArcmin;

// Fixes the C library's time zone while in scope.
class TimeZoneScope {
public:
    // Any existing TZ is saved first, so the destructor can restore it or unset it if it was
    // absent. tzset makes the C library reread TZ for localtime_r.
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    // This is empty when TZ was unset at construction.
    std::optional<std::string> saved_;
};

// timegm reads the fields as UTC, so the result is independent of TZ; for example, 2000-01-01
// 00:00 gives 946684800.
int64_t UnixSeconds(int year, int month, int day, int hour = 0, int minute = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return static_cast<int64_t>(timegm(&t));
}

int64_t Ticks(int64_t unixSeconds)
{
    return unixSeconds * kTicksPerSecond;
}

// The sun's apparent right ascension and declination of date from ERFA (geocentric, with
// annual aberration, IAU 2006/2000A precession-nutation), and the apparent sidereal time.
// Precession-nutation is taken at `frameTime`: it changes far too slowly to matter within a
// day, and computing it once keeps the searches quick.
struct ErfaSun {
    double ra;
    double dec;
    double gast;
};

struct ErfaFrame {
    double rnpb[3][3];
    double equationOfEquinoxes;
};

void TerrestrialTime(double unixSeconds, double& tt1, double& tt2)
{
    double tai1, tai2;
    // The UTC date is passed in two parts: 2440587.5 is the Julian Date of the Unix epoch, and the
    // fraction adds the elapsed days. The result is then carried from TAI to TT.
    eraUtctai(2440587.5, unixSeconds / 86400.0, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
}

// This builds the precession-nutation matrix and equation of the equinoxes once, so the bisection
// can reuse them for every trial time.
ErfaFrame ErfaFrameAt(double unixSeconds)
{
    double tt1, tt2;
    TerrestrialTime(unixSeconds, tt1, tt2);
    ErfaFrame frame;
    eraPnm06a(tt1, tt2, frame.rnpb);
    frame.equationOfEquinoxes = eraEe06a(tt1, tt2);
    return frame;
}

ErfaSun ErfaApparentSun(double unixSeconds, const ErfaFrame& frame)
{
    double tt1, tt2;
    TerrestrialTime(unixSeconds, tt1, tt2);
    double pvh[2][3], pvb[2][3];
    // pvh holds Earth's heliocentric position and pvb its barycentric velocity. Reversing the unit
    // Earth vector gives the direction from Earth to the sun.
    eraEpv00(tt1, tt2, pvh, pvb);
    double distance, towardEarth[3], towardSun[3];
    eraPn(pvh[0], &distance, towardEarth);
    eraSxp(-1.0, towardEarth, towardSun);
    double v[3];
    // Velocity in AU per day times light time per AU, over seconds per day, gives velocity as a
    // fraction of c, which eraAb expects. bm1 is sqrt(1 - v²).
    eraSxp(ERFA_AULT / ERFA_DAYSEC, pvb[1], v);
    const double bm1 = std::sqrt(1.0 - eraPm(v) * eraPm(v));
    double apparent[3], ofDate[3];
    eraAb(towardSun, v, distance, bm1, apparent);
    double rnpb[3][3];
    // eraCr's parameter is not const-qualified, hence the cast; the copy goes on to eraRxp.
    eraCr(const_cast<double(*)[3]>(frame.rnpb), rnpb);
    eraRxp(rnpb, apparent, ofDate);
    ErfaSun sun;
    eraC2s(ofDate, &sun.ra, &sun.dec);
    // GMST, with UT1 taken as the UTC date, plus the equation of the equinoxes gives apparent
    // sidereal time, wrapped into 0 to 2π.
    sun.gast = eraAnp(eraGmst06(2440587.5, unixSeconds / 86400.0, tt1, tt2) + frame.equationOfEquinoxes);
    return sun;
}

ErfaSun ErfaApparentSun(double unixSeconds)
{
    return ErfaApparentSun(unixSeconds, ErfaFrameAt(unixSeconds));
}

// Geometric altitude of the sun's centre (UT1 taken as UTC).
double ErfaSunAltitude(double unixSeconds, double latitude, double longitudeWest, const ErfaFrame& frame)
{
    const ErfaSun sun = ErfaApparentSun(unixSeconds, frame);
    // The hour angle subtracts west-positive longitude from Greenwich sidereal time, then the
    // right ascension.
    const double h = sun.gast - longitudeWest - sun.ra;
    return std::asin(std::sin(latitude) * std::sin(sun.dec) + std::cos(latitude) * std::cos(sun.dec) * std::cos(h));
}

double ErfaSunAltitude(double unixSeconds, double latitude, double longitudeWest)
{
    return ErfaSunAltitude(unixSeconds, latitude, longitudeWest, ErfaFrameAt(unixSeconds));
}

// The instant near `guess` at which the sun crosses the standard altitude, by bisection.
double ErfaCrossing(double guess, double latitude, double longitudeWest)
{
    // The search spans ±30 minutes around the guess. If the offset has the same sign at both ends
    // there is no bracket, and NaN is returned.
    double lo = guess - 1800;
    double hi = guess + 1800;
    const ErfaFrame frame = ErfaFrameAt(guess);
    const auto f = [&](double t) { return ErfaSunAltitude(t, latitude, longitudeWest, frame) - kStandardAltitude; };
    const double flo = f(lo);
    if (flo * f(hi) > 0)
        return NAN;
    // Twenty halvings shrink the 3600 s bracket to about 0.0034 s.
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        if ((f(mid) > 0) == (flo > 0))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// Shifts h by whole days into [low, low + 24); for example, WrapHours(-13, -12) gives 11.
double WrapHours(double h, double low)
{
    while (h < low)
        h += 24;
    while (h >= low + 24)
        h -= 24;
    return h;
}

long UtcOffset(int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is the local offset from UTC in seconds under the current TZ. Comparing it at two
    // instants shows a daylight-saving change between them.
    return local.tm_gmtoff;
}

double LocalHours(int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour + local.tm_min / 60.0 + local.tm_sec / 3600.0;
}

// The instants of the rise and set that RiseSet reports at `now`, read back from the
// local clock hours through the transit nearest to now.
struct SunEvents {
    RiseSetTimes times;
    double rise;
    double set;
};

// Sets the clock, then anchors RiseSet's transit to the instant nearest now by adding the wrapped
// gap in [-12, 12) hours. Rise and set are placed half the rise-to-set span on either side. For
// example, with local 10:00, transit 12:30, rise 6:00 and set 19:00, transit is now + 2.5 h and
// rise is 6.5 h before it.
SunEvents SunEventsAt(FixedClock& clock, int64_t now)
{
    clock.Set(Ticks(now));
    SunEvents events{RiseSet(SunPosition()), 0, 0};
    const double transit = now + WrapHours(events.times.transit - LocalHours(now), -12) * 3600;
    const double half = WrapHours(events.times.set - events.times.rise, 0) / 2 * 3600;
    events.rise = transit - half;
    events.set = transit + half;
    return events;
}

struct Site {
    const char* name;
    double latitudeDeg;
    double longitudeWestDeg;
    const char* zone;
};

// Longitudes are west-positive degrees, so eastern sites are negative; each zone is a POSIX TZ
// rule.
const Site kMidLatitudeSites[] = {
    {"Berlin", 52.52, -13.40, "CET-1CEST,M3.5.0,M10.5.0/3"},
    {"New York", 40.71, 74.01, "EST5EDT,M3.2.0,M11.1.0"},
    {"Sydney", -33.87, -151.21, "AEST-10AEDT,M10.1.0,M4.1.0/3"},
    {"Cape Town", -33.92, -18.42, "SAST-2"},
};

TEST(SunPosition, AgreesWithErfaWithinOneArcminute2000To2050)
{
    FixedClock clock(kTicks2000);
    double worst = 0;
    const int64_t start = UnixSeconds(2000, 1, 1);
    const int64_t end = UnixSeconds(2051, 1, 1);
    // A step of 53 days, 7 hours and 11 minutes spreads the samples over seasons and times of day
    // across 51 years.
    for (int64_t t = start; t < end; t += 53 * 86400 + 7 * 3600 + 11 * 60) {
        clock.Set(Ticks(t));
        const U_ASTRO_COORD sun = SunPosition();
        // Right ascension from SunPosition must fall in (-π, π].
        ASSERT_GT(sun.a, -kPi);
        ASSERT_LE(sun.a, kPi);
        const ErfaSun reference = ErfaApparentSun(static_cast<double>(t));
        const double separation = eraSeps(sun.a, sun.b, reference.ra, reference.dec);
        worst = std::max(worst, separation);
        EXPECT_LT(separation, 1 * kArcmin) << "at unix time " << t;
    }
    RecordProperty("worst_arcmin", std::to_string(worst / kArcmin));
}

TEST(SunPosition, AtTheEpochOfTheSeries)
{
    FixedClock clock(kTicks2000 + 12 * 3600 * kTicksPerSecond); // 2000-01-01 12:00 UTC
    const U_ASTRO_COORD sun = SunPosition();
    EXPECT_NEAR(sun.a, -1.37, 0.005);
    EXPECT_NEAR(sun.b, -0.402, 0.001);
}

TEST(RiseSet, CircumpolarAndNeverRisingObjects)
{
    TimeZoneScope zone("UTC0");
    FixedClock clock(Ticks(UnixSeconds(2024, 3, 1, 20)));
    struct Case {
        double latitude;
        double declination;
        int32_t state;
    };
    // The geometric limit is |dec| = 90 - |lat|: 40 at latitude 50 and 60 at -30. State 1 is
    // always up, 2 never rises and 0 rises and sets.
    const Case cases[] = {
        {50, 41, 1},
        {50, 40, 1},     // exactly on the limit
        {50, 39, 0},
        {50, -41, 2},
        {50, -39, 0},
        {-30, 61, 2},
        {-30, -61, 1},
        {-30, 59, 0},
        // Inside the geometric limit but never below the standard altitude: always up.
        {50, 39.7, 1},
        {-50, -39.7, 1},
        {66.3, 23.44, 1},
    };
    for (const Case& c : cases) {
        SiteScope site(0, c.latitude * kDeg);
        const RiseSetTimes times = RiseSet({1.0, c.declination * kDeg});
        EXPECT_EQ(times.state, c.state) << c.latitude << " " << c.declination;
        // Circumpolar and never-rising results leave all three hours at zero.
        if (times.state != 0) {
            EXPECT_EQ(times.rise, 0);
            EXPECT_EQ(times.transit, 0);
            EXPECT_EQ(times.set, 0);
        }
    }
    SiteScope equator(0, 0);
    // At the equator every declination rises and sets, and each rise-to-set span must exceed 12
    // hours.
    for (int dec = -89; dec <= 89; ++dec) {
        const RiseSetTimes times = RiseSet({1.0, dec * kDeg});
        ASSERT_EQ(times.state, 0) << dec;
        EXPECT_GT(WrapHours(times.set - times.rise, 0), 12) << dec;
        for (double hour : {times.rise, times.transit, times.set}) {
            EXPECT_GE(hour, 0);
            EXPECT_LT(hour, 24);
        }
    }
}

TEST(RiseSet, TransitNearestToNowOnTheLocalClock)
{
    TimeZoneScope zone("EST5");
    const int64_t now = UnixSeconds(2024, 5, 10, 15, 20); // 10:20 local
    FixedClock clock(Ticks(now));
    const double longitudeWest = 74 * kDeg;
    SiteScope site(longitudeWest, 40 * kDeg);
    const double lstHours =
        static_cast<double>(static_cast<int64_t>(LocalSiderealTimeAt(Ticks(now), longitudeWest) * 86400 / kTwoPi)) / 3600;
    const double localHours = 10 + 20 / 60.0;

    const RiseSetTimes onMeridian = RiseSet({lstHours * kPi / 12, 10 * kDeg});
    EXPECT_NEAR(onMeridian.transit, localHours, 1e-3);
    EXPECT_NEAR(WrapHours(onMeridian.transit - onMeridian.rise, 0), WrapHours(onMeridian.set - onMeridian.transit, 0),
                1e-3);

    const RiseSetTimes farEast = RiseSet({(lstHours + 12.5) * kPi / 12, 10 * kDeg});
    // The nearest transit is 11.5 sidereal hours ago rather than 12.5 ahead; 0.99726852 converts
    // sidereal hours to clock hours.
    EXPECT_NEAR(farEast.transit, WrapHours(localHours - 11.5 * 0.99726852, 0), 1e-3);
}

TEST(RiseSet, SunRiseAndSetWithinMinutesOfErfa)
{
    FixedClock clock(kTicks2000);
    double worst = 0;
    int checked = 0;
    for (const Site& s : kMidLatitudeSites) {
        TimeZoneScope zone(s.zone);
        const double latitude = s.latitudeDeg * kDeg;
        const double longitudeWest = s.longitudeWestDeg * kDeg;
        SiteScope site(longitudeWest, latitude);
        const int64_t start = UnixSeconds(2000, 1, 3, 1, 7);
        const int64_t end = UnixSeconds(2050, 12, 31);
        // A step of 109 days, 5 hours and 17 minutes shifts the date and time of day from sample
        // to sample.
        for (int64_t now = start; now < end; now += 109 * 86400 + 5 * 3600 + 17 * 60) {
            const SunEvents events = SunEventsAt(clock, now);
            ASSERT_EQ(events.times.state, 0) << s.name << " " << now;
            // A change of daylight saving between now and the event shifts the local clock.
            if (UtcOffset(static_cast<int64_t>(events.rise)) != UtcOffset(now) ||
                UtcOffset(static_cast<int64_t>(events.set)) != UtcOffset(now))
                continue;
            for (const double event : {events.rise, events.set}) {
                // Each event is checked against the ERFA crossing found near it, and must agree
                // within six minutes.
                const double reference = ErfaCrossing(event, latitude, longitudeWest);
                ASSERT_FALSE(std::isnan(reference)) << s.name << " " << now;
                const double error = std::fabs(event - reference);
                worst = std::max(worst, error);
                EXPECT_LT(error, 6 * 60) << s.name << " now " << now << " event " << event;
            }
            ++checked;
        }
    }
    // At least 600 samples must survive the daylight-saving filter across the four sites.
    EXPECT_GT(checked, 600);
    RecordProperty("worst_seconds", std::to_string(worst));
}

// Sites and days on which the sun's altitude decides what IsSunUp must say.
struct SunDay {
    const char* name;
    double latitudeDeg;
    double longitudeWestDeg;
    const char* zone;
    int year, month, day;
};

const SunDay kSunDays[] = {
    {"Berlin winter", 52.52, -13.40, "CET-1CEST,M3.5.0,M10.5.0/3", 2026, 1, 15},
    {"Berlin summer", 52.52, -13.40, "CET-1CEST,M3.5.0,M10.5.0/3", 2026, 7, 2},
    {"Sydney", -33.87, -151.21, "AEST-10AEDT,M10.1.0,M4.1.0/3", 2026, 4, 20},
    {"New York", 40.71, 74.01, "EST5EDT,M3.2.0,M11.1.0", 2026, 10, 5},
    // Solar noon at 16:00 on the clock: the set falls after local midnight.
    {"60N 60W on UTC", 60.0, 60.0, "UTC0", 2026, 6, 20},
    // The sun never reaches the standard altitude below it.
    {"66.3N midsummer", 66.3, -25.0, "UTC0", 2026, 6, 21},
};

TEST(IsSunUp, FollowsTheSunsAltitudeAllDay)
{
    FixedClock clock(kTicks2000);
    for (const SunDay& d : kSunDays) {
        TimeZoneScope zone(d.zone);
        const double latitude = d.latitudeDeg * kDeg;
        const double longitudeWest = d.longitudeWestDeg * kDeg;
        SiteScope site(longitudeWest, latitude);
        const int64_t start = UnixSeconds(d.year, d.month, d.day);
        // Samples are taken every 23 minutes over the UTC day. Altitudes between -3.5° and 0.5° go
        // unchecked, leaving room for the threshold and the margin around rise and set.
        for (int64_t t = start; t < start + 86400; t += 23 * 60) {
            clock.Set(Ticks(t));
            const double altitude = ErfaSunAltitude(static_cast<double>(t), latitude, longitudeWest);
            if (altitude > 0.5 * kDeg) {
                EXPECT_TRUE(IsSunUp()) << d.name << " at " << t << ", altitude " << altitude / kDeg;
            } else if (altitude < -3.5 * kDeg) {
                EXPECT_FALSE(IsSunUp()) << d.name << " at " << t << ", altitude " << altitude / kDeg;
            }
        }
    }
}

TEST(IsSunUp, SetAfterLocalMidnight)
{
    TimeZoneScope zone("UTC0");
    SiteScope site(60 * kDeg, 60 * kDeg);
    FixedClock clock(Ticks(UnixSeconds(2026, 6, 20, 12)));
    const RiseSetTimes times = RiseSet(SunPosition());
    ASSERT_EQ(times.state, 0);
    // The set hour is earlier than the rise hour, so the up interval wraps past midnight. 12:00
    // and 00:30 must be up while 04:00 is down.
    ASSERT_LT(times.set, times.rise);
    EXPECT_TRUE(IsSunUp());
    clock.Set(Ticks(UnixSeconds(2026, 6, 20, 4)));
    EXPECT_FALSE(IsSunUp());
    clock.Set(Ticks(UnixSeconds(2026, 6, 20, 0, 30)));
    EXPECT_TRUE(IsSunUp());
}

TEST(IsSunUp, TenMinutesOfMarginAroundRiseAndSet)
{
    FixedClock clock(kTicks2000);
    for (const SunDay& d : kSunDays) {
        TimeZoneScope zone(d.zone);
        SiteScope site(d.longitudeWestDeg * kDeg, d.latitudeDeg * kDeg);
        const int64_t noon = UnixSeconds(d.year, d.month, d.day, 12);
        const SunEvents first = SunEventsAt(clock, noon);
        // Days without a rise and set, such as the midsummer site, are skipped.
        if (first.times.state != 0)
            continue;
        // Read the events again close to each of them so that the sun's motion since noon
        // does not blur the margins.
        const double rise = SunEventsAt(clock, static_cast<int64_t>(first.rise)).rise;
        const double set = SunEventsAt(clock, static_cast<int64_t>(first.set)).set;
        const struct {
            double at;
            bool up;
        } cases[] = {
            {rise - 12 * 60, false}, {rise - 8 * 60, true}, {set + 8 * 60, true}, {set + 12 * 60, false}};
        for (const auto& c : cases) {
            clock.Set(Ticks(static_cast<int64_t>(c.at)));
            EXPECT_EQ(IsSunUp(), c.up) << d.name << " at " << static_cast<int64_t>(c.at);
        }
    }
}

} // namespace
