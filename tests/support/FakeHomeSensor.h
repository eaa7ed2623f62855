#pragma once

#include <cstdint>
#include <optional>

namespace fake {

// The home sensor of one axis: high while the axis stands above its edge (in counts), low
// below it. "W" 8 arms a capture; "q" 0 then reads 0xFFFFFF (high) or 0 (low) until the axis
// crosses the edge, and from then on the edge's wire position (with the 0x800000 offset),
// until the next arm.
class FakeHomeSensor {
public:
    explicit FakeHomeSensor(double edgeCounts) : edge_(edgeCounts) {}

    void Arm();
    // The axis moved from one position to the next since the last call.
    void Track(double from, double to);
    // The "q" 0 value where the axis stands now.
    uint32_t Read(double position) const;

    double Edge() const { return edge_; }

private:
    bool High(double position) const { return position > edge_; }

    double edge_;
    bool armed_ = false;
    std::optional<uint32_t> captured_;
};

} // namespace fake
