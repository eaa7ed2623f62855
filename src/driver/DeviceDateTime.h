#pragma once

#include "foundation/ByteVector.h"
#include "foundation/Nullable.h"

#include <cstdint>

// The controller's date-and-time text of a time (milliseconds since 1970-01-01 UTC): twelve
// decimal digits, year within the century, month, day, hour, minute, second, in UTC. Empty
// when the year lies outside 2000..2099.
Nullable<ByteVector> FormatDeviceDateTime(int64_t utcMs);

// The controller's clock fields {year - 2000, month 1..12, day, hour, minute, second} read as a
// UTC calendar time, in milliseconds since 1970-01-01. Fields out of range carry over as the
// C library's calendar normalisation does (month 13 is January of the next year). False when
// the calendar cannot represent the time.
bool DeviceClockToUtcMs(const int fields[6], int64_t& utcMs);
