#pragma once

#include "CAxisMotionTask.h"

#include <functional>

class CMount;

namespace ZK {

// Sets one axis moving at a rate relative to the rate it was last commanded, retrying every
// 200 ms until the controller accepts it; ends while the axis goes on moving. onEnd (may be
// empty) is told the result on the main thread.
class CTask_StartAxisSlew : public CAxisMotionTask {
public:
    static constexpr uint32_t kRetryMs = 200;

    CTask_StartAxisSlew(CMount* mount, std::function<void(long)> onEnd, AXISID axis, double rate)
        : mount(mount), onEnd(std::move(onEnd)), axis(axis), rate(rate)
    {
    }

    MotionTaskControl GetControl() const override;

    // One attempt: compose the rate, take up backlash where needed, command the rate.
    MountResult TrySetRate();

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    CMount* const mount;
    const std::function<void(long)> onEnd;
    const AXISID axis;
    const double rate; // rad/s, added to the axis's current rate
};

} // namespace ZK
