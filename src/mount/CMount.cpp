/*
 * Shared mount logic on top of hardware hooks: the Mc methods here refuse with kMrNotSupported
 * (McStopAllAndWait succeeds) until a concrete mount overrides them. Each move first stops the
 * tasks on its axis through taskManager and then hands it a new task, while a direct stop records
 * the axis as stopped or unknown there. Readings come from axisAngle and axisStatus after the
 * matching Mc read call, and settings are range-checked before they are stored.
 */
#include "CMount.h"

#include "CTask_PulseGuide.h"
#include "CTask_RetryStop.h"
#include "CTask_StartAxisSlew.h"

#include "astro/AstroTime.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kSlewStopBelow = 7.292115845221406e-11;  // 1e-6 x sidereal
constexpr double kMaxBacklash = 0.03490658503988659;      // 2 degrees
constexpr double kGuideRateLimit = 7.365037003673621e-05; // 1.01 x sidereal
constexpr int64_t kMinTakeUpMs = 20;
constexpr double kHighestUpperLimit = 1.5707963267948966; // 90 degrees
constexpr double kLowestUpperLimit = 0.7853981633974483;  // 45 degrees, exclusive
constexpr double kLowestLowerLimit = -0.5235987755982988; // -30 degrees, exclusive

} // namespace

CMount::CMount()
{
    for (auto& g : guideRate)
        g.Store(0.5 * kSiderealRate);
    for (auto& o : axisOption)
        o.Store(true);
    level.Store(0.0);
}

CMount::~CMount()
{
    // Stopped in the base destructor, while the mount's fields still exist, since the tasks
    // started here are built with a pointer to this mount.
    StopAllTasks();
}

void CMount::StopAllTasks()
{
    taskManager.StopAll();
}

MountResult CMount::McReadPosition(AXISID) { return kMrNotSupported; }
MountResult CMount::McReadStatus(AXISID) { return kMrNotSupported; }
MountResult CMount::McSetAxisRate(AXISID, double, const ZK::CancelCallback&) { return kMrNotSupported; }
MountResult CMount::McGotoAxis(AXISID, double) { return kMrNotSupported; }
MountResult CMount::McStopAxis(AXISID) { return kMrNotSupported; }
MountResult CMount::McApplyAxisOption(AXISID) { return kMrNotSupported; }
MountResult CMount::McApplyLevel() { return kMrNotSupported; }
MountResult CMount::McSetAuxOutput(bool) { return kMrNotSupported; }
MountResult CMount::McApplyGuideRate(AXISID) { return kMrNotSupported; }
MountResult CMount::McStopAllAndWait(const ZK::CancelCallback&) { return kMrOk; }

MountResult CMount::McSetPosition(AXISID axis, double angle)
{
    if (!IsAxis(axis))
        return kMrFailed;
    axisAngle[axis] = angle;
    return kMrOk;
}

MountResult CMount::StopAxis(AXISID axis)
{
    if (!IsAxis(axis))
        return kMrFailed;
    taskManager.StopAxisTasks(axis);
    // With retryStop the stop itself becomes a task that holds the axis, so kMrOk only means it
    // was started; its outcome is not returned here.
    if (retryStop) {
        taskManager.Start(std::make_unique<ZK::CTask_RetryStop>(this, axis));
        return kMrOk;
    }
    const MountResult r = McStopAxis(axis);
    // Success leaves the axis remembered as stopped (state 1); a failed stop leaves its state
    // unknown rather than what it was before.
    if (r == kMrOk)
        taskManager.MarkAxisStopped(axis);
    else
        taskManager.ForgetAxisState(axis);
    return r;
}

MountResult CMount::StartAxisSlew(AXISID axis, double rate, std::function<void(long)> onEnd)
{
    if (!IsAxis(axis))
        return kMrFailed;
    // A rate such as 5e-11 falls under the threshold and counts as no motion: the axis stops or,
    // with tracking on, goes back to tracking.
    if (std::fabs(rate) < kSlewStopBelow) {
        StopAxisOrTrack(axis);
        return kMrOk;
    }
    taskManager.StopAxisTasks(axis);
    taskManager.Start(std::make_unique<ZK::CTask_StartAxisSlew>(this, std::move(onEnd), axis, rate));
    return kMrOk;
}

