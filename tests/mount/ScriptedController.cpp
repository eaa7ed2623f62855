/*
 * Implements the scripted controller for the mount tests: each controller primitive goes through
 * Enter, which records the call, can block it while held, and returns the next queued result, else
 * a standing failure, else kMrOk. On success, the primitives update the reported angle and status
 * and the mount's own axis fields the way a controller would, so later reads see the motion. One
 * mutex guards all script state, and one condition variable wakes both the callers waiting for
 * calls and the held callers. LatitudeScope swaps the observer latitude in the shared location for
 * its lifetime.
 */
#include "ScriptedController.h"

#include "astro/CLocation.h"
#include "foundation/TimeUtil.h"
#include "support/TestTimes.h"

#include <chrono>

ScriptedController::~ScriptedController()
{
    // Tasks call the primitives below: stop them while this part still exists.
    StopAllTasks();
}

void ScriptedController::QueueResults(const std::string& op, std::vector<MountResult> results)
{
    std::lock_guard lock(mutex_);
    // operator[] creates an empty queue on first use; new results are appended after any still
    // queued.
    auto& q = queued_[op];
    q.insert(q.end(), results.begin(), results.end());
}

void ScriptedController::FailAlways(const std::string& op, MountResult result)
{
    std::lock_guard lock(mutex_);
    // A queued result is still used before this one.
    always_[op] = result;
}

void ScriptedController::SetReported(AXISID axis, double angle, AxisStatus status)
{
    std::lock_guard lock(mutex_);
    reportedAngle_[axis] = angle;
    reportedStatus_[axis] = status;
}

void ScriptedController::QueueAngles(AXISID axis, std::vector<double> angles)
{
    std::lock_guard lock(mutex_);
    queuedAngles_[axis].insert(queuedAngles_[axis].end(), angles.begin(), angles.end());
}

void ScriptedController::SetGotoLanding(AXISID axis, double error)
{
    std::lock_guard lock(mutex_);
    gotoLanding_[axis] = error;
}

void ScriptedController::SetGotoBusyReads(int reads)
{
    std::lock_guard lock(mutex_);
    gotoBusyReads_ = reads;
}

std::vector<McCall> ScriptedController::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<McCall> ScriptedController::CallsOf(const std::string& op) const
{
    std::vector<McCall> out;
    for (const McCall& c : Calls())
        if (c.op == op)
            out.push_back(c);
    return out;
}

bool ScriptedController::WaitForCalls(const std::string& op, size_t n) const
{
    std::unique_lock lock(mutex_);
    // Counts the matching calls under the lock each time the condition variable wakes, up to the
    // shared test wait limit.
    return changed_.wait_for(lock, std::chrono::milliseconds(test_times::kWaitLimitMs), [&] {
        size_t count = 0;
        for (const McCall& c : calls_)
            count += c.op == op;
        return count >= n;
    });
}

void ScriptedController::HoldCalls(const std::string& op)
{
    std::lock_guard lock(mutex_);
    held_[op] = true;
}

void ScriptedController::ReleaseCalls(const std::string& op)
{
    std::lock_guard lock(mutex_);
    held_[op] = false;
    // Wakes every caller blocked in Enter on this operation.
    changed_.notify_all();
}

bool ScriptedController::WaitUntilHeld(const std::string& op, size_t n) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(test_times::kWaitLimitMs), [&] {
        const auto it = holding_.find(op);
        return it != holding_.end() && it->second >= n;
    });
}

MountResult ScriptedController::Enter(const std::string& op, AXISID axis, double value)
{
    std::unique_lock lock(mutex_);
    // The call is recorded before any hold, so WaitForCalls also sees calls that are being held.
    calls_.push_back({op, axis, value, GetTickMs()});
    changed_.notify_all();
    if (held_[op]) {
        // holding_ counts the callers blocked right now, for WaitUntilHeld; the wait releases the
        // mutex, so other calls and the test can go on.
        ++holding_[op];
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_[op]; });
        --holding_[op];
    }
    // Queued results take priority over FailAlways, and with neither, the call succeeds.
    auto& q = queued_[op];
    if (!q.empty()) {
        const MountResult r = q.front();
        q.pop_front();
        return r;
    }
    const auto it = always_.find(op);
    return it == always_.end() ? kMrOk : it->second;
}

MountResult ScriptedController::McConnect()
{
    return Enter("Connect", 0, 0);
}

MountResult ScriptedController::McReadPosition(AXISID axis)
{
    const MountResult r = Enter("ReadPosition", axis, 0);
    if (r == kMrOk) {
        std::lock_guard lock(mutex_);
        // Each successful read takes one queued angle; once the queue is empty, the last angle
        // stays reported.
        if (!queuedAngles_[axis].empty()) {
            reportedAngle_[axis] = queuedAngles_[axis].front();
            queuedAngles_[axis].pop_front();
        }
        axisAngle[axis] = reportedAngle_[axis];
    }
    return r;
}

