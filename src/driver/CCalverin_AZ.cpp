/*
 * Adapts the Calverin controller to a two-axis alt-azimuth mount. Mount and motor angles are
 * identical, and ModelInit only initialises both axes. ReadyToSend and EndOfAttempt bracket each
 * transfer attempt with RTS, and when the adapter loops RTS to CTS they first wait for CTS to
 * drop.
 */
#include "driver/CCalverin_AZ.h"

#include "foundation/TimeUtil.h"

namespace {

constexpr double kArrivalTolerance = 0.0014544410433286077;  // 300 arcseconds
constexpr double kApproachOffset = 0.01308996938995747;      // 0.75 degree
constexpr int kCtsRetries = 2;
constexpr int32_t kCtsWaitMs = 10;

}  // namespace

CCalverin_AZ::CCalverin_AZ()
{
    mountKind = 2;
    arrivalTolerance = kArrivalTolerance;
    approachOffset = kApproachOffset;
    leadTime = 0.0;
}

CCalverin_AZ::~CCalverin_AZ()
{
    StopAllTasks();
}

MountResult CCalverin_AZ::ModelInit()
{
    return InitialiseAxes();
}

double CCalverin_AZ::MountToMotorAngle(AXISID, double angle)
{
    return angle;
}

double CCalverin_AZ::MotorToMountAngle(AXISID, double angle)
{
    return angle;
}

bool CCalverin_AZ::ReadyToSend()
{
    CStreamComm* stream = Stream();
    if (!stream)
        return true;
    // If CTS is high, it is read up to two more times, 10 ms apart. If it is still high, the
    // attempt is refused and RTS is left untouched.
    if (!noRtsCtsLoop && stream->GetCTS()) {
        bool high = true;
        for (int retry = 0; retry < kCtsRetries && high; ++retry) {
            SleepMs(kCtsWaitMs);
            high = stream->GetCTS();
        }
        if (high)
            return false;
    }
    stream->SetRTS(true);
    return true;
}

void CCalverin_AZ::EndOfAttempt()
{
    if (CStreamComm* stream = Stream())
        stream->SetRTS(false);
}