MountResult CMount::PulseGuide(AXISID axis, double rateOffset, int32_t durationMs)
{
    if (!IsAxis(axis))
        return kMrFailed;
    // Too short a pulse is dropped and reported as kMrOk, without disturbing the task already on
    // the axis.
    if (durationMs < ZK::CTask_PulseGuide::kMinDurationMs)
        return kMrOk;
    taskManager.StopAxisTasks(axis);
    taskManager.Start(std::make_unique<ZK::CTask_PulseGuide>(this, axis, rateOffset, durationMs));
    return kMrOk;
}

MountResult CMount::StopAxisOrTrack(AXISID axis)
{
    // Tracking takes over only when it is on and the mount's ShouldStartTracking allows it for
    // this axis; otherwise the axis is stopped.
    if (trackingOn && ShouldStartTracking(axis))
        return StartTracking();
    return StopAxis(axis);
}

MountResult CMount::SetAxisPosition(AXISID axis, double angle)
{
    if (!IsAxis(axis))
        return kMrFailed;
    // The read result is ignored: the check goes by axisStatus as it stands after the read. The
    // normalised angle is kept even when McSetPosition then fails.
    McReadStatus(axis);
    if (!(axisStatus[axis] & kAxisStopped))
        return kMrNotStopped;
    const double normalised = NormalizeAngleSigned(angle);
    axisAngle[axis] = normalised;
    return McSetPosition(axis, normalised);
}

MountResult CMount::SetAltitudeLimits(double lower, double upper)
{
    // Example: an upper limit of 100 degrees is clamped to 90 and kept; the lower one must then
    // lie strictly between -30 and 45 degrees.
    if (upper > kHighestUpperLimit)
        upper = kHighestUpperLimit;
    if (!(upper > kLowestUpperLimit))
        return kMrFailed;
    // The upper limit is kept even when the lower one is then refused.
    pitchLimit.upper = upper;
    if (!(lower > kLowestLowerLimit && lower < kLowestUpperLimit))
        return kMrFailed;
    pitchLimit.lower = lower;
    return kMrOk;
}

MountResult CMount::SetBacklash(AXISID axis, double angle)
{
    if (!IsAxis(axis) || !(angle >= 0.0 && angle <= kMaxBacklash))
        return kMrFailed;
    backlash[axis] = angle;
    return kMrOk;
}

MountResult CMount::SetGuideRate(AXISID axis, double rate)
{
    // The comparisons are negated so that a NaN value is refused; the rate is stored before the
    // hardware is told and stays stored if that fails.
    if (!IsAxis(axis) || !(std::fabs(rate) < kGuideRateLimit))
        return kMrFailed;
    guideRate[axis].Store(rate);
    return McApplyGuideRate(axis);
}

MountResult CMount::SetTracking(bool on)
{
    trackingOn = on;
    if (on)
        StartTracking();
    else
        StopTracking();
    return kMrOk;
}

MountResult CMount::SetTrackingMode(int32_t mode)
{
    trackingMode = mode;
    return kMrOk;
}

MountResult CMount::GetAxisPosition(AXISID axis, double* out)
{
    if (!IsAxis(axis))
        return kMrFailed;
    // out gets the stored angle even when the read fails, so a caller that ignores the result
    // reads the last known value.
    const MountResult r = McReadPosition(axis);
    *out = axisAngle[axis];
    return r;
}

MountResult CMount::GetSkyPosition(U_ASTRO_COORD* out)
{
    for (AXISID axis = 0; axis < 2; ++axis) {
        const MountResult r = McReadPosition(axis);
        if (r != kMrOk)
            return r;
    }
    U_ASTRO_COORD axes{axisAngle[0], axisAngle[1]};
    aligner->MountToSky(axes, *out, true);
    return kMrOk;
}

MountResult CMount::GetHorizontalPosition(U_ASTRO_COORD* out)
{
    double axes[2];
    for (AXISID axis = 0; axis < 2; ++axis) {
        const MountResult r = GetAxisPosition(axis, &axes[axis]);
        if (r != kMrOk)
            return r;
    }
    *out = aligner->MountToHorizontal({axes[0], axes[1]});
    return kMrOk;
}

MountResult CMount::GetAxisStatus(AXISID axis, AxisStatus* out)
{
    if (!IsAxis(axis))
        return kMrFailed;
    const MountResult r = McReadStatus(axis);
    // out is written only on success and keeps just the low five status bits.
    if (r == kMrOk)
        *out = axisStatus[axis] & 0x1F;
    return r;
}

MountResult CMount::GetMotionState(uint8_t* out)
{
    const Nullable<int32_t> state = taskManager.GetMotionState();
    *out = state.HasValue() ? static_cast<uint8_t>(state.Value() & 0x0F) : 0;
    return kMrOk;
}

