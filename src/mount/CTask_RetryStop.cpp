/*
 * Stops one axis. Run asks the controller to stop again and again, with kRetryMs between tries,
 * until it accepts. It gives up on a cancel request seen before the first try or after any wait.
 */
#include "CTask_RetryStop.h"

#include "CMount.h"

namespace ZK {

MotionTaskControl CTask_RetryStop::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = axis == 0;
    c.controlsAxis1 = axis == 1;
    c.endState = kMotionStopped;
    return c;
}

MountResult CTask_RetryStop::Run()
{
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    while (mount->McStopAxis(axis) != kMrOk) {
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs) || asyncTask->IsCancelRequested())
            return kMrCancelled;
    }
    return kMrOk;
}

CAxisMotionTask::Continuation CTask_RetryStop::TaskEnd(MountResult)
{
    return {};
}

} // namespace ZK
