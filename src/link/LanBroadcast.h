#pragma once

// The LAN search: from every local IPv4 address the request ":e1\r" goes out as a
// broadcast to the trackers' port in three rounds; each address that answers with
// "=", six hex digits and a carriage return is listed once.

#include "link/ConnectionInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One tracker found.
struct FoundDevice {
    int32_t value = 0;        // the reply's digits as one hexadecimal number
    std::string ip;           // the sender's address
    std::string name;         // from the name callback; empty without one
    std::string localAddress; // the local address whose socket listed the device
};

// The local IPv4 addresses of interfaces that are up, loopback left out, in the order the
// system reports them.
std::vector<std::string> LocalAddressList();

// Broadcast targets with their second member; the search uses the first target.
std::vector<std::pair<std::string, std::string>> DefaultBroadcastTargets();

// Where the search sends from and to. Tests hand in their own.
struct SearchNetwork {
    std::vector<std::string> localAddresses;
    std::string target;
    // The machine's local addresses and the limited broadcast address.
    static SearchNetwork System();
};

// Reads one reply: exactly 8 bytes, "=", up to six hex digits ended early by a zero byte,
// then a carriage return. False for anything else.
bool ParseSearchReply(const std::vector<uint8_t>& bytes, int32_t& value);

// Asks for a found device's name (its address and value), on the searching thread after
// every search socket has closed.
using DeviceNamer = std::function<std::string(const std::string& ip, int32_t value)>;

// Runs the three rounds to `port` on `network` and evaluates the replies; blocks the
// caller about 300 ms per local address. Throws Exception when a socket cannot be made or
// a send fails; every socket is closed before it leaves.
std::vector<FoundDevice> SearchTrackers(uint16_t port, const SearchNetwork& network, const DeviceNamer& namer);

// Asks for a found device's name: the caller's context (passed on unread), the search's
// request with `ip` set to the device's address, and the device's value.
using DeviceNameCallback = std::string (*)(void* context, ConnectionInfo request, int32_t value);

// The search for a network request (type 0 or 2): its stream settings give the port
// (11880). `callback` may be null; then every name stays empty.
std::vector<FoundDevice> BroadcastSearch(const ConnectionInfo& request, DeviceNameCallback callback, void* context,
                                         const SearchNetwork& network = SearchNetwork::System());
