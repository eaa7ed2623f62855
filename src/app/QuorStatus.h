#pragma once

// The tracker's shooting program as the core knows it: the names of the shooting modes, the
// on-demand reads of the task status (and parameters) into AppCore, and the estimate of a
// running program's progress. The core's finish notice needs them, so they sit with the
// core; the task runner (engine/QuorManager.h) builds on them.

#include "driver/CMC_Quor.h"
#include "driver/TaskParams.h"

#include <cstdint>
#include <memory>
#include <string>

// The base-language name of a ShootingMode, "???" for any other code; callers translate it.
std::string ModeName(int code);

// Reads the status and, when a program runs, its parameters (none otherwise). Both slots
// are replaced only on success (true); nothing is read without a connection.
bool ReadStatusAndParams(CMC_Quor* connection, std::unique_ptr<TaskStatus>& status,
                         std::unique_ptr<TaskParams>& params);
// ReadStatusAndParams on the core's connection, stored in the core (parameters first, so
// that the status message finds them). False, with nothing stored, when it fails or no
// connection is held.
bool RefreshStatus();
// The status alone, stored in the core; the parameters stay. False as above.
bool CheckStatus();

// now - then in milliseconds, of two ticks (the low 32 bits of the millisecond clock): a
// tick at most 5 s ahead of now (the 500 ms the runner adds, clocks that differ a little)
// gives a small negative lead; any other difference is taken modulo 2^32 as unsigned, so
// that every span up to 2^32 ms (49.7 days) is right, across the wrap of the tick too.
int64_t TickDifference(uint32_t now, uint32_t then);

// How far a program has come, worked out from the core's parameters, done count and clock.
// Ticks are the low 32 bits of the millisecond clock.
struct ProgressEstimate {
    uint32_t now = 0;      // when the estimate was made
    uint32_t start = 0;    // taken as the program's start
    bool resync = false;   // start derived from the status tick and the done count
    int32_t count = 0;     // requested frames; 0 unlimited
    double period = 0.0;   // s per cycle
    int32_t done = -1;     // frames done; -1 when the core has no fresh count
    bool unlimited = false;
    bool finished = false;    // a finite program is over, by its count or by the clock
    bool doneByCount = false; // the done count equals the non-zero requested count
    double elapsed = 0.0;     // s; 0 to period x count for a finite program
    int32_t index = 0;        // current cycle
    double fraction = 0.0;    // 0 to 1; 0 for an unlimited program
    double phase = 0.0;       // within the current cycle
};

// Fills out and returns true; false (out reset) when the core holds no parameters or their
// period is not a positive finite number. Without resync the start is the parameters' start
// tick; with resync it is worked back from the status tick and the fresh done count. Spans
// are measured with TickDifference.
bool EstimateProgress(ProgressEstimate& out, bool resync);

// A real number of milliseconds truncated toward zero, of which the low 32 bits are kept;
// one that is not finite gives the largest value.
uint32_t TruncatedLow32(double ms);
