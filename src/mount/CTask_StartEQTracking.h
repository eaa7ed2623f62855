#pragma once

#include "CAxisMotionTask.h"

class CMount;

namespace ZK {

// Sets the first (polar) axis turning at the sky rate of the tracking mode, with the sign of
// the observer's hemisphere; retries every 500 ms and ends once the controller has the rate.
class CTask_StartEQTracking : public CAxisMotionTask {
public:
    static constexpr uint32_t kRetryMs = 500;

    CTask_StartEQTracking(CMount* mount, int32_t trackingMode) : mount(mount), trackingMode(trackingMode) {}

    MotionTaskControl GetControl() const override;

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    MountResult Attempt();

    CMount* const mount;
    const int32_t trackingMode;
};

} // namespace ZK
