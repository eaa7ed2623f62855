#pragma once

#include "AstroCoord.h"

#include <cstdint>

// Whether an object rises and sets at the observer site, and when.
struct RiseSetTimes {
    int32_t state = 0;    // 0 rises and sets, 1 always above the horizon, 2 never rises
    double rise = 0;      // hours of the local clock in [0, 24); 0 unless state is 0
    double transit = 0;   // upper culmination nearest to now
    double set = 0;       // may be smaller than rise when the arc spans local midnight
};

// Rise, transit and set of a right ascension and declination (radians) for the present
// moment (GetSystemTicks) at the observer site, with the standard altitude of -34′ and
// hours of the local clock (the C library's local time: time zone and daylight saving).
// Rise and set are the ends of the arc around the transit nearest to now.
RiseSetTimes RiseSet(U_ASTRO_COORD coordinate);
