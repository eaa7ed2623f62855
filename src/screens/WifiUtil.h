#pragma once

#include <string>

// The computer's WiFi as the connect popup asks about it. This desktop build has no WiFi
// query: it reports no WiFi network, so the popup's WiFi row stays hidden.
namespace WifiUtil {

bool IsWifiConnected();
// The current network's name; empty when there is none.
std::string GetWifiSsid();
bool CanOpenWifiSettings();
void OpenWifiSettings();

} // namespace WifiUtil
