#pragma once

#include <cstdint>
#include <string>

// The kind of connection a stream is made for; any other value makes no stream.
using CommType = int32_t;
inline constexpr CommType kCommNetwork = 0;  // compound UDP over WiFi
inline constexpr CommType kCommSerial = 1;   // serial port
inline constexpr CommType kCommTcp = 2;      // TCP client

// Settings of one stream, copied by value into the stream that is made from them.
struct StreamSettings {
    CommType commType = kCommNetwork;
    int32_t timeoutMs = 0;     // reply time-out (UDP receive, serial total read)
    std::string serialName;    // port name without the device prefix
    int32_t baud = 0;          // meaningful only when hasBaud is set
    bool hasBaud = false;
    std::string ip;            // peer address as text
    uint16_t port = 0;
    std::string secondAddress; // carried along, read by no stream
};
