#include "CTask_AutoHome.h"

#include "CMount.h"

#include "astro/AstroTime.h"

namespace ZK {

namespace {

// The level where the probes leave the axis, from the levels at p - 5, p and p + 5 degrees
// (high = true): how many probe steps on from p - 5 the axis goes and the level there. The
// final position is the probe farthest from the one level change seen; two changes within
// ten degrees cannot be told apart.
struct ProbeOutcome {
    bool consistent;
    int stepsOn;
    bool high;
};

constexpr ProbeOutcome kProbeTable[8] = {
    // index: (level at p - 5) << 2 | (level at p) << 1 | (level at p + 5)
    {true, 1, false},  // low low low: p
    {true, 0, false},  // low low high: p - 5
    {false, 0, false}, // low high low
    {true, 2, true},   // low high high: p + 5
    {true, 2, false},  // high low low: p + 5
    {false, 0, false}, // high low high
    {true, 0, true},   // high high low: p - 5
    {true, 1, true},   // high high high: p
};

} // namespace

MotionTaskControl CTask_AutoHome::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = axis == 0;
    c.controlsAxis1 = axis == 1;
    c.endState = kMotionStopped;
    return c;
}

bool CTask_AutoHome::Cancelled() const
{
    return asyncTask->IsCancelRequested();
}

MountResult CTask_AutoHome::WithRetry(const std::function<MountResult()>& step)
{
    for (;;) {
        if (Cancelled())
            return kMrCancelled;
        if (step() == kMrOk)
            return kMrOk;
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs))
            return kMrCancelled;
    }
}

MountResult CTask_AutoHome::Run()
{
    ControllerSetting<bool>& option = mount->axisOption[axis];
    if (option.isApplied) {
        const bool on = option.Get();
        savedOption = on;
        if (on) {
            option.Store(false);
            mount->McApplyAxisOption(axis);
        }
    }
    if (Cancelled())
        return kMrCancelled;

    double captured = 0.0;
    for (;;) {
        const MountResult r = Search(captured);
        if (r == kMrOk)
            break;
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs) || Cancelled())
            return kMrCancelled;
    }

    const MountResult r = MoveAxis(false, homeOffset + captured);
    if (r != kMrOk)
        return r;
    const double home = axis == 0 ? -kPi / 2 : kPi / 2;
    return WithRetry([&] { return mount->McSetPosition(axis, home); });
}

MountResult CTask_AutoHome::Search(double& captured)
{
    MountResult r = mount->McStopAxis(axis);
    if (r != kMrOk)
        return r;
    bool high = false;
    r = ProbeHomeLevel(high);
    if (r != kMrOk)
        return r;
    if (!high) {
        // From the low side the positive leg first carries the axis across the edge.
        r = SearchHomeEdge(true, nullptr);
        if (r != kMrOk)
            return r;
    }
    return SearchHomeEdge(false, &captured);
}

MountResult CTask_AutoHome::GotoAndWait(double angle)
{
    MountResult r = WithRetry([&] { return mount->McGotoAxis(axis, angle); });
    if (r != kMrOk)
        return r;
    return WithRetry([&] {
        AxisStatus status = 0;
        const MountResult read = mount->GetAxisStatus(axis, &status);
        if (read != kMrOk)
            return read;
        return (status & kAxisGoto) ? kMrNotStopped : kMrOk;
    });
}

MountResult CTask_AutoHome::MoveAxis(bool relative, double angle)
{
    const MountResult r = WithRetry([&] { return mount->McReadPosition(axis); });
    if (r != kMrOk)
        return r;
    const double current = mount->axisAngle[axis];
    if (relative)
        return GotoAndWait(current + angle);
    if (current > angle) {
        // Approach from below, so that the axis ends moving in the positive direction.
        const MountResult below = GotoAndWait(angle - mount->approachOffset);
        if (below != kMrOk)
            return below;
    }
    return GotoAndWait(angle);
}

MountResult CTask_AutoHome::ReadHomeLevel(bool& high)
{
    MountResult r = WithRetry([&] { return capture.arm(axis); });
    if (r != kMrOk)
        return r;
    int32_t raw = 0;
    r = WithRetry([&] {
        double angle = 0.0;
        return capture.read(axis, &angle, &raw);
    });
    if (r != kMrOk)
        return r;
    if (raw != kCaptureHigh && raw != kCaptureLow)
        return kMrFailed;
    high = raw == kCaptureHigh;
    return kMrOk;
}

MountResult CTask_AutoHome::ProbeHomeLevel(bool& high)
{
    bool atP = false;
    bool above = false;
    bool below = false;
    MountResult r = ReadHomeLevel(atP);
    if (r == kMrOk)
        r = MoveAxis(true, kProbeStep);
    if (r == kMrOk)
        r = ReadHomeLevel(above);
    if (r == kMrOk)
        r = MoveAxis(true, -2 * kProbeStep);
    if (r == kMrOk)
        r = ReadHomeLevel(below);
    if (r != kMrOk)
        return r;

    const ProbeOutcome& outcome = kProbeTable[(below ? 4 : 0) | (atP ? 2 : 0) | (above ? 1 : 0)];
    if (!outcome.consistent)
        return kMrFailed;
    if (outcome.stepsOn > 0) {
        r = MoveAxis(true, outcome.stepsOn * kProbeStep);
        if (r != kMrOk)
            return r;
    }
    high = outcome.high;
    return kMrOk;
}

MountResult CTask_AutoHome::SearchHomeEdge(bool positive, double* captured)
{
    MountResult r = WithRetry([&] { return capture.arm(axis); });
    if (r != kMrOk)
        return r;
    if (Cancelled())
        return kMrCancelled;
    r = mount->McSetAxisRate(axis, positive ? kSearchRate : -kSearchRate, CancelCallback{});
    if (r != kMrOk)
        return r;

    double angle = 0.0;
    int failures = 0;
    for (;;) {
        if (Cancelled())
            return kMrCancelled;
        int32_t raw = 0;
        r = capture.read(axis, &angle, &raw);
        if (r != kMrOk) {
            if (++failures > kCaptureFailuresPassed)
                return r;
        } else {
            failures = 0;
            if (raw != kCaptureHigh && raw != kCaptureLow)
                break;
        }
        ReportRetry(true);
        if (asyncTask->WaitForCancel(kRetryMs))
            return kMrCancelled;
    }
    // Run on past the edge, so that the negative leg crosses it from the high side.
    if (positive && asyncTask->WaitForCancel(kRunPastEdgeMs))
        return kMrCancelled;
    r = WithRetry([&] { return mount->McStopAxis(axis); });
    if (r != kMrOk)
        return r;
    if (captured)
        *captured = angle;
    return kMrOk;
}

CAxisMotionTask::Continuation CTask_AutoHome::TaskEnd(MountResult result)
{
    if (savedOption.HasValue() && savedOption.Value()) {
        mount->axisOption[axis].Store(true);
        mount->McApplyAxisOption(axis);
    }
    if (completion)
        PostEndOnMain([callback = completion, result] { callback(result); });
    return {};
}

} // namespace ZK
