#pragma once

#include "AstroCoord.h"

#include <cstdint>

// Single conversions between sky coordinates, and the walk along the chain of frames
// AF_RADEC .. AF_HADEC_CORRECTED. The observer site supplies latitude, longitude, altitude and
// temperature, read when each step runs.

// Position of date of a star from its epoch-2000 position and proper motion (pmRa in seconds
// of time per year, pmDec in arcseconds per year); linear annual precession, not wrapped.
U_ASTRO_COORD PrecessStar(double ra2000, double dec2000, double pmRa, double pmDec);
// The inverse step, from a position of date back to epoch 2000.
U_ASTRO_COORD UnprecessStar(double ra, double dec, double pmRa, double pmDec);

// (hour angle, declination) to (azimuth from North through East in [−π, π), altitude).
U_ASTRO_COORD EquatorialToHorizontal(double hourAngle, double declination, double latitude);
// (azimuth, altitude) to (hour angle in [−π, π), declination).
U_ASTRO_COORD HorizontalToEquatorial(double azimuth, double altitude, double latitude);
U_ASTRO_COORD EquatorialToHorizontalHere(U_ASTRO_COORD coord);
U_ASTRO_COORD HorizontalToEquatorialHere(U_ASTRO_COORD coord);

// Swaps hour angle and right ascension at the present moment: (LST − a, b), a in [0, 2π).
U_ASTRO_COORD HaDecToRaDecNow(U_ASTRO_COORD coord);

// Geometric altitude at the site of an hour angle and declination.
double AltitudeFromHADec(U_ASTRO_COORD coord);

// Walks from in.frame to target, filling every frame it passes; ticks is the moment of the
// sidereal-time step; skipVorn makes the correction-table step a plain copy.
AstroFrameSet ComputeFrames(U_ASTRO_POS in, ASTRO_FRAME target, int64_t ticks, bool skipVorn);
AstroFrameSet ComputeFramesNow(U_ASTRO_POS in, ASTRO_FRAME target, bool skipVorn);
AstroFrameSet ComputeFramesNowFrom(ASTRO_FRAME from, U_ASTRO_COORD coord, ASTRO_FRAME target, bool skipVorn);

// The entry of a frame; a code outside 0..5 throws Exception with an empty message.
Nullable<U_ASTRO_POS>& FrameEntry(AstroFrameSet& set, ASTRO_FRAME frame);
const Nullable<U_ASTRO_POS>& FrameEntry(const AstroFrameSet& set, ASTRO_FRAME frame);

// The position in the target frame now; an unreached entry throws "Read null Nullable".
U_ASTRO_POS ConvertCoordNow(U_ASTRO_POS in, ASTRO_FRAME target, bool skipVorn);
U_ASTRO_POS ConvertCoord(ASTRO_FRAME from, U_ASTRO_COORD coord, ASTRO_FRAME target, bool skipVorn);
