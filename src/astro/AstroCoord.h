#pragma once

#include "foundation/Nullable.h"

#include <array>
#include <cstdint>

// A pair of angles in radians (or two axis rates in radians per second): a is the first
// coordinate (right ascension, hour angle, azimuth or first axis), b the second (declination,
// altitude or second axis).
struct U_ASTRO_COORD {
    double a = 0.0;
    double b = 0.0;
};

// Code of a frame in the chain from the sky to the mount's pointing direction.
using ASTRO_FRAME = int32_t;
constexpr ASTRO_FRAME AF_RADEC = 0;            // right ascension of date, declination
constexpr ASTRO_FRAME AF_HADEC = 1;            // local hour angle, declination
constexpr ASTRO_FRAME AF_AZALT = 2;            // azimuth from North through East, geometric altitude
constexpr ASTRO_FRAME AF_AZALT_APPARENT = 3;   // azimuth, altitude with refraction
constexpr ASTRO_FRAME AF_HADEC_APPARENT = 4;   // hour angle, declination of the refracted position
constexpr ASTRO_FRAME AF_HADEC_CORRECTED = 5;  // frame 4 corrected by the pointing-correction table
constexpr int kAstroFrameCount = 6;

// A coordinate tagged with its frame.
struct U_ASTRO_POS {
    U_ASTRO_COORD coord;
    ASTRO_FRAME frame = AF_RADEC;
};

// One entry per frame code; an entry that holds a value carries its own index as its frame.
using AstroFrameSet = std::array<Nullable<U_ASTRO_POS>, kAstroFrameCount>;
