#pragma once

#include "astro/SkyHelpers.h"

#include <cstdint>

// Conversions between the mount's angles and rates and the controller's counts, periods and
// setting characters. Every double-to-int conversion here is range-checked: a value that does not
// fit (or a NaN) gives false and leaves the output alone, so no caller sends a wrapped number.

// Positions and position settings are 24-bit counts offset by this.
inline constexpr int32_t kPositionOffset = 0x800000;

// Motion mode of an axis as set with 'G'.
struct MotionMode {
    bool positive = true;  // direction
    bool fast = false;     // high-speed mode
    bool isGoto = false;   // goto rather than a rate
};

// Truncation toward zero into int32; false when out of range or NaN.
bool TruncToInt32(double x, int32_t& out);

// Rounding with halves away from zero into int32; false when out of range or NaN.
bool RoundToInt32(double x, int32_t& out);

// Whether a rate is strictly below the high-speed threshold (a rate of exactly the threshold is
// neither high-speed nor below it).
bool IsBelowHighSpeed(double rate);

// Clamps a rate (rad/s) to the controller's limit of 3.4 degrees per second, either sign.
double ClampAxisRate(double rate);

// Whether a clamped rate is small enough to mean "stop the axis".
bool IsStopRate(double clampedRate);

// Whether a rate needs the controller's high-speed mode (strictly above 128 x sidereal).
bool IsHighSpeedRate(double rate);

// The step period of a rate motion: round(periodFactor / |rate|), times the high-speed ratio when
// the rate is high-speed, less 3 on firmware 1.6 of models 0 and 1, and at least 6.
// False when the period does not fit into int32.
bool StepPeriod(double periodFactor, double rate, int32_t highSpeedRatio, int32_t firmwareVersion,
                int32_t& period);

// The 'G' payload: mode character then direction character (southern hemisphere adds 2).
void MotionModeChars(const MotionMode& mode, bool southern, char& modeChar, char& directionChar);

// The 'P' character of the guide-rate table entry nearest to the rate.
char GuideRateChar(double rate);

// The 'V' byte of a level: ceil(clamp(level, 0, 1) x 255); false for a NaN level.
bool LevelByte(double level, int32_t& byte);

// The controller count of a motor angle: trunc(angle x countsPerRadian) + offset.
bool PositionCounts(double motorAngle, double countsPerRadian, int32_t& counts);

// The step count of a goto over delta: |trunc(delta x countsPerRadian)|.
bool GotoSteps(double delta, double countsPerRadian, int32_t& steps);
