/*
 * Runs alt-azimuth tracking as a motion task until it is cancelled. Run stops both axes, anchors a
 * sky point at the current pointing and then calls Step once per period. Step gets the rates from
 * AxisRates, takes up backlash and sends the rates to both axes. AxisRates turns the anchored hour
 * angle and declination, advanced at skyRate, into axis angles and rates through the pointing
 * model, and adds a bounded correction for the position error. The anchor and error-history fields
 * are shared across steps, and Anchor resets them together.
 */
#include "CTask_AZTracking.h"

#include "CMount.h"
#include "TrackingDiag.h"

#include "astro/AstroFrames.h"
#include "astro/AstroTime.h"
#include "astro/CAligner.h"
#include "astro/SkyHelpers.h"
#include "foundation/TimeUtil.h"

#include <algorithm>
#include <cmath>

namespace ZK {

// Both axes belong to the task, and the motion state stays tracking while it runs and after it
// ends.
MotionTaskControl CTask_AZTracking::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = true;
    c.controlsAxis1 = true;
    c.runningState = kMotionTracking;
    c.endState = kMotionTracking;
    return c;
}

MountResult CTask_AZTracking::Run()
{
    // With kPeriodS = 5.0 this is 5000 ms.
    const int64_t periodMs = static_cast<int64_t>(kPeriodS * 1000);
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    // StopAxes keeps trying until the axes stop, so the only result other than success is a
    // cancel.
    const MountResult stopped = StopAxes();
    if (stopped != kMrOk)
        return stopped;

    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    U_ASTRO_COORD pos;
    // The starting sky position is retried every kRetryMs until it is read; only a cancel ends the
    // wait.
    for (;;) {
        const MountResult r = mount->GetSkyPosition(&pos);
        if (r == kMrOk)
            break;
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs) || asyncTask->IsCancelRequested())
            return kMrCancelled;
    }
    Anchor(pos);
    DiagTrackingStart(kPeriodS, kProportionalGain, kIntegralGain, kDerivativeGain, kCorrectionLimit);

    for (;;) {
        const int64_t t0 = GetTickMs();
        const MountResult r = Step();
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(r != kMrOk);
        // The step's own duration counts against the period.
        const int64_t pause = r != kMrOk ? kRetryMs : std::max<int64_t>(0, periodMs - (GetTickMs() - t0));
        // A cancel during the wait after a good step ends the task with 0; after a failed step it
        // ends with the cancelled result.
        if (asyncTask->WaitForCancel(static_cast<uint32_t>(pause)))
            return r != kMrOk ? kMrCancelled : kMrOk;
    }
}

MountResult CTask_AZTracking::StopAxes()
{
    // Stop failures are retried at once: the stop request itself paces the loop.
    for (;;) {
        const MountResult r = mount->McStopAxis(0);
        if (asyncTask->IsCancelRequested())
            return kMrCancelled;
        if (r == kMrOk)
            break;
    }
    while (mount->McStopAxis(1) != kMrOk)
        if (asyncTask->IsCancelRequested())
            return kMrCancelled;
    bool stopped[2] = {false, false};
    // Alternates 0, 1, 0, … and skips an axis once it is seen stopped. A failed status read counts
    // as not stopped.
    for (AXISID axis = 0; !(stopped[0] && stopped[1]); axis = 1 - axis) {
        if (stopped[axis])
            continue;
        if (asyncTask->IsCancelRequested())
            return kMrCancelled;
        const MountResult r = mount->McReadStatus(axis);
        stopped[axis] = r == kMrOk && (mount->axisStatus[axis] & kAxisStopped);
    }
    return kMrOk;
}

void CTask_AZTracking::Anchor(const U_ASTRO_COORD& pos)
{
    const int64_t ticks = GetSystemTicks();
    // Going to the uncorrected frame lets the hour angle be advanced linearly with time in
    // AxisRates.
    anchorCoord = ConvertCoord(AF_HADEC_CORRECTED, pos, AF_HADEC, true).coord;
    anchorTicks = ticks;
    lastTicks = ticks;
    // A fresh anchor clears the error history, so no derivative is taken across anchors and the
    // integral restarts.
    lastErrorValid = false;
    errorIntegral[0] = errorIntegral[1] = 0;
}

