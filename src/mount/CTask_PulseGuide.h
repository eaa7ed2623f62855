#pragma once

#include "CAxisMotionTask.h"

class CMount;

namespace ZK {

// Adds a rate offset to one axis for a number of milliseconds, then hands the axis back to
// tracking or stops it (through the mount, as the continuation).
class CTask_PulseGuide : public CAxisMotionTask {
public:
    static constexpr int32_t kMinDurationMs = 20;
    static constexpr uint32_t kRetryMs = 100;

    CTask_PulseGuide(CMount* mount, AXISID axis, double rateOffset, int32_t durationMs)
        : mount(mount), axis(axis), rateOffset(rateOffset), durationMs(durationMs)
    {
    }

    MotionTaskControl GetControl() const override;

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    CMount* const mount;
    const AXISID axis;
    const double rateOffset; // rad/s
    const int32_t durationMs;
};

} // namespace ZK
