/*
 * Probes a device once over a temporary alt-azimuth controller and reads the first axis's version
 * on success.
 */
#include "driver/ProbeDevice.h"

#include "driver/CCalverin_AZ.h"

bool ProbeDevice(const ConnectionInfo& info, int32_t& version)
{
    const StreamSettings settings = ToStreamSettings(info);
    CCalverin_AZ controller;
    controller.resends = info.resends;
    controller.Open(settings);
    if (controller.InquireVersion(0) != kMrOk)
        return false;
    version = controller.version[0].Value();
    return true;
}
