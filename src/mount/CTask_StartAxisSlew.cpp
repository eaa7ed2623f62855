/*
 * Starts a slew of one axis. Run repeats TrySetRate, which adds the requested rate to the last
 * commanded rate, takes up backlash unless the move is a slow first-axis one, and commands the
 * result. TaskEnd reports the result to onEnd without a continuation, so the axis keeps moving.
 */
#include "CTask_StartAxisSlew.h"

#include "CMount.h"

#include <cmath>

namespace ZK {

namespace {

// Up to this slew rate the first axis is never reversed by a slew (1.1 x sidereal).
constexpr double kNoReverseRate = 8.021327429743547e-05;

} // namespace

MotionTaskControl CTask_StartAxisSlew::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = axis == 0;
    c.controlsAxis1 = axis == 1;
    c.runningState = kMotionSlewing;
    c.endState = kMotionSlewing;
    return c;
}

MountResult CTask_StartAxisSlew::Run()
{
    for (;;) {
        const MountResult r = TrySetRate();
        // Any other result is retried after kRetryMs, unless a cancel request arrives during the
        // wait.
        if (r == kMrOk || r == kMrCancelled)
            return r;
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs))
            return kMrCancelled;
    }
}

MountResult CTask_StartAxisSlew::TrySetRate()
{
    const CancelCallback cancel = LCreateCancelCallback(asyncTask);
    const Nullable<double> current = mount->currentRate[axis].Load();
    const double base = current.HasValue() ? current.Value() : 0.0;
    const double sum = base + rate;
    double newRate = sum;
    // Slow first-axis rates skip the backlash take-up, and a sum that crosses zero stops the axis
    // rather than reversing it. For example, base 5e-5 with rate -6e-5 gives 0.0.
    if (axis == 0 && std::fabs(rate) <= kNoReverseRate) {
        if (base != 0.0 && (base >= 0) != (sum >= 0))
            newRate = 0.0;
    } else {
        // Only the argument of the moving axis carries the new rate; the other axis's argument is
        // empty.
        const MountResult r = mount->TakeUpBacklash(cancel, axis == 0 ? Nullable<double>(newRate) : Nullable<double>(),
                                                    axis == 1 ? Nullable<double>(newRate) : Nullable<double>(), nullptr);
        if (r != kMrOk)
            return r;
    }
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    return mount->McSetAxisRate(axis, newRate, cancel);
}

CAxisMotionTask::Continuation CTask_StartAxisSlew::TaskEnd(MountResult result)
{
    if (onEnd)
        PostEndOnMain([callback = onEnd, result] { callback(result); });
    return {};
}

} // namespace ZK
