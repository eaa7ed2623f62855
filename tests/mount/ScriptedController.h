#pragma once

#include "mount/CAzMount.h"
#include "mount/CEQMount.h"
#include "mount/CMount.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One call of a controller primitive as the scripted controller saw it.
struct McCall {
    std::string op; // "SetAxisRate", "StopAxis", "ReadStatus", ...
    AXISID axis = 0;
    double value = 0; // the rate, angle or flag the call carried
    int64_t tickMs = 0;
};

// A controller for tests: implements the mount's controller primitives, answers with queued
// results (0 when none is queued), records every call, and mimics what a controller does to
// the mount's axis state. Calls of an operation can be held until released, to look at a task
// in the middle of its work.
class ScriptedController : public virtual CMount {
public:
    ~ScriptedController() override;

    // The next results of an operation, in order; afterwards it answers 0 again.
    void QueueResults(const std::string& op, std::vector<MountResult> results);
    // Every call of the operation fails with this result until cleared with 0.
    void FailAlways(const std::string& op, MountResult result);
    // What ReadPosition and ReadStatus report for the axis.
    void SetReported(AXISID axis, double angle, AxisStatus status);
    // Angles that the next successful position reads of the axis report, one per read; the
    // last one stays reported afterwards.
    void QueueAngles(AXISID axis, std::vector<double> angles);

    std::vector<McCall> Calls() const;
    std::vector<McCall> CallsOf(const std::string& op) const;
    // Waits (up to 5 s) until the operation has been called n times in all.
    bool WaitForCalls(const std::string& op, size_t n) const;

    // Calls of the operation block until ReleaseCalls; HeldCount tells how many wait.
    void HoldCalls(const std::string& op);
    void ReleaseCalls(const std::string& op);
    bool WaitUntilHeld(const std::string& op, size_t n) const;

    MountResult McConnect() override;
    MountResult McReadPosition(AXISID axis) override;
    MountResult McReadStatus(AXISID axis) override;
    MountResult McSetAxisRate(AXISID axis, double rate, const ZK::CancelCallback& cancel) override;
    MountResult McStopAxis(AXISID axis) override;
    MountResult McApplyGuideRate(AXISID axis) override;
    MountResult McSetPosition(AXISID axis, double angle) override;

private:
    MountResult Enter(const std::string& op, AXISID axis, double value);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<McCall> calls_;
    std::map<std::string, std::deque<MountResult>> queued_;
    std::map<std::string, MountResult> always_;
    std::map<std::string, bool> held_;
    std::map<std::string, size_t> holding_;
    double reportedAngle_[2] = {0, 0};
    std::deque<double> queuedAngles_[2];
    AxisStatus reportedStatus_[2] = {kAxisStopped, kAxisStopped};
};

// A scripted controller on a mount kind of its own whose tracking operations only count.
class PlainScriptedMount : public ScriptedController {
public:
    ~PlainScriptedMount() override { StopAllTasks(); }

    MountResult StartTracking() override;
    MountResult StopTracking() override;
    bool ShouldStartTracking(AXISID axis) override;
    Nullable<int32_t> GetTrackingState() override { return {}; }
    void GotoEnded() override {}

    std::atomic<int> startTrackingCalls{0};
    std::atomic<int> stopTrackingCalls{0};
    std::atomic<bool> shouldTrack{true};
};

// The scripted controller on an equatorial and on an alt-azimuth mount.
class ScriptedEQMount : public ScriptedController, public CEQMount {
public:
    ~ScriptedEQMount() override { StopAllTasks(); }
};

class ScriptedAzMount : public ScriptedController, public CAzMount {
public:
    ~ScriptedAzMount() override { StopAllTasks(); }
};

// Sets the observer's latitude for the life of the object.
class LatitudeScope {
public:
    explicit LatitudeScope(double latitude);
    ~LatitudeScope();
    LatitudeScope(const LatitudeScope&) = delete;
    LatitudeScope& operator=(const LatitudeScope&) = delete;

private:
    double saved_;
};
