#pragma once

#include "CAxisMotionTask.h"

#include "astro/AstroCoord.h"

#include <cstdint>
#include <functional>

class CMount;

namespace ZK {

// Moves both axes to a sky position (hour angle, declination) or to a pair of axis angles in
// passes: read the axes, command a goto of each axis outside the arrival tolerance, wait for
// both to stop. The first negative move of an axis overshoots by the mount's approach offset,
// so the last approach is always made in the positive direction. After a sky goto that
// arrived, tracking is switched on; after an axis goto, off.
//
// Result: 0 when a pass found the axes within the tolerance, 105 when cancelled, and 4 when
// the axes are still outside it after the last moving pass, so that a caller never believes
// the mount arrived when it did not. Controller failures are retried, never returned.
class CTask_Goto : public CAxisMotionTask {
public:
    static constexpr int kMovingPasses = 7;
    static constexpr uint32_t kPassRetryMs = 500;
    static constexpr uint32_t kPollMs = 200;

    CTask_Goto(CMount* mount, std::function<void(long)> onEnd, U_ASTRO_COORD target, bool axesGoto,
               std::function<void(U_ASTRO_COORD, double)> onProgress)
        : mount(mount), onEnd(std::move(onEnd)), target(target), axesGoto(axesGoto), onProgress(std::move(onProgress))
    {
    }

    MotionTaskControl GetControl() const override;

protected:
    MountResult Run() override;
    Continuation TaskEnd(MountResult result) override;

private:
    // One pass: measure, and unless arrived (or mayMove is false) move both axes and wait.
    MountResult ApproachTarget(bool& arrived, bool mayMove);
    MountResult ApproachAxis(AXISID axis, double current, double goal);
    MountResult ApproachTarget_WaitStop(U_ASTRO_COORD targetAxes);
    // The axes of the target; a sky target's hour angle is first advanced by seconds of
    // sidereal motion, and the pointing model picks the solution near the given axes.
    U_ASTRO_COORD TargetAxes(U_ASTRO_COORD near, double seconds);
    void PostProgress(U_ASTRO_COORD position, double distance);

    CMount* const mount;
    const std::function<void(long)> onEnd;
    const U_ASTRO_COORD target;
    const bool axesGoto;
    const std::function<void(U_ASTRO_COORD, double)> onProgress;
    int64_t startTick = 0;
    bool overshootDone[2] = {false, false};
};

} // namespace ZK
