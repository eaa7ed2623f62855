/*
 * Gives fixed answers: not connected, an empty network name, and no settings page to open.
 */
#include "screens/WifiUtil.h"

namespace WifiUtil {

bool IsWifiConnected()
{
    return false;
}

std::string GetWifiSsid()
{
    return {};
}

bool CanOpenWifiSettings()
{
    return false;
}

void OpenWifiSettings() {}

} // namespace WifiUtil
