/*
 * Adapts the Calverin controller to a two-axis equatorial mount. The first axis's motor angle runs
 * a quarter turn ahead of its mount angle. The line keeps RTS raised from setup onward. ModelInit
 * writes home positions only to axes whose status reports them uninitialised, and then initialises
 * both axes.
 */
#include "driver/CCalverin_EQ.h"

#include <cmath>

namespace {

constexpr double kArrivalTolerance = 0.0005817764173314432;  // 120 arcseconds
constexpr double kApproachOffset = 0.005817764173314431;     // 1200 arcseconds

}  // namespace

CCalverin_EQ::CCalverin_EQ()
{
    // McConnect overwrites this flag from its own loop test, so the value set here holds only
    // until connecting.
    noRtsCtsLoop = true;
    mountKind = 3;
    isEquatorial = true;
    arrivalTolerance = kArrivalTolerance;
    approachOffset = kApproachOffset;
    leadTime = 0.0;
}

CCalverin_EQ::~CCalverin_EQ()
{
    // Tasks call the primitives: stop them before the transport and its stream go.
    StopAllTasks();
}

MountResult CCalverin_EQ::ModelInit()
{
    if (const MountResult r = ReadStatus(0); r != kMrOk)
        return r;
    if (axisStatus[0].load() & kAxisNotInitialised) {
        // Through MountToMotorAngle, −π/2 on the first axis becomes motor angle 0, that is, zero
        // counts from the offset.
        if (const MountResult r = SetPosition(0, -M_PI / 2); r != kMrOk)
            return r;
    }
    if (const MountResult r = ReadStatus(1); r != kMrOk)
        return r;
    if (axisStatus[1].load() & kAxisNotInitialised) {
        if (const MountResult r = SetPosition(1, M_PI / 2); r != kMrOk)
            return r;
    }
    return InitialiseAxes();
}

double CCalverin_EQ::MountToMotorAngle(AXISID axis, double angle)
{
    // For example, a mount angle of 0 on axis 0 becomes motor angle π/2, and MotorToMountAngle
    // subtracts the same quarter turn back.
    return axis == 0 ? angle + M_PI / 2 : angle;
}

double CCalverin_EQ::MotorToMountAngle(AXISID axis, double angle)
{
    return axis == 0 ? angle - M_PI / 2 : angle;
}

void CCalverin_EQ::LineSetup()
{
    if (CStreamComm* stream = Stream())
        stream->SetRTS(true);
}

bool CCalverin_EQ::ReadyToSend()
{
    // RTS is raised again before every attempt and never lowered here, since this variant does not
    // override EndOfAttempt.
    if (CStreamComm* stream = Stream())
        stream->SetRTS(true);
    return true;
}
