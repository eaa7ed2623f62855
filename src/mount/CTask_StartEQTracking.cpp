/*
 * Starts equatorial tracking on the first axis. Each Attempt takes the sky rate of the mode and
 * negates it for a southern latitude. It then takes up backlash in that direction and commands the
 * rate. Run repeats Attempt every kRetryMs until it succeeds or is cancelled.
 */
#include "CTask_StartEQTracking.h"

#include "CMount.h"
#include "TrackingModes.h"

#include "astro/CLocation.h"

namespace ZK {

MotionTaskControl CTask_StartEQTracking::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = true;
    c.runningState = kMotionTracking;
    c.endState = kMotionTracking;
    return c;
}

MountResult CTask_StartEQTracking::Run()
{
    for (;;) {
        const MountResult r = Attempt();
        if (r == kMrOk || r == kMrCancelled)
            return r;
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs))
            return kMrCancelled;
    }
}

MountResult CTask_StartEQTracking::Attempt()
{
    double rate = SkyRateForMode(trackingMode);
    // A latitude of exactly zero counts as northern, so the rate stays positive.
    if (GetLocation()->latitude < 0)
        rate = -rate;
    const MountResult r = mount->TakeUpBacklash(LCreateCancelCallback(asyncTask), rate, {}, nullptr);
    if (r != kMrOk)
        return r;
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    return mount->McSetAxisRate(0, rate, CancelCallback{});
}

CAxisMotionTask::Continuation CTask_StartEQTracking::TaskEnd(MountResult)
{
    return {};
}

} // namespace ZK
