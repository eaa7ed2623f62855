#pragma once

// The entry point of the LAN search: finds the trackers on the local networks and, on
// request, asks each one for its stored name over a short-lived connection of its own.

#include "link/ConnectionInfo.h"
#include "link/LanBroadcast.h"

#include <cstdint>
#include <string>
#include <vector>

// Searches with the stored reply time-out ("cxn.timeoutms", read at each call); with
// queryNames every tracker found is asked for its name. Blocks the caller.
std::vector<FoundDevice> FindDevices(bool queryNames);

// The search's request as FindDevices makes it from the stored settings. A search run on a
// worker thread takes its request from here, read on the thread that owns the settings.
ConnectionInfo LanSearchRequest();
// The same search with a request made beforehand; touches no stored setting.
std::vector<FoundDevice> FindDevices(bool queryNames, const ConnectionInfo& request);

// The search's name callback: opens a tracker controller to the device's address, reads
// the stored name and closes it again. Empty when the read fails; no connect sequence
// runs, so nothing is set in the tracker.
std::string ReadDeviceName(void* context, ConnectionInfo request, int32_t value);

// The address of the first tracker found, empty when none answers.
std::string FirstFoundDeviceIp();
