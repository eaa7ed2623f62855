/*
 * Drives both axes to a goto target, which is either fixed axis angles or a sky point whose hour
 * angle advances at the sidereal rate from the task's start. Run stops all axes, then runs passes
 * of ApproachTarget. Each pass reads the axes, posts progress, and, when still away, commands axis
 * 1 and then axis 0 through ApproachAxis and waits in ApproachTarget_WaitStop until no axis is in
 * goto. startTick and overshootDone carry over between passes. TaskEnd reports the result on the
 * main thread and, on success, continues by switching tracking on for a sky target or off for an
 * axes goto.
 */
#include "CTask_Goto.h"

#include "CMount.h"

#include "astro/AstroTime.h"
#include "astro/SkyHelpers.h"
#include "foundation/TimeUtil.h"

#include <cmath>

namespace ZK {

namespace {

constexpr double kOneDegree = 0.017453292519943295;

} // namespace

MotionTaskControl CTask_Goto::GetControl() const
{
    MotionTaskControl c;
    c.controlsAxis0 = true;
    c.controlsAxis1 = true;
    c.runningState = kMotionGoto;
    c.endState = kMotionStopped;
    return c;
}

MountResult CTask_Goto::Run()
{
    // Taken before the stop, so that a sky target's advance includes the time the stop took.
    startTick = GetTickMs();
    const CancelCallback cancel = LCreateCancelCallback(asyncTask);
    for (;;) {
        const MountResult r = mount->McStopAllAndWait(cancel);
        if (r == kMrOk)
            break;
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(true);
        // A failed stop is retried every kPassRetryMs until it succeeds or the task is cancelled.
        if (asyncTask->WaitForCancel(kPassRetryMs))
            return kMrCancelled;
    }
    // Seven moving passes, then one that only looks: the result says whether the axes are
    // really within the tolerance.
    for (int pass = 0;;) {
        const bool mayMove = pass < kMovingPasses;
        bool arrived = false;
        const MountResult r = ApproachTarget(arrived, mayMove);
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(r != kMrOk);
        if (r != kMrOk) {
            if (asyncTask->WaitForCancel(kPassRetryMs))
                return kMrCancelled;
            // A failed pass does not count toward the moving passes.
            continue; // the same pass again
        }
        if (arrived)
            return kMrOk;
        if (!mayMove)
            return kMrFailed;
        ++pass;
    }
}

U_ASTRO_COORD CTask_Goto::TargetAxes(U_ASTRO_COORD near, double seconds)
{
    // Axis angles are used as given. A sky target moves seconds × kSiderealRate in hour angle and
    // is mapped to the axis solution nearest near.
    if (axesGoto)
        return target;
    U_ASTRO_COORD sky{target.a + seconds * kSiderealRate, target.b};
    U_ASTRO_COORD axes;
    mount->aligner->SkyToMountNear(sky, near, axes, true);
    return axes;
}

void CTask_Goto::PostProgress(U_ASTRO_COORD position, double distance)
{
    // The callback is copied into the posted closure and runs on the main thread.
    asyncTask->TaskPostOnMain([callback = onProgress, position, distance] { callback(position, distance); });
}

MountResult CTask_Goto::ApproachTarget(bool& arrived, bool mayMove)
{
    const CancelCallback cancel = LCreateCancelCallback(asyncTask);
    double read[2];
    const MountResult r = mount->GetAxesPosition(read, cancel);
    if (r != kMrOk)
        return r;
    const U_ASTRO_COORD current{read[0], read[1]};
    const double elapsed = static_cast<double>(GetTickMs() - startTick) / 1000.0;
    U_ASTRO_COORD targetAxes = TargetAxes(current, elapsed);
    const double distance = AngularDistance(current, targetAxes);

    if (onProgress) {
        U_ASTRO_COORD position = current;
        if (!axesGoto) {
            // The model corrects the angles it is given in place: hand it a copy, so that the
            // rest of the pass works with the angles as read.
            U_ASTRO_COORD corrected = current;
            mount->aligner->MountToSky(corrected, position, true);
        }
        PostProgress(position, distance);
    }

    const double tolerance = mount->arrivalTolerance;
    // For an axes goto, axis 0 alone must also be within the tolerance, whatever the combined
    // distance says.
    const bool away = distance > tolerance || (axesGoto && std::fabs(current.a - targetAxes.a) > tolerance);
    if (!away) {
        arrived = true;
        return kMrOk;
    }
    // The looking-only pass reports not arrived, and Run then returns failed.
    if (!mayMove)
        return kMrOk;

    if (!axesGoto)
        targetAxes = TargetAxes(current, elapsed + mount->leadTime);
    MountResult m = ApproachAxis(1, current.b, targetAxes.b);
    if (m != kMrOk)
        return m;
    m = ApproachAxis(0, current.a, targetAxes.a);
    if (m != kMrOk)
        return m;
    return ApproachTarget_WaitStop(targetAxes);
}

MountResult CTask_Goto::ApproachAxis(AXISID axis, double current, double goal)
{
    const double d = goal - current;
    const double tolerance = mount->arrivalTolerance;
    if (std::fabs(d) < tolerance)
        return kMrOk;
    bool overshoot = false;
    double to;
    // The move goes to one degree short of half a turn in the direction of d; later passes cover
    // the rest.
    if (axis == 1 && mount->isEquatorial && mount->limitSecondAxisTurn && std::fabs(d) > kPi) {
        // Never more than about half a turn of the second axis in one move.
        to = d > 0 ? current + kPi - kOneDegree : current - kPi + kOneDegree;
    } else if (d < 0 && !overshootDone[axis]) {
        // The first negative move on an axis overshoots by approachOffset, so a later pass
        // finishes it moving positive. The flag is set only if the command succeeds.
        to = goal - mount->approachOffset;
        overshoot = true;
    } else {
        // For example, with finalOffset 0.01, d = 0.05 exceeds 0.012, so the axis stops 0.01
        // short. The next pass has d = 0.01 and goes to goal.
        to = d > 1.2 * mount->finalOffset ? goal - mount->finalOffset : goal;
    }
    to = mount->aligner->NormalizeAxisAngle(axis, to);
    if (asyncTask->IsCancelRequested())
        return kMrCancelled;
    const MountResult r = mount->McGotoAxis(axis, to);
    if (r == kMrOk && overshoot)
        overshootDone[axis] = true;
    return r;
}

MountResult CTask_Goto::ApproachTarget_WaitStop(U_ASTRO_COORD targetAxes)
{
    const CancelCallback cancel = LCreateCancelCallback(asyncTask);
    for (;;) {
        int32_t status[2] = {0, 0};
        const MountResult r = mount->GetAxesStatus(status, cancel);
        if (r == kMrCancelled)
            return kMrCancelled;
        ReportRetry(r != kMrOk);
        if (r != kMrOk) {
            // Status read failures are retried every kPollMs.
            if (asyncTask->WaitForCancel(kPollMs))
                return kMrCancelled;
            continue;
        }
        if (onProgress) {
            if (asyncTask->IsCancelRequested())
                return kMrCancelled;
            U_ASTRO_COORD position;
            MountResult read;
            if (axesGoto) {
                double axes[2];
                read = mount->GetAxesPosition(axes, cancel);
                position = {axes[0], axes[1]};
            } else {
                read = mount->GetSkyPosition(&position);
            }
            if (read == kMrOk)
                PostProgress(position, AngularDistance({mount->axisAngle[0], mount->axisAngle[1]}, targetAxes));
        }
        // Returns once neither axis reports goto.
        if (!((status[0] | status[1]) & kAxisGoto))
            return kMrOk;
        if (asyncTask->WaitForCancel(kPollMs))
            return kMrCancelled;
    }
}

CAxisMotionTask::Continuation CTask_Goto::TaskEnd(MountResult result)
{
    // GotoEnded runs for every result. The follow-up below runs only on success.
    mount->GotoEnded();
    if (onEnd)
        PostEndOnMain([callback = onEnd, result] { callback(result); });
    if (result != kMrOk)
        return {};
    CMount* const m = mount;
    const bool track = !axesGoto;
    // The closure holds only the mount pointer and the flag, and runs after the task has ended.
    return [m, track] { m->SetTracking(track); };
}

} // namespace ZK
