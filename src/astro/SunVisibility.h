#pragma once

#include "AstroCoord.h"

// The sun's apparent right ascension (in (-π, π]) and declination, in radians, now
// (GetSystemTicks), by a low-precision solar series good to about half a minute of arc.
U_ASTRO_COORD SunPosition();

// Whether the sun counts as up at the observer site now: between ten minutes before its
// rise and ten minutes after its set on the local clock.
bool IsSunUp();
