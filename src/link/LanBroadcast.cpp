/*
 * Finds trackers on the local network. One search socket per local IPv4 address sends the request
 * to the broadcast target, and each socket's listener collects datagrams. Once every socket has
 * stopped, the replies are parsed, duplicates by sender are dropped, and each device may be named.
 * BroadcastSearch wraps the C-style name callback as a DeviceNamer and takes the port from the
 * request's stream settings.
 */
#include "LanBroadcast.h"

#include "SearchSocket.h"

#include "foundation/DLog.h"
#include "foundation/TimeUtil.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Each socket sends three times and pauses 100 ms after each send. Replies that arrive after the
// sockets stop are never read.
constexpr int kRounds = 3;
constexpr int32_t kPauseMs = 100;
// A reply is '=' plus six digit positions plus '\r', which gives 8 bytes; unused digit positions
// hold zero bytes.
constexpr size_t kReplyLength = 8;
constexpr size_t kMaxDigits = 6;
const std::string kRequest = ":e1\r";

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::vector<std::string> LocalAddressList()
{
    std::vector<std::string> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        sockaddr_in addr{};
        // Copying the generic sockaddr into a sockaddr_in is valid only because the family was
        // checked to be AF_INET above.
        std::memcpy(&addr, a->ifa_addr, sizeof addr);
        result.push_back(AddressText(addr));
    }
    ::freeifaddrs(list);
    return result;
}

std::vector<std::pair<std::string, std::string>> DefaultBroadcastTargets()
{
    return {{"255.255.255.255", ""}};
}

SearchNetwork SearchNetwork::System()
{
    return SearchNetwork{LocalAddressList(), DefaultBroadcastTargets().front().first};
}

bool ParseSearchReply(const std::vector<uint8_t>& bytes, int32_t& value)
{
    if (bytes.size() != kReplyLength || bytes.front() != '=' || bytes.back() != '\r')
        return false;
    const auto first = bytes.begin() + 1;
    // The digits end at the first zero byte within the six positions, or after all six. Bytes
    // after that zero are not checked. Example: '=','1','A','0',0,0,0,'\r' gives the text "1A0"
    // and the value 416.
    const auto last = std::find(first, first + kMaxDigits, 0);
    if (first == last || !std::all_of(first, last, [](uint8_t c) { return IsHexDigit(static_cast<char>(c)); }))
        return false;
    // At most six hex digits means at most 0xFFFFFF, so the value always fits in int32_t.
    value = static_cast<int32_t>(std::stol(std::string(first, last), nullptr, 16));
    return true;
}

std::vector<FoundDevice> SearchTrackers(uint16_t port, const SearchNetwork& network, const DeviceNamer& namer)
{
    std::vector<std::unique_ptr<SearchSocket>> sockets;
    for (const std::string& local : network.localAddresses)
        sockets.push_back(std::make_unique<SearchSocket>(local));

    for (int round = 0; round < kRounds; ++round) {
        // Sends alternate between sockets, each followed by the pause, so the total time grows
        // with the number of local addresses.
        for (const auto& socket : sockets) {
            socket->Send(kRequest, network.target, port);
            SleepMs(kPauseMs);
        }
    }
    // Every listener is joined before any reply list is read, so the lists are no longer written
    // while they are read here.
    for (const auto& socket : sockets)
        socket->Stop();

    std::vector<FoundDevice> result;
    for (const auto& socket : sockets) {
        for (const BroadcastReply& reply : socket->Replies()) {
            FoundDevice device;
            device.ip = reply.ip;
            if (!ParseSearchReply(reply.bytes, device.value)) {
                DLog::Instance().Info("Broadcast: unexpected response from " + reply.ip);
                continue;
            }
            // Duplicates are detected by sender across all sockets, so a tracker heard on two
            // interfaces keeps the earlier socket's local address.
            const bool listed = std::any_of(result.begin(), result.end(),
                                            [&](const FoundDevice& d) { return d.ip == device.ip; });
            if (listed)
                continue;
            // The namer runs once per newly listed device, on this thread.
            if (namer)
                device.name = namer(device.ip, device.value);
            device.localAddress = socket->LocalAddress();
            result.push_back(std::move(device));
        }
    }
    return result;
}

std::vector<FoundDevice> BroadcastSearch(const ConnectionInfo& request, DeviceNameCallback callback, void* context,
                                         const SearchNetwork& network)
{
    DeviceNamer namer;
    if (callback != nullptr) {
        // Captures request, callback and context by reference; this works because namer is used
        // only during the SearchTrackers call below.
        namer = [&](const std::string& ip, int32_t value) {
            ConnectionInfo perDevice = request;
            perDevice.ip = ip;
            return callback(context, perDevice, value);
        };
    }
    // ToStreamSettings sets the port only for the network types; any other request type searches
    // on port 0.
    return SearchTrackers(ToStreamSettings(request).port, network, namer);
}
