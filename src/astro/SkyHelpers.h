#pragma once

#include "AstroCoord.h"

#include <cstdint>

constexpr double kSiderealRate = 7.292115845221407e-05; // rad/s
constexpr double kLunarRate = 7.023457754504344e-05;    // rad/s
constexpr double kSolarRate = 7.27220521664304e-05;     // rad/s, 2π per 86400 s

// A tracking rate as a multiple of a base rate; multiplier 0 means no tracking.
struct TrackingRate {
    int32_t kind = 0; // 0 sidereal, 1 lunar, 2 solar
    double multiplier = 0.0;
};

// Angle of the pole star on the polar clock now at the site (not wrapped).
double PolarisClockAngle();

// Hour angle now of the pole star's position of date, in [−π, π).
double PolarisHourAngleNow();

// Great-circle angle in [0, π] between two (longitude-like, latitude-like) positions.
double AngularDistance(const U_ASTRO_COORD& c1, const U_ASTRO_COORD& c2);

// True and result filled when rate (rad/s) is within 0.1 % of a known sidereal, solar or
// lunar rate; false with result untouched otherwise.
bool ClassifyTrackingRate(double rate, TrackingRate& result);

// Nearest integer, halves away from zero.
int32_t RoundToInt(double x);
