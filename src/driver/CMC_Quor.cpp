#include "driver/CMC_Quor.h"

namespace {

constexpr int32_t kLineBaud = 115200;

}  // namespace

CMC_Quor::CMC_Quor()
{
    singleAxis = true;
    noEchoProbe = true;
}

CMC_Quor::~CMC_Quor()
{
    StopAllTasks();
}

MountResult CMC_Quor::ModelInit()
{
    return InitialiseAxes();
}

double CMC_Quor::MountToMotorAngle(AXISID, double angle)
{
    return angle;
}

double CMC_Quor::MotorToMountAngle(AXISID, double angle)
{
    return angle;
}

void CMC_Quor::LineSetup()
{
    if (CStreamComm* stream = Stream())
        stream->SetBaud(kLineBaud);
}
