#pragma once

#include <cstdint>

// Milliseconds since 1970-01-01 00:00:00 UTC on the wall clock (follows clock changes).
int64_t GetTickMs();

// Blocks the caller once until now + ms on the wall clock; 0 or less only yields.
void SleepMs(int32_t ms);

// Called by catch-all handlers before they return their fallback result; does nothing.
void ExceptionHook();
