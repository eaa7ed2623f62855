#pragma once

#include <cstdint>

// Kind of a shooting program; 0 also stands for "no program runs" in a status.
enum ShootingMode : int32_t {
    kShootingManual = 0,
    kShootingAstrophotography = 1,
    kShootingRegularTimeLapse = 2,
    kShootingLongTimeLapse = 3,
    kShootingAstroTimeLapse = 4,
};

// A shooting program as the program pages build it, in the application's units.
struct TaskParams {
    int32_t startTick = 0;      // low 32 bits of the millisecond clock
    uint8_t wifiOffOnStart = 0; // the tracker switches its WiFi off once started
    int32_t mode = 0;           // ShootingMode
    uint8_t clockwise = 0;
    double period = 0.0;        // s, effective cycle period
    double basePeriod = 0.0;    // s
    int32_t count = 0;          // pictures, 0 for no limit
    double cycleAngle = 0.0;    // degrees moved per cycle
    double exposure = 0.0;      // s
    double reserved56 = 0.0;
    double rate = 0.0;          // degrees per second
    uint8_t swing = 0;
    double swingRange = 0.0;    // degrees
    uint8_t dither = 0;
    double ditherAngle = 0.0;   // degrees
};

// The tracker's report on its running program.
struct TaskStatus {
    int32_t mode = 0;        // ShootingMode of the running program, 0 when none
    double voltage = 0.0;    // V
    double voltage2 = 0.0;   // V
    int32_t done = 0;        // pictures taken
    int16_t reserved16 = 0;
    int32_t reserved32a = 0;
    int32_t reserved32b = 0;
};

// The effective cycle period (s) of an Astrophotography program: the base period, or with
// dithering the exposure plus the time to move the dithering amount, mixed with the rest
// of the base period (at least 5 s). A quotient that is not a number counts as that rest.
double PeriodWithDither(const TaskParams& task);
