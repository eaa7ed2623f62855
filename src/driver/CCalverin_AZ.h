#pragma once

#include "driver/CMC_Calverin.h"

#include "mount/CAzMount.h"

// Controller of a two-axis alt-azimuth mount. On an adapter that loops RTS back to CTS it waits
// for CTS to drop before each attempt and raises RTS only for the attempt.
class CCalverin_AZ : public CMC_Calverin, public CAzMount {
public:
    CCalverin_AZ();
    ~CCalverin_AZ() override;

    MountResult ModelInit() override;
    double MountToMotorAngle(AXISID axis, double angle) override;
    double MotorToMountAngle(AXISID axis, double angle) override;

protected:
    bool ReadyToSend() override;
    void EndOfAttempt() override;
};
