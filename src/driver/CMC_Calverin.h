#pragma once

#include "driver/CUART.h"
#include "driver/CalverinMath.h"
#include "driver/MotorCommand.h"

#include "mount/CMount.h"

#include <array>
#include <cstdint>

// The controller family's protocol and axis operations on top of the transport: frames requests,
// reads and judges replies, runs the connect sequence, and implements the mount's controller
// primitives, so that one driver object is transport, protocol and mount at once (CMount is a
// virtual base, shared with the mount geometry of the concrete variant).
//
// Two operations of the controller would clash with the mount's names in C++ and are therefore
// the primitives themselves: the connect sequence is McConnect (CMount::Connect runs it and then
// marks the stopped axes), and the decelerating stop is McStopAxis (CMount::StopAxis is the
// launcher of a retrying stop task).
class CMC_Calverin : public CUART, public virtual CMount {
public:
    using MotionMode = ::MotionMode;

    // Hands out the three parts of a firmware version.
    struct Version {
        uint8_t major = 0;
        uint8_t minor = 0;
        uint8_t model = 0;
    };

    // Position captured at the home sensor.
    struct HomeCapture {
        double angle = 0.0;
        int32_t raw = 0;
    };

    ~CMC_Calverin() override = default;

    // Requests.
    MountResult SendCommand(const MotorCommand& command, ByteVector* reply);
    MountResult SendFrame(const ByteVector& frame, int32_t axis, ByteVector* reply);
    MountResult InquireValue(const MotorCommand& command, int64_t& value);

    // Connect sequence and its inquiries.
    MountResult McConnect() override;
    bool ProbeEcho();
    MountResult InquireFeatures(bool* out);
    MountResult InquireCountsPerRev(int32_t axis);
    MountResult InquireTimerFrequency(int32_t axis);
    MountResult InquireHighSpeedRatio(int32_t axis);
    MountResult InquireStepsPerWorm(int32_t axis);

    // Controller operations behind the mount's primitives.
    virtual MountResult StopAllAndWait(const ZK::CancelCallback& cancel);
    virtual MountResult EnsureMotionMode(AXISID axis, double rate, const ZK::CancelCallback& cancel,
                                         bool* running);
    virtual MountResult ReadPosition(AXISID axis);
    virtual MountResult ReadStatus(AXISID axis);
    virtual MountResult SetAxisRate(AXISID axis, double rate, const ZK::CancelCallback& cancel);
    virtual MountResult GotoAxis(AXISID axis, double target);
    MountResult McStopAxis(AXISID axis) override;
    virtual MountResult SetPosition(AXISID axis, double angle);
    virtual MountResult ApplyAxisOption(AXISID axis);
    virtual MountResult ApplyLevel();
    virtual MountResult SetAuxOutput(bool on);
    virtual MountResult ApplyGuideRate(AXISID axis);
    // The variant's initialisation at the end of the connect sequence.
    virtual MountResult ModelInit() = 0;
    virtual double MountToMotorAngle(AXISID axis, double angle) = 0;
    virtual double MotorToMountAngle(AXISID axis, double angle) = 0;

    MountResult McReadPosition(AXISID axis) override { return ReadPosition(axis); }
    MountResult McReadStatus(AXISID axis) override { return ReadStatus(axis); }
    MountResult McSetAxisRate(AXISID axis, double rate, const ZK::CancelCallback& cancel) override
    {
        return SetAxisRate(axis, rate, cancel);
    }
    MountResult McGotoAxis(AXISID axis, double target) override { return GotoAxis(axis, target); }
    MountResult McSetPosition(AXISID axis, double angle) override { return SetPosition(axis, angle); }
    MountResult McApplyAxisOption(AXISID axis) override { return ApplyAxisOption(axis); }
    MountResult McApplyLevel() override { return ApplyLevel(); }
    MountResult McSetAuxOutput(bool on) override { return SetAuxOutput(on); }
    MountResult McApplyGuideRate(AXISID axis) override { return ApplyGuideRate(axis); }
    MountResult McStopAllAndWait(const ZK::CancelCallback& cancel) override
    {
        return StopAllAndWait(cancel);
    }

    // Single requests of the axis operations.
    MountResult SetMotionMode(AXISID axis, const MotionMode& mode);
    MountResult SetGotoSteps(AXISID axis, int32_t steps);
    MountResult SetBrakeSteps(AXISID axis, int32_t steps);
    MountResult SetStepPeriod(AXISID axis, int32_t period);
    MountResult StartMotion(AXISID axis);
    MountResult InitialiseAxes();
    MountResult InquireVersion(AXISID axis);
    // The stored version of the axis; "Read null Nullable" when it was never read.
    Version GetVersion(AXISID axis) const;

    // Operations nothing in the program calls; only their exchanges are fixed.
    MountResult InquireD(AXISID axis, int32_t* out);
    MountResult InquireQ45(bool selector, uint8_t out[3]);
    MountResult InquireQ3(double* a, int32_t* b);
    MountResult InquireQ6(double* a, double* b, double* c, double* d);
    MountResult SetW01(bool flag);
    MountResult SetW23(bool flag);
    MountResult ArmHomeCapture(AXISID axis);
    MountResult ReadHomeCapture(AXISID axis, HomeCapture* out);
    MountResult SendU(AXISID axis, int32_t value);

    // Per-axis constants from the connect sequence; 0 for an axis it did not ask.
    std::array<double, 2> countsPerRadian{};
    std::array<double, 2> radiansPerCount{};
    std::array<double, 2> periodFactor{};
    bool noEchoProbe = false;
    std::array<Nullable<MotionMode>, 2> cachedMode;
    std::array<int32_t, 2> timerFrequency{};
    std::array<int32_t, 2> stepsPerWorm{};
    std::array<int32_t, 2> highSpeedRatio{};
    std::array<int32_t, 2> brakeSteps{};
    std::array<int32_t, 2> fastGotoSteps{};
    bool skipWormInquiry = false;
    bool instantStop = false;

protected:
    CMC_Calverin() = default;

    bool ReadReply(ByteVector& reply) override;
    void LineSetup() override {}

private:
    MountResult InquireVersionWithRetry(AXISID axis);
    // The axes the connect sequence asks: the first, and the second unless single-axis.
    int32_t AxesAsked() const { return singleAxis ? 1 : 2; }
    static int32_t Index(AXISID axis) { return axis == 0 ? 0 : 1; }
};
