#pragma once

#include "foundation/Nullable.h"
#include "link/StreamSettings.h"

#include <cstdint>
#include <string>

// A connection request. The resend count goes to the controller, not to the stream.
struct ConnectionInfo {
    CommType commType = kCommNetwork;
    int32_t resends = 0;
    int32_t timeoutMs = 0;
    std::string ip;
    std::string secondAddress;
    std::string serialName;
    Nullable<int32_t> baud; // empty: the stream's default rate
};

// The tracker's port for the network connection types.
inline constexpr uint16_t kTrackerPort = 11880;

// The stream settings of a request: address and port 11880 for the network types, port
// name and baud rate for the serial port, only type and time-out for any other type.
StreamSettings ToStreamSettings(const ConnectionInfo& info);
