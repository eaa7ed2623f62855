/*
 * Applies one guide pulse to one axis. Run composes the new rate from the last commanded rate and
 * the offset, and commands it until the controller accepts. It then waits out the rest of the
 * pulse. TaskEnd hands the axis to the mount to stop or track, but only after an uncancelled
 * pulse.
 */
#include "CTask_PulseGuide.h"

#include "CMount.h"

#include "foundation/TimeUtil.h"

namespace ZK {

MotionTaskControl CTask_PulseGuide::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = axis == 0;
    c.controlsAxis1 = axis == 1;
    c.runningState = kMotionSlewing;
    c.endState = kMotionStopped;
    return c;
}

MountResult CTask_PulseGuide::Run()
{
    const Nullable<double> current = mount->currentRate[axis].Load();
    double newRate = rateOffset;
    if (current.HasValue() && current.Value() != 0.0) {
        const double sum = current.Value() + rateOffset;
        // A sum that crosses zero stops the axis instead of reversing it: a current rate of 1e-5
        // with an offset of -3e-5 gives 0.0. A stopped or unknown rate takes the offset alone.
        newRate = (current.Value() >= 0) != (sum >= 0) ? 0.0 : sum;
    }
    int64_t t0;
    for (;;) {
        t0 = GetTickMs();
        const MountResult r = mount->McSetAxisRate(axis, newRate, CancelCallback{});
        if (r == kMrOk)
            break;
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs))
            return kMrCancelled;
    }
    // The pulse lasts from the start of the accepted rate command.
    const int64_t left = t0 + durationMs - GetTickMs();
    // When retries have already used up the duration, left is negative and the wait is clamped to
    // zero.
    if (asyncTask->WaitForCancel(static_cast<uint32_t>(left > 0 ? left : 0)))
        return kMrCancelled;
    return kMrOk;
}

CAxisMotionTask::Continuation CTask_PulseGuide::TaskEnd(MountResult result)
{
    if (result != kMrOk)
        return {};
    CMount* const m = mount;
    const AXISID a = axis;
    return [m, a] { m->StopAxisOrTrack(a); };
}

} // namespace ZK
