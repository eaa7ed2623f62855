#include "CEQMount.h"

#include "CTask_StartEQTracking.h"

#include "astro/CAlignerEQ.h"

#include <memory>

CEQMount::CEQMount()
{
    isEquatorial = true;
    aligner = std::make_unique<CAlignerEQ>(pitchLimit, &sideMode);
}

MountResult CEQMount::StartTracking()
{
    taskManager.StopAxisTasks(0);
    taskManager.Start(std::make_unique<ZK::CTask_StartEQTracking>(this, trackingMode));
    return kMrOk;
}

MountResult CEQMount::StopTracking()
{
    return StopAxis(0);
}

bool CEQMount::ShouldStartTracking(AXISID axis)
{
    return axis == 0;
}

Nullable<int32_t> CEQMount::GetTrackingState()
{
    const Nullable<int32_t> state = taskManager.GetMotionState();
    if (state.HasValue() && (state.Value() & kMotionTracking))
        return trackingMode.load();
    return {};
}

void CEQMount::GotoEnded()
{
    // Nothing sets another side mode; skipping the redundant store keeps this worker from
    // writing a value the pointing model reads on other threads.
    if (sideMode != 0)
        sideMode = 0;
}
