/*
 * Converts a shooting program between the application's units and the tracker's device-memory
 * fields, using the controller values in QuorTaskUnits. TaskWrites turns a TaskParams record into
 * an ordered list of MemoryWrite entries: it leaves out the swing range when swing is off and the
 * dithering fields on firmware without them, and it ends with the command byte. kTaskFieldReads
 * goes the other way, pairing each read-back address and width with a small apply function that
 * converts the raw value into the record. ApplyDitherAngle recomputes the period from the rate,
 * exposure and base period already in the record, so it has to run after those reads.
 */
#include "driver/QuorTaskLayout.h"

#include "astro/SkyHelpers.h"
#include "driver/QuorMemoryMap.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The base period's device unit per second: milliseconds on firmware with dithering.
double PeriodScale(bool dithering)
{
    // With dithering, 2.5 s is written as 2500; without it, the device takes whole seconds.
    return dithering ? 1000.0 : 1.0;
}

double Unsigned(int32_t value)
{
    // Reads the 32-bit pattern as unsigned, so -1 from the device becomes 4294967295.0 rather than
    // a negative value.
    return static_cast<double>(static_cast<uint32_t>(value));
}

void ApplyMode(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.mode = v; }
void ApplyWifiOff(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.wifiOffOnStart = v != 0; }
// Device 0 means clockwise, which matches the write side's clockwise ^ 1.
void ApplyDirection(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.clockwise = v == 0; }
void ApplyRate(TaskParams& t, int32_t v, const QuorTaskUnits& u) { t.rate = RateFromTimerPeriod(v, u.periodFactor); }
void ApplyBasePeriod(TaskParams& t, int32_t v, const QuorTaskUnits& u)
{
    t.basePeriod = BasePeriodFromDevice(v, u.dithering);
    // Resets the effective period to the base period; a later ApplyDitherAngle may replace it.
    t.period = t.basePeriod;
}
void ApplyCount(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.count = v; }
void ApplySwing(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.swing = v != 0; }
void ApplySwingRange(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.swingRange = Unsigned(v); }
// The device holds tenths of a second, so 25 reads as 2.5 s; the reserved field below holds
// hundredths.
void ApplyExposure(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.exposure = v / 10.0; }
void ApplyReserved(TaskParams& t, int32_t v, const QuorTaskUnits&) { t.reserved56 = v / 100.0; }
void ApplyCycleAngle(TaskParams& t, int32_t v, const QuorTaskUnits& u)
{
    t.cycleAngle = DegreesFromCounts(v, u.countsPerRadian);
}

} // namespace

int32_t BasePeriodToDevice(double seconds, bool dithering)
{
    return RoundToInt(seconds * PeriodScale(dithering));
}

double BasePeriodFromDevice(int32_t value, bool dithering)
{
    return Unsigned(value) / PeriodScale(dithering);
}

int32_t RateToTimerPeriod(double degreesPerSecond, double periodFactor)
{
    // Degrees per second go to radians per second, and the period is periodFactor divided by that
    // rate: 180 deg/s is pi rad/s, so a factor of 1000 gives about 318.3, rounded.
    const double radiansPerSecond = degreesPerSecond / 180.0 * kPi;
    // A zero rate is written as period 0 instead of dividing by zero, and RateFromTimerPeriod maps
    // 0 back to 0.
    if (radiansPerSecond == 0.0)
        return 0;
    return RoundToInt((1.0 / radiansPerSecond) * periodFactor);
}

double RateFromTimerPeriod(int32_t period, double periodFactor)
{
    if (period == 0)
        return 0.0;
    return ((1.0 / period) * periodFactor) / kPi * 180.0;
}

int32_t DegreesToCounts(double degrees, double countsPerRadian)
{
    // 180 degrees at 1000 counts per radian is pi * 1000, about 3141.6 counts before rounding.
    return RoundToInt(degrees / 180.0 * kPi * countsPerRadian);
}

double DegreesFromCounts(int32_t counts, double countsPerRadian)
{
    return Unsigned(counts) / countsPerRadian / kPi * 180.0;
}

int32_t SecondsToTenths(double seconds)
{
    return RoundToInt(seconds * 10.0);
}

int32_t SwingRangeToDevice(double degrees)
{
    // Whole degrees toward zero; the device field keeps the low 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(degrees)));
}

std::vector<MemoryWrite> TaskWrites(const TaskParams& task, const QuorTaskUnits& units)
{
    std::vector<MemoryWrite> writes{
        {quor::kTaskWifiOff, 1, task.wifiOffOnStart},
        {quor::kTaskBasePeriod, 4, BasePeriodToDevice(task.basePeriod, units.dithering)},
        {quor::kTaskReserved, 4, RoundToInt(task.reserved56 * 100.0)},
    };
    // The swing range is written only when swing is on.
    if (task.swing != 0)
        writes.push_back({quor::kTaskSwingRange, 4, SwingRangeToDevice(task.swingRange)});
    const std::vector<MemoryWrite> motion{
        {quor::kTaskSwing, 1, task.swing},
        {quor::kTaskDirection, 1, static_cast<uint8_t>(task.clockwise ^ 1)},
        {quor::kTaskRate, 4, RateToTimerPeriod(task.rate, units.periodFactor)},
        {quor::kTaskExposure, 4, SecondsToTenths(task.exposure)},
        {quor::kTaskCount, 4, task.count},
        {quor::kTaskCycleAngle, 4, DegreesToCounts(task.cycleAngle, units.countsPerRadian)},
    };
    writes.insert(writes.end(), motion.begin(), motion.end());
    // The dither flag goes out only on firmware with dithering, and the dither angle only when the
    // flag is set.
    if (units.dithering) {
        writes.push_back({quor::kTaskDither, 1, task.dither});
        if (task.dither != 0)
            writes.push_back({quor::kTaskDitherAngle, 4, DegreesToCounts(task.ditherAngle, units.countsPerRadian)});
    }
    writes.push_back({quor::kTaskStartTick, 4, task.startTick});
    // The kind byte goes last: it starts the program described by everything above.
    writes.push_back({quor::kProgramCommand, 1, static_cast<uint8_t>(task.mode & 0xFF)});
    return writes;
}

// Order matters: ApplyBasePeriod sets the period that ApplyDitherAngle later works from, and the
// dithering reads and the start tick follow this table.
const std::array<TaskFieldRead, 11> kTaskFieldReads{{
    {quor::kProgramKind, 4, &ApplyMode},
    {quor::kTaskWifiOff, 1, &ApplyWifiOff},
    {quor::kTaskDirection, 1, &ApplyDirection},
    {quor::kTaskRate, 4, &ApplyRate},
    {quor::kTaskBasePeriod, 4, &ApplyBasePeriod},
    {quor::kTaskCount, 4, &ApplyCount},
    {quor::kTaskSwing, 1, &ApplySwing},
    {quor::kTaskSwingRange, 4, &ApplySwingRange},
    {quor::kTaskExposure, 4, &ApplyExposure},
    {quor::kTaskReserved, 4, &ApplyReserved},
    {quor::kTaskCycleAngle, 4, &ApplyCycleAngle},
}};

void ApplyDitherAngle(TaskParams& task, int32_t value, const QuorTaskUnits& units)
{
    task.ditherAngle = DegreesFromCounts(value, units.countsPerRadian);
    // PeriodWithDither uses the dither flag, exposure, base period and rate, so all of them must
    // already be in the record.
    task.period = PeriodWithDither(task);
}
