#pragma once

#include "CAxisMotionTask.h"

class CMount;

namespace ZK {

// Stops one axis, asking again every 200 ms until the controller accepts the stop.
class CTask_RetryStop : public CAxisMotionTask {
public:
    static constexpr uint32_t kRetryMs = 200;

    CTask_RetryStop(CMount* mount, AXISID axis) : mount(mount), axis(axis) {}

    MotionTaskControl GetControl() const override;

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    CMount* const mount;
    const AXISID axis;
};

} // namespace ZK
