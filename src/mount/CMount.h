#pragma once

#include "CAxisMotionTaskManager.h"
#include "CancelCallback.h"
#include "LockedValue.h"
#include "MountResult.h"

#include "astro/AstroCoord.h"
#include "astro/CAligner.h"
#include "astro/SkyHelpers.h"
#include "foundation/Exception.h"
#include "foundation/Nullable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Status word of one axis, as last read from the controller or last commanded.
using AxisStatus = int32_t;
inline constexpr AxisStatus kAxisStopped = 0x01;
inline constexpr AxisStatus kAxisRunning = 0x02;  // at a rate
inline constexpr AxisStatus kAxisGoto = 0x04;
inline constexpr AxisStatus kAxisPositive = 0x08; // moving (or last moved) in the positive direction
inline constexpr AxisStatus kAxisHighSpeed = 0x10;
inline constexpr AxisStatus kAxisNotInitialised = 0x20; // never leaves the mount

// Motion state bits of the task manager, per axis and combined.
inline constexpr int32_t kMotionStopped = 0x01;
inline constexpr int32_t kMotionTracking = 0x02;
inline constexpr int32_t kMotionGoto = 0x04;
inline constexpr int32_t kMotionSlewing = 0x08; // at a commanded rate, pulse guiding included

// A per-mount value that a controller operation sends to the controller.
template <typename T>
struct ControllerSetting {
    bool isSet = false;
    bool isApplied = false; // set by the operation that sent the value
    T value{};

    // The value for sending; "Read null" when there is none.
    const T& Get() const
    {
        if (!isSet)
            throw Exception("Read null");
        return value;
    }

    // Stores a value; a different value is no longer applied.
    void Store(const T& v)
    {
        if (!isSet || !(value == v))
            isApplied = false;
        value = v;
        isSet = true;
    }
};

// The mount as the rest of the system sees it: the axis state read from the controller, the
// mount's settings, and the motion-task manager that runs every movement on a worker thread.
//
// The controller primitives (Mc...) are implemented by a concrete controller; the defaults
// answer 300 (not supported). The mount kinds (CAzMount, CEQMount) supply the tracking
// operations.
//
// Threads: the primitives write axisAngle, axisStatus, currentRate and lastPositive from
// whichever thread calls them (the main thread or a task's worker), so these are atomics or
// locked values; the settings the tasks read (backlash, trackingOn, trackingMode) are atomics.
//
// Destruction: a concrete controller's destructor must call StopAllTasks() first, before any
// of its own parts (transport, stream) go, since running tasks call its primitives. ~CMount
// calls it again as a last guard, when the controller's parts are already gone.
class CMount {
public:
    CMount();
    virtual ~CMount();
    CMount(const CMount&) = delete;
    CMount& operator=(const CMount&) = delete;

    // Controller primitives.
    virtual MountResult McConnect() = 0;
    virtual MountResult McReadPosition(AXISID axis);  // refreshes axisAngle
    virtual MountResult McReadStatus(AXISID axis);    // refreshes axisStatus
    virtual MountResult McSetAxisRate(AXISID axis, double rate, const ZK::CancelCallback& cancel);
    virtual MountResult McGotoAxis(AXISID axis, double target);
    virtual MountResult McStopAxis(AXISID axis);
    virtual MountResult McSetPosition(AXISID axis, double angle);
    virtual MountResult McApplyAxisOption(AXISID axis);
    virtual MountResult McApplyLevel();
    virtual MountResult McSetAuxOutput(bool on);
    virtual MountResult McApplyGuideRate(AXISID axis);
    virtual MountResult McStopAllAndWait(const ZK::CancelCallback& cancel);

    // Launchers: stop the tasks on the axis, start a task, return at once.
    virtual MountResult StopAxis(AXISID axis);
    virtual MountResult StartAxisSlew(AXISID axis, double rate, std::function<void(long)> onEnd);
    virtual MountResult PulseGuide(AXISID axis, double rateOffset, int32_t durationMs);
    virtual MountResult StopAxisOrTrack(AXISID axis);

    // Tracking, by mount kind.
    virtual MountResult StartTracking() = 0;
    virtual MountResult StopTracking() = 0;
    virtual bool ShouldStartTracking(AXISID axis) = 0;
    virtual Nullable<int32_t> GetTrackingState() = 0;
    virtual void GotoEnded() = 0;

    // Setters.
    virtual MountResult SetAxisPosition(AXISID axis, double angle);
    virtual MountResult SetAltitudeLimits(double lower, double upper);
    virtual MountResult SetBacklash(AXISID axis, double angle);
    virtual MountResult SetGuideRate(AXISID axis, double rate);
    virtual MountResult SetTracking(bool on);
    virtual MountResult SetTrackingMode(int32_t mode);

    // Queries.
    virtual MountResult GetAxisPosition(AXISID axis, double* out);
    // Hour angle and declination (pointing frame) of the axes, through the pointing model.
    virtual MountResult GetSkyPosition(U_ASTRO_COORD* out);
    // Azimuth and altitude of the axes.
    virtual MountResult GetHorizontalPosition(U_ASTRO_COORD* out);
    virtual MountResult GetAxisStatus(AXISID axis, AxisStatus* out);
    virtual MountResult GetMotionState(uint8_t* out);
    virtual bool IsPulseGuiding(AXISID axis);

    // The connect sequence as the mount sees it: the controller's, then the stopped axes
    // become MotionState 1.
    MountResult Connect();
    MountResult GetAxesPosition(double out[2], const ZK::CancelCallback& cancel);
    MountResult GetAxesStatus(int32_t out[2], const ZK::CancelCallback& cancel);

    // Runs the axes whose direction changes at the take-up rate for the time their backlash
    // needs, before that motion is commanded; an empty rate leaves the axis alone.
    MountResult TakeUpBacklash(const ZK::CancelCallback& cancel, const Nullable<double>& rate0,
                               const Nullable<double>& rate1, bool* tookUp);

    // Stops and joins every task of the mount, also those still running their continuations.
    void StopAllTasks();

    ZK::CAxisMotionTaskManager taskManager;
    // The pointing model, made by the mount kind on pitchLimit.
    std::unique_ptr<CAligner> aligner;

    int32_t mountKind = -1; // -1 unknown, 2 alt-azimuth, 3 equatorial
    bool isEquatorial = false;
    bool singleAxis = false;
    uint8_t featureFlags = 0;

    std::atomic<double> axisAngle[2] = {0.0, 0.0};
    std::atomic<AxisStatus> axisStatus[2] = {kAxisStopped, kAxisStopped};
    ControllerSetting<double> guideRate[2];
    ControllerSetting<bool> axisOption[2];
    ControllerSetting<double> level;
    std::atomic<int32_t> trackingMode{0};
    std::atomic<bool> trackingOn{false};
    bool retryStop = true; // StopAxis stops through a retrying task
    LockedValue<Nullable<double>> currentRate[2];
    std::atomic<bool> lastPositive[2] = {true, true};
    std::atomic<double> backlash[2] = {0.0, 0.0};
    const bool backlashOn = true;
    const double takeUpRate = 64 * kSiderealRate;
    PITCH_LIMIT pitchLimit; // 0 and 75 degrees
    double arrivalTolerance = 0.0005817764173314432;
    double approachOffset = 0.0;
    double finalOffset = 0.0;
    double leadTime = 0.0;
    bool limitSecondAxisTurn = false;

protected:
    static bool IsAxis(AXISID axis) { return axis == 0 || axis == 1; }
};
