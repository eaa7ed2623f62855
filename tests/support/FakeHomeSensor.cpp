/*
 * Models one axis's home sensor. Arm clears any capture. Track latches the edge's 24-bit wire
 * value on the first change of level after arming. Read returns that latched value, or else the
 * current level as all ones or zero.
 */
#include "support/FakeHomeSensor.h"

#include <cmath>

namespace fake {

namespace {

constexpr int64_t kPositionOffset = 0x800000;

} // namespace

void FakeHomeSensor::Arm()
{
    armed_ = true;
    captured_.reset();
}

void FakeHomeSensor::Track(double from, double to)
{
    if (!armed_ || captured_ || High(from) == High(to))
        return;
    // With edge 1000.5 this floors to 1000, and adding the offset gives 0x8003E8, kept to 24 bits.
    const auto counts = static_cast<int64_t>(std::floor(edge_));
    captured_ = static_cast<uint32_t>((counts + kPositionOffset) & 0xFFFFFF);
}

uint32_t FakeHomeSensor::Read(double position) const
{
    if (captured_)
        return *captured_;
    return High(position) ? 0xFFFFFF : 0;
}

} // namespace fake
