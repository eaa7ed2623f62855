/*
 * Alt-azimuth behaviour of the mount: tracking is one task that holds both axes, so starting it
 * first stops whatever runs on either axis, and stopping it stops each axis in turn. The queries
 * look at the task holding an axis through VisitTask, under the manager's lock, and decide from
 * its type or its running state.
 */
#include "CAzMount.h"

#include "CTask_AZTracking.h"
#include "TrackingModes.h"

#include "astro/CAlignerAz.h"

#include <memory>

namespace {

// The tracking task that controls the first axis, if any; call only under VisitTask.
const ZK::CTask_AZTracking* TrackingTask(ZK::CAxisMotionTask* task)
{
    // Yields null both for no task and for a task of another type, so callers need no separate
    // null check.
    return dynamic_cast<const ZK::CTask_AZTracking*>(task);
}

} // namespace

CAzMount::CAzMount()
{
    isEquatorial = false;
    aligner = std::make_unique<CAlignerAz>(pitchLimit);
}

MountResult CAzMount::StartTracking()
{
    taskManager.StopAxesTasks();
    const int32_t mode = trackingMode;
    taskManager.Start(std::make_unique<ZK::CTask_AZTracking>(this, mode, SkyRateForMode(mode)));
    return kMrOk;
}

MountResult CAzMount::StopTracking()
{
    // Both axes are always stopped; the first failure wins, so an axis 0 failure hides one on axis
    // 1.
    const MountResult r0 = StopAxis(0);
    const MountResult r1 = StopAxis(1);
    return r0 != kMrOk ? r0 : r1;
}

bool CAzMount::ShouldStartTracking(AXISID axis)
{
    bool start = true;
    // The other axis is asked: axis 0 looks at index 1, any other value at index 0, and a running
    // task's state is preferred over the remembered one.
    taskManager.VisitTask(axis == 0 ? 1 : 0, [&start](ZK::CAxisMotionTask* task, Nullable<int32_t> remembered) {
        const Nullable<int32_t> state = task ? task->GetControl().runningState : remembered;
        start = !state.HasValue() || state.Value() == kMotionStopped || state.Value() == kMotionTracking;
    });
    return start;
}

Nullable<int32_t> CAzMount::GetTrackingState()
{
    Nullable<int32_t> mode;
    taskManager.VisitTask(0, [&mode](ZK::CAxisMotionTask* task, Nullable<int32_t>) {
        if (const auto* tracking = TrackingTask(task))
            mode = tracking->TrackingMode();
    });
    return mode;
}

void CAzMount::GotoEnded() {}

Nullable<bool> CAzMount::IsAssistedTracking()
{
    Nullable<bool> assisted;
    taskManager.VisitTask(0, [&assisted](ZK::CAxisMotionTask* task, Nullable<int32_t>) {
        if (TrackingTask(task))
            assisted = false;
    });
    return assisted;
}
