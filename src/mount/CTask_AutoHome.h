#pragma once

#include "CAxisMotionTask.h"

#include "foundation/Nullable.h"

#include <cstdint>
#include <functional>

class CMount;

namespace ZK {

// The two home-capture commands of the controller, as the home search uses them: arm the
// capture, and read it back (the raw value and the angle it stands for).
struct HomeCaptureCommands {
    std::function<MountResult(AXISID)> arm;
    std::function<MountResult(AXISID, double* angle, int32_t* raw)> read;
};

// Finds the home sensor of one axis, drives the axis to the sensor's edge plus a home offset
// and defines the axis position there (-90 degrees on axis 0, +90 degrees on axis 1). The edge
// is always measured crossing it in the negative direction from the sensor's high side.
//
// The search never gives up by itself: every failed step is retried every 100 ms until it
// succeeds or the task is cancelled (105). The axis option, when applied and on, is switched
// off for the search and back on at the end, whatever the result.
class CTask_AutoHome : public CAxisMotionTask {
public:
    static constexpr double kProbeStep = 0.08726646259971647;   // 5 degrees
    static constexpr double kSearchRate = 0.058336926761771254; // 800 x sidereal, rad/s
    static constexpr uint32_t kRetryMs = 100;
    static constexpr uint32_t kRunPastEdgeMs = 500;
    static constexpr int kCaptureFailuresPassed = 5;
    static constexpr int32_t kCaptureHigh = 0xFFFFFF; // right after arming: the sensor is high
    static constexpr int32_t kCaptureLow = 0;         // ... low

    CTask_AutoHome(CMount* mount, HomeCaptureCommands capture, std::function<void(long)> completion, AXISID axis,
                   double homeOffset)
        : mount(mount), capture(std::move(capture)), completion(std::move(completion)), axis(axis),
          homeOffset(homeOffset)
    {
    }

    MotionTaskControl GetControl() const override;

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    MountResult Search(double& captured);
    MountResult GotoAndWait(double angle);
    // A relative move, or an absolute one approached from below.
    MountResult MoveAxis(bool relative, double angle);
    MountResult ReadHomeLevel(bool& high);
    // Probes 5 degrees either side, moves clear of a level change and reports the level there.
    MountResult ProbeHomeLevel(bool& high);
    // Runs the axis until the sensor's edge is captured, then stops it.
    MountResult SearchHomeEdge(bool positive, double* captured);
    // Repeats the step until it gives 0, reporting a retry and waiting after every failure;
    // 105 when a cancel is requested before an attempt or during a wait.
    MountResult WithRetry(const std::function<MountResult()>& step);
    bool Cancelled() const;

    CMount* const mount;
    const HomeCaptureCommands capture;
    const std::function<void(long)> completion;
    const AXISID axis;
    const double homeOffset; // added to the captured edge angle
    Nullable<bool> savedOption; // the axis option's value when the run switched it off
};

} // namespace ZK