MountResult CTask_AZTracking::Step()
{
    double rates[2];
    MountResult r = AxisRates(rates);
    if (r != kMrOk)
        return r;
    bool tookUp = false;
    // The rates just computed tell TakeUpBacklash which direction each axis will move next.
    r = mount->TakeUpBacklash(LCreateCancelCallback(asyncTask), rates[0], rates[1], &tookUp);
    if (r != kMrOk)
        return r;
    if (tookUp) {
        // A take-up turned an axis: the rates above are still sent, the next step works
        // from an anchor taken here.
        if (asyncTask->IsCancelRequested())
            return kMrCancelled;
        U_ASTRO_COORD pos;
        r = mount->GetSkyPosition(&pos);
        if (r != kMrOk)
            return r;
        Anchor(pos);
    }
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    // An empty cancel callback lets a rate send finish once it has started; cancels are checked
    // only between sends.
    r = mount->McSetAxisRate(0, rates[0], CancelCallback{});
    if (r != kMrOk)
        return r;
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    return mount->McSetAxisRate(1, rates[1], CancelCallback{});
}

MountResult CTask_AZTracking::AxisRates(double rates[2])
{
    const CancelCallback cancel = LCreateCancelCallback(asyncTask);
    double axes[2];
    int64_t now;
    U_ASTRO_COORD expected, desired;
    for (;;) {
        const MountResult r = mount->GetAxesPosition(axes, cancel);
        if (r != kMrOk)
            return r;
        now = GetSystemTicks();
        const double elapsed = static_cast<double>(now - anchorTicks) / kTicksPerSecond;
        // For example, 5 s after anchoring the hour angle is 5 × skyRate past the anchor.
        expected = ConvertCoord(AF_HADEC, {anchorCoord.a + elapsed * skyRate, anchorCoord.b}, AF_HADEC_CORRECTED, true)
                       .coord;
        mount->aligner->SkyToMountNear(expected, {axes[0], axes[1]}, desired, true);
        if (AngularDistance({axes[0], axes[1]}, desired) <= kReanchorDistance)
            break;
        // Too far from the tracked point (the axes were moved, or the anchor no longer
        // holds): track from where the axes point now.
        if (asyncTask->IsCancelRequested())
            return kMrCancelled;
        U_ASTRO_COORD p;
        const MountResult rp = mount->GetSkyPosition(&p);
        if (rp != kMrOk)
            return rp;
        Anchor(p);
    }
    const double elapsed = static_cast<double>(now - anchorTicks) / kTicksPerSecond;
    // After a re-anchor in the loop above, lastTicks equals anchorTicks, so dt counts from the new
    // anchor.
    const double dt = static_cast<double>(now - lastTicks) / kTicksPerSecond;
    lastTicks = now;
    const double desiredAxes[2] = {desired.a, desired.b};
    double error[2], deriv[2], correction[2];
    // Nominal axis rates that keep the expected point at the sky rate.
    const U_ASTRO_COORD nominalCoord = mount->aligner->AxisRatesForSkyRate(expected, skyRate);
    const double nominal[2] = {nominalCoord.a, nominalCoord.b};
    for (int i = 0; i < 2; ++i) {
        error[i] = desiredAxes[i] - axes[i];
        errorIntegral[i] += error[i] * dt;
        // The derivative is zero on the first step after an anchor and when no time has passed.
        deriv[i] = (dt != 0 && lastErrorValid) ? (error[i] - lastError[i]) / dt : 0.0;
    }
    for (int i = 0; i < 2; ++i) {
        lastError[i] = error[i];
        const double u = kIntegralGain * errorIntegral[i] + kProportionalGain * error[i] + kDerivativeGain * deriv[i];
        const double limit = std::fabs(kCorrectionLimit * nominal[i]);
        // Each correction is capped at 5% of that axis's nominal rate. For example, nominal 1e-4
        // rad/s and error 1e-3 rad give u = 3e-5, which is capped to 5e-6, so the rate sent is
        // 1.05e-4.
        correction[i] = (u < 0 ? -1.0 : 1.0) * std::min(std::fabs(u), limit);
        rates[i] = nominal[i] + correction[i];
    }
    lastErrorValid = true;
    DiagTrackingStep(elapsed, desired.a, desired.b, axes[0], axes[1], errorIntegral[0], errorIntegral[1], deriv[0],
                     deriv[1], nominal[0], nominal[1], correction[0], correction[1]);
    return kMrOk;
}

CAxisMotionTask::Continuation CTask_AZTracking::TaskEnd(MountResult)
{
    // No follow-up action runs after tracking ends.
    return {};
}

} // namespace ZK
