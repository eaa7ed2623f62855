#pragma once

#include "driver/QuorMemoryMap.h"

#include <cstdint>

// The tracker's WiFi configuration as the WiFi page edits it. Texts are single bytes,
// NUL-terminated, moved to and from the tracker unchanged. The passwords are secrets:
// every copy wipes its texts when it is dropped.
struct WifiConfigRecord {
    int32_t mode = 2;           // 1 station, 2 access point, 3 both
    char apName[33] = {};
    char apPassword[64] = {};
    char staName[33] = {};
    char staPassword[64] = {};
    char staFixedIp[16] = {};   // dotted IPv4 text, empty for DHCP
    int32_t apSecurity = 0;     // 0 an open network
    int32_t reserved = 0;

    WifiConfigRecord() = default;
    WifiConfigRecord(const WifiConfigRecord&) = default;
    WifiConfigRecord& operator=(const WifiConfigRecord&) = default;
    ~WifiConfigRecord() { Clear(); }

    // Wipes every text, in a way the compiler may not leave out.
    void Clear();
};

// Where a text of the record lies in device memory and how many characters it may use.
struct WifiTextField {
    uint16_t address;
    uint32_t maxChars;
};

inline constexpr WifiTextField kApNameField{quor::kApName, 32};
inline constexpr WifiTextField kApPasswordField{quor::kApPassword, 63};
inline constexpr WifiTextField kStaNameField{quor::kStaName, 32};
inline constexpr WifiTextField kStaPasswordField{quor::kStaPassword, 63};
inline constexpr WifiTextField kStaFixedIpField{quor::kStaFixedIp, 15};

// Bytes a text takes in its field: its characters and the NUL, or the field's maximum
// without a NUL when the text fills it.
uint32_t TextFieldWriteLength(const char* text, const WifiTextField& field);
