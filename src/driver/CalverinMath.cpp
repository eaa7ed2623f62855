/*
 * Converts the mount's angles and rates into the controller's integer counts, step periods and
 * command characters. Each conversion from double goes through TruncToInt32 or RoundToInt32. These
 * return false on NaN or on a value outside int32 and leave the output untouched, so callers must
 * check the result before sending anything.
 */
#include "driver/CalverinMath.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kRateLimit = 0.059341194567807204;           // 3.4 degrees per second
constexpr double kStopThreshold = 0.001 * kSiderealRate;
constexpr double kHighSpeedThreshold = 128.0 * kSiderealRate;
constexpr int32_t kMinStepPeriod = 6;
// The mask in StepPeriod clears bit 0, so both 0x010600 and 0x010601 match.
constexpr int32_t kOldFirmware = 0x010600;                     // 1.6, model byte 0 or 1
constexpr int32_t kOldFirmwareCorrection = 3;

// Guide-rate table, fastest first: on equal distances the earlier entry wins.
constexpr double kGuideRates[] = {1.0, 0.75, 0.5, 0.25, 0.125};

bool FitsInt32(double truncated)
{
    return truncated >= -2147483648.0 && truncated <= 2147483647.0;
}

}  // namespace

bool TruncToInt32(double x, int32_t& out)
{
    const double t = std::trunc(x);
    // Any comparison with NaN is false, so FitsInt32 rejects it.
    if (!FitsInt32(t))  // also false for NaN
        return false;
    out = static_cast<int32_t>(t);
    return true;
}

bool RoundToInt32(double x, int32_t& out)
{
    // Halves round away from zero: 2.5 becomes 3.0 and then 3, and -2.5 becomes -3.
    return TruncToInt32(x > 0 ? x + 0.5 : x - 0.5, out);
}

double ClampAxisRate(double rate)
{
    if (rate > kRateLimit)
        return kRateLimit;
    if (rate < -kRateLimit)
        return -kRateLimit;
    return rate;
}

bool IsStopRate(double clampedRate)
{
    return std::fabs(clampedRate) <= kStopThreshold;
}

bool IsHighSpeedRate(double rate)
{
    return std::fabs(rate) > kHighSpeedThreshold;
}

bool IsBelowHighSpeed(double rate)
{
    return std::fabs(rate) < kHighSpeedThreshold;
}

bool StepPeriod(double periodFactor, double rate, int32_t highSpeedRatio, int32_t firmwareVersion,
                int32_t& period)
{
    int32_t rounded = 0;
    // Example: periodFactor 1000 at rate 10 gives 100, which is kept on newer firmware, or 97 on
    // firmware 1.6 of models 0 and 1. A zero rate divides to infinity, which does not fit, so the
    // call returns false.
    if (!RoundToInt32(periodFactor / std::fabs(rate), rounded))
        return false;
    // Widened so that multiplying by the high-speed ratio cannot overflow before the range check
    // below.
    int64_t p = rounded;
    if (IsHighSpeedRate(rate))
        p *= highSpeedRatio;
    if ((firmwareVersion & ~1) == kOldFirmware)
        p -= kOldFirmwareCorrection;
    if (p < kMinStepPeriod)
        p = kMinStepPeriod;
    if (p > INT32_MAX)
        return false;
    period = static_cast<int32_t>(p);
    return true;
}

void MotionModeChars(const MotionMode& mode, bool southern, char& modeChar, char& directionChar)
{
    if (mode.isGoto)
        modeChar = mode.fast ? '0' : '2';
    else
        modeChar = mode.fast ? '3' : '1';
    directionChar = static_cast<char>((mode.positive ? '0' : '1') + (southern ? 2 : 0));
}

char GuideRateChar(double rate)
{
    int best = 0;
    double bestDistance = std::fabs(rate - kGuideRates[0] * kSiderealRate);
    // Strict < keeps the earlier entry on a tie. A rate of 0.6 x sidereal is 0.1 from the 0.5
    // entry and 0.15 from 0.75, so it gives '2'.
    for (int i = 1; i < 5; ++i) {
        const double d = std::fabs(rate - kGuideRates[i] * kSiderealRate);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<char>('0' + best);
}

bool LevelByte(double level, int32_t& byte)
{
    if (std::isnan(level))
        return false;
    const double clamped = level < 0 ? 0.0 : (level > 1 ? 1.0 : level);
    // Rounds up: 0.5 gives ceil(127.5) = 128, and 0 and 1 give 0 and 255.
    return TruncToInt32(std::ceil(clamped * 255.0), byte);
}

bool PositionCounts(double motorAngle, double countsPerRadian, int32_t& counts)
{
    int32_t c = 0;
    if (!TruncToInt32(motorAngle * countsPerRadian, c))
        return false;
    // Computed in 64 bits; only the upper bound can be exceeded, because the offset is positive.
    const int64_t withOffset = int64_t{c} + kPositionOffset;
    if (withOffset > INT32_MAX)
        return false;
    counts = static_cast<int32_t>(withOffset);
    return true;
}

bool GotoSteps(double delta, double countsPerRadian, int32_t& steps)
{
    int32_t s = 0;
    // INT32_MIN is rejected because its absolute value does not fit into int32.
    if (!TruncToInt32(delta * countsPerRadian, s) || s == INT32_MIN)
        return false;
    steps = std::abs(s);
    return true;
}
