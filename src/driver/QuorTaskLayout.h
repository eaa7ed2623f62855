#pragma once

// How a shooting program lies in the tracker's device memory: the unit conversions of
// each field, the writes that start a program (in the order the tracker needs, the kind
// byte last) and the reads that bring the running program back.

#include "driver/TaskParams.h"

#include <array>
#include <cstdint>
#include <vector>

// The controller values the conversions depend on (axis 0, from the connect sequence).
struct QuorTaskUnits {
    double countsPerRadian = 0.0;
    double periodFactor = 0.0; // timer frequency / counts per radian
    bool dithering = false;    // firmware 3.10 and later: base period in ms, dithering fields
};

// One value to put into device memory: one byte or a 32-bit little-endian value.
struct MemoryWrite {
    uint16_t address = 0;
    uint32_t width = 1; // 1 or 4
    int32_t value = 0;

    friend bool operator==(const MemoryWrite&, const MemoryWrite&) = default;
};

// Field conversions, application units to device units and back.
int32_t BasePeriodToDevice(double seconds, bool dithering);
double BasePeriodFromDevice(int32_t value, bool dithering);
int32_t RateToTimerPeriod(double degreesPerSecond, double periodFactor);
double RateFromTimerPeriod(int32_t period, double periodFactor);
int32_t DegreesToCounts(double degrees, double countsPerRadian);
double DegreesFromCounts(int32_t counts, double countsPerRadian);
int32_t SecondsToTenths(double seconds);
int32_t SwingRangeToDevice(double degrees);

// The writes of a program, in order; the last one starts it.
std::vector<MemoryWrite> TaskWrites(const TaskParams& task, const QuorTaskUnits& units);

// One read of the task read-back and how its value goes into the record.
struct TaskFieldRead {
    uint16_t address;
    uint32_t width;
    void (*apply)(TaskParams& task, int32_t value, const QuorTaskUnits& units);
};

// The reads from the kind to the cycle angle, in order; the dithering fields and the
// start tick follow them.
extern const std::array<TaskFieldRead, 11> kTaskFieldReads;
// The dithering amount; the period is then worked out again from the record so far.
void ApplyDitherAngle(TaskParams& task, int32_t value, const QuorTaskUnits& units);
