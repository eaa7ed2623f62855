#pragma once

#include "driver/CMC_Calverin.h"

#include "mount/CEQMount.h"

// Controller of a two-axis equatorial mount. Its line keeps RTS raised; the first axis's motor
// angle is a quarter turn ahead of the mount angle.
class CCalverin_EQ : public CMC_Calverin, public CEQMount {
public:
    CCalverin_EQ();
    ~CCalverin_EQ() override;

    // Sets uninitialised axes to their home counts, then initialises both axes.
    MountResult ModelInit() override;
    double MountToMotorAngle(AXISID axis, double angle) override;
    double MotorToMountAngle(AXISID axis, double angle) override;

protected:
    void LineSetup() override;
    bool ReadyToSend() override;
};