MountResult ScriptedController::McReadStatus(AXISID axis)
{
    const MountResult r = Enter("ReadStatus", axis, 0);
    if (r == kMrOk) {
        std::lock_guard lock(mutex_);
        // After a goto, the first gotoBusyReads_ status reads still report kAxisGoto, and the next
        // read turns it into stopped while keeping the direction bit; with 2 busy reads, reads one
        // and two show goto and read three shows stopped.
        if (busyReadsLeft_[axis] > 0)
            --busyReadsLeft_[axis];
        else if (reportedStatus_[axis] & kAxisGoto)
            reportedStatus_[axis] = kAxisStopped | (reportedStatus_[axis] & kAxisPositive);
        axisStatus[axis] = reportedStatus_[axis];
    }
    return r;
}

MountResult ScriptedController::McSetAxisRate(AXISID axis, double rate, const ZK::CancelCallback&)
{
    const MountResult r = Enter("SetAxisRate", axis, rate);
    if (r != kMrOk)
        return r;
    currentRate[axis].Store(rate);
    // A rate of 0 counts as the negative direction, since only rates above 0 set lastPositive.
    lastPositive[axis] = rate > 0;
    // The mount's status and the reported status both follow the rate, so a later ReadStatus
    // agrees.
    const AxisStatus status = (rate == 0 ? kAxisStopped : kAxisRunning) | (rate > 0 ? kAxisPositive : 0);
    axisStatus[axis] = status;
    std::lock_guard lock(mutex_);
    reportedStatus_[axis] = status;
    return r;
}

MountResult ScriptedController::McStopAxis(AXISID axis)
{
    const MountResult r = Enter("StopAxis", axis, 0);
    if (r != kMrOk)
        return r;
    // Only the reported status changes; axisStatus waits for the next ReadStatus.
    currentRate[axis].Store(0.0);
    std::lock_guard lock(mutex_);
    reportedStatus_[axis] = kAxisStopped | (reportedStatus_[axis] & kAxisPositive);
    return r;
}

MountResult ScriptedController::McApplyGuideRate(AXISID axis)
{
    // The call records the guide rate value it applies.
    const MountResult r = Enter("ApplyGuideRate", axis, guideRate[axis].Get());
    if (r == kMrOk)
        guideRate[axis].isApplied = true;
    return r;
}

MountResult ScriptedController::McSetPosition(AXISID axis, double angle)
{
    const MountResult r = Enter("SetPosition", axis, angle);
    // On success, the base version stores the angle.
    return r == kMrOk ? CMount::McSetPosition(axis, angle) : r;
}

MountResult ScriptedController::McGotoAxis(AXISID axis, double target)
{
    const MountResult r = Enter("GotoAxis", axis, target);
    if (r != kMrOk)
        return r;
    std::lock_guard lock(mutex_);
    // The direction is judged from the last reported angle, before that angle is replaced by the
    // target plus the configured landing error.
    const bool positive = target > reportedAngle_[axis];
    reportedAngle_[axis] = target + gotoLanding_[axis];
    busyReadsLeft_[axis] = gotoBusyReads_;
    reportedStatus_[axis] = (gotoBusyReads_ > 0 ? kAxisGoto : kAxisStopped) | (positive ? kAxisPositive : 0);
    // The mount sees kAxisGoto at once, even when no busy reads are configured, and currentRate
    // becomes unknown.
    axisStatus[axis] = kAxisGoto | (positive ? kAxisPositive : 0);
    currentRate[axis].Store({});
    return r;
}

MountResult ScriptedController::McStopAllAndWait(const ZK::CancelCallback& cancel)
{
    const MountResult r = Enter("StopAllAndWait", 0, 0);
    // Cancellation is checked only after the stop succeeds.
    if (r == kMrOk && cancel.IsCancelled())
        return kMrCancelled;
    return r;
}

MountResult ScriptedController::McApplyAxisOption(AXISID axis)
{
    // The call records the option as 1 or 0.
    const MountResult r = Enter("ApplyAxisOption", axis, axisOption[axis].Get() ? 1 : 0);
    if (r == kMrOk)
        axisOption[axis].isApplied = true;
    return r;
}

MountResult PlainScriptedMount::StartTracking()
{
    ++startTrackingCalls;
    return kMrOk;
}

MountResult PlainScriptedMount::StopTracking()
{
    ++stopTrackingCalls;
    return kMrOk;
}

bool PlainScriptedMount::ShouldStartTracking(AXISID)
{
    return shouldTrack;
}

// Saves the current latitude so the destructor can put it back.
LatitudeScope::LatitudeScope(double latitude) : saved_(GetLocation()->latitude)
{
    GetLocation()->latitude = latitude;
}

LatitudeScope::~LatitudeScope()
{
    GetLocation()->latitude = saved_;
}
