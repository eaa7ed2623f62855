/*
 * Runs the LAN search for trackers by broadcast and optionally reads each device's name. It builds
 * the search request from the stored time-out with a fixed resend count. The name callback opens
 * its own controller per device, so a name query never shares a stream with another connection.
 */
#include "driver/QuorFinder.h"

#include "driver/CMC_Quor.h"
#include "link/ConnectorUtil.h"

namespace {

// Gives each search request up to three attempts.
constexpr int32_t kSearchResends = 2;

} // namespace

ConnectionInfo LanSearchRequest()
{
    ConnectionInfo request;
    request.commType = kCommNetwork;
    request.resends = kSearchResends;
    request.timeoutMs = ConnectorUtil::Instance().GetTimeoutMs();
    return request;
}

std::vector<FoundDevice> FindDevices(bool queryNames)
{
    return FindDevices(queryNames, LanSearchRequest());
}

std::vector<FoundDevice> FindDevices(bool queryNames, const ConnectionInfo& request)
{
    // Passing no callback skips the name queries altogether.
    return BroadcastSearch(request, queryNames ? &ReadDeviceName : nullptr, nullptr);
}

std::string ReadDeviceName(void*, ConnectionInfo request, int32_t)
{
    // Private to this call: the application's own connection is never touched.
    CMC_Quor controller;
    controller.Open(ToStreamSettings(request));
    // Set after Open; the resend count matters only once the name read transacts.
    controller.resends = request.resends;
    std::string name;
    // The result is not checked, so on a failed read the caller gets whatever the name holds after
    // the call.
    controller.ReadDeviceName(name);
    return name;
}

std::string FirstFoundDeviceIp()
{
    // Names are not queried, because only the address is needed here.
    const std::vector<FoundDevice> found = FindDevices(false);
    return found.empty() ? std::string() : found.front().ip;
}
