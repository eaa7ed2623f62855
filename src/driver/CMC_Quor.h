#pragma once

#include "driver/CCalverin_EQ.h"

// Controller of the edition's single-axis equatorial tracker. The tracker's axis angle and motor
// angle are the same, and its line runs at 115200 baud, set before every transaction.
class CMC_Quor : public CCalverin_EQ {
public:
    CMC_Quor();
    ~CMC_Quor() override;

    // Initialises the axes; the tracker needs no home counts.
    MountResult ModelInit() override;
    double MountToMotorAngle(AXISID axis, double angle) override;
    double MotorToMountAngle(AXISID axis, double angle) override;

protected:
    void LineSetup() override;
};
