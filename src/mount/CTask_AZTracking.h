#pragma once

#include "CAxisMotionTask.h"

#include "astro/AstroCoord.h"

class CMount;

namespace ZK {

// Alt-azimuth tracking: runs until stopped; every 5 s works out from the pointing model the
// rates both axes need to follow a sky point whose hour angle grows at the sky rate, corrects
// them by the axes' position error (proportional, at most 5 % of each nominal rate) and sends
// them to the controller.
class CTask_AZTracking : public CAxisMotionTask {
public:
    static constexpr double kPeriodS = 5.0;
    static constexpr uint32_t kRetryMs = 500;
    static constexpr double kProportionalGain = 0.03;
    // Weights of the integrated error and of the error's rate of change; nothing sets them.
    static constexpr double kIntegralGain = 0.0;
    static constexpr double kDerivativeGain = 0.0;
    static constexpr double kCorrectionLimit = 0.05;
    static constexpr double kReanchorDistance = 0.05235987755982988; // 3 degrees

    CTask_AZTracking(CMount* mount, int32_t trackingMode, double skyRate)
        : mount(mount), trackingMode(trackingMode), skyRate(skyRate)
    {
    }

    MotionTaskControl GetControl() const override;
    // The mode the task was started with; fixed for its life.
    int32_t TrackingMode() const { return trackingMode; }

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    MountResult StopAxes();
    void Anchor(const U_ASTRO_COORD& pos);
    MountResult Step();
    MountResult AxisRates(double rates[2]);

    CMount* const mount;
    const int32_t trackingMode;
    const double skyRate; // rad/s
    U_ASTRO_COORD anchorCoord;   // hour angle and declination of the tracked point at anchorTicks
    int64_t anchorTicks = 0;     // 100-ns ticks
    int64_t lastTicks = 0;
    double errorIntegral[2] = {0, 0}; // rad·s
    double lastError[2] = {0, 0};     // rad
    bool lastErrorValid = false;
};

} // namespace ZK