bool CMount::IsPulseGuiding(AXISID axis)
{
    if (!IsAxis(axis))
        return false;
    bool pulsing = false;
    taskManager.VisitTask(axis, [&pulsing](ZK::CAxisMotionTask* task, Nullable<int32_t>) {
        pulsing = dynamic_cast<ZK::CTask_PulseGuide*>(task) != nullptr;
    });
    return pulsing;
}

MountResult CMount::Connect()
{
    const MountResult r = McConnect();
    if (r != kMrOk)
        return r;
    MountResult results[2];
    // An axis read as stopped is remembered so; any other result leaves the manager's state as it
    // was. The return prefers axis 1's failure.
    for (AXISID axis = 0; axis < 2; ++axis) {
        AxisStatus status = 0;
        results[axis] = GetAxisStatus(axis, &status);
        if (results[axis] == kMrOk && (status & kAxisStopped))
            taskManager.MarkAxisStopped(axis);
    }
    return results[1] != kMrOk ? results[1] : results[0];
}

MountResult CMount::GetAxesPosition(double out[2], const ZK::CancelCallback& cancel)
{
    if (cancel.IsCancelled())
        return kMrCancelled;
    const MountResult r = GetAxisPosition(0, &out[0]);
    if (r != kMrOk)
        return r;
    if (cancel.IsCancelled())
        return kMrCancelled;
    return GetAxisPosition(1, &out[1]);
}

MountResult CMount::GetAxesStatus(int32_t out[2], const ZK::CancelCallback& cancel)
{
    if (cancel.IsCancelled())
        return kMrCancelled;
    const MountResult r = GetAxisStatus(0, &out[0]);
    if (r != kMrOk)
        return r;
    if (cancel.IsCancelled())
        return kMrCancelled;
    return GetAxisStatus(1, &out[1]);
}

MountResult CMount::TakeUpBacklash(const ZK::CancelCallback& cancel, const Nullable<double>& rate0,
                                   const Nullable<double>& rate1, bool* tookUp)
{
    const Nullable<double>* requested[2] = {&rate0, &rate1};
    bool needs[2] = {false, false};
    int64_t ms[2] = {0, 0};
    for (AXISID i = 0; i < 2; ++i) {
        if (!backlashOn || !requested[i]->HasValue())
            continue;
        const double r = requested[i]->Value();
        // ms is the time the take-up rate needs to cover the backlash: with backlash 0.01 and
        // takeUpRate 0.001 it is 10000.
        ms[i] = static_cast<int64_t>(backlash[i] * 1000.0 / takeUpRate);
        // Needed only when that exceeds 20 ms, the requested direction differs from lastPositive
        // and the requested rate is slower than the take-up rate.
        needs[i] = ms[i] > kMinTakeUpMs && (r > 0) != lastPositive[i] && takeUpRate > std::fabs(r);
    }
    // Set before any motion, so it stays true when the take-up later fails or is cancelled.
    if (tookUp)
        *tookUp = needs[0] || needs[1];
    if (!needs[0] && !needs[1])
        return kMrOk;

    for (AXISID i = 0; i < 2; ++i) {
        if (!needs[i])
            continue;
        if (cancel.IsCancelled())
            return kMrCancelled;
        // Each axis runs at takeUpRate in the sign of its requested rate; both are started before
        // any wait.
        const double rate = requested[i]->Value() > 0 ? takeUpRate : -takeUpRate;
        const MountResult r = McSetAxisRate(i, rate, cancel);
        if (r != kMrOk)
            return r;
    }
    if (!needs[0] || !needs[1]) {
        const AXISID only = needs[0] ? 0 : 1;
        // With one axis it runs for its ms and then stops; a true result from cancel.Wait means
        // the wait was cancelled.
        if (cancel.Wait(static_cast<uint32_t>(ms[only])))
            return kMrCancelled;
        return McStopAxis(only);
    }
    // Both axes: the shorter run stops first. Example ms0 3000, ms1 1200: wait 1200, stop axis 1,
    // wait 1800, stop axis 0. Equal times stop axis 0 and then axis 1 with no extra wait.
    const AXISID first = ms[1] < ms[0] ? 1 : 0;
    const AXISID second = 1 - first;
    if (cancel.Wait(static_cast<uint32_t>(std::min(ms[0], ms[1]))))
        return kMrCancelled;
    const MountResult r = McStopAxis(first);
    if (r != kMrOk)
        return r;
    if (cancel.Wait(static_cast<uint32_t>(std::llabs(ms[0] - ms[1]))))
        return kMrCancelled;
    return McStopAxis(second);
}
