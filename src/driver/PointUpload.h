#pragma once

#include "foundation/ByteVector.h"

#include <cstdint>
#include <vector>

// One point of an uploaded path: the plain signed counts of both axes.
struct AxisPoint {
    int32_t axis0 = 0;
    int32_t axis1 = 0;
};

// The raw block of the points [first, end): per point, the step of its axis-0 count from the
// point before it, then the step of its axis-1 count, each the low 16 bits, least significant
// byte first. The point before index 0 is the point itself (a zero step).
ByteVector BuildPointBlock(const std::vector<AxisPoint>& points, int32_t first, int32_t end);

// The XOR over the block's 32-bit little-endian words (axis-1 step in the upper half).
uint32_t PointBlockCheck(const ByteVector& block);
