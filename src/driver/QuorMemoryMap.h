#pragma once

#include <cstdint>

// Addresses of the tracker's device memory. Wider values are little-endian; texts are
// NUL-terminated when shorter than their field.
namespace quor {

inline constexpr uint16_t kProgramKind = 0;      // uint8, read as int32 by the task read-back
inline constexpr uint16_t kVoltage = 4;          // uint16, hundredths of a volt
inline constexpr uint16_t kPicturesTaken = 16;   // int32
inline constexpr uint16_t kVoltage2 = 28;        // uint16, hundredths of a volt
inline constexpr uint16_t kProgramCommand = 32;  // kind byte starts, int32 0 stops
inline constexpr uint16_t kTaskRate = 36;        // int32 motor timer period
inline constexpr uint16_t kTaskDirection = 40;   // uint8, 0 clockwise
inline constexpr uint16_t kTaskExposure = 44;    // int32 tenths of a second
inline constexpr uint16_t kTaskBasePeriod = 48;  // int32 ms (firmware with dithering) or s
inline constexpr uint16_t kTaskCount = 52;       // int32, 0 for no limit
inline constexpr uint16_t kTaskSwing = 56;       // uint8
inline constexpr uint16_t kTaskSwingRange = 60;  // int32 whole degrees
inline constexpr uint16_t kTaskReserved = 64;    // int32, reserved value x 100
inline constexpr uint16_t kTaskCycleAngle = 68;  // int32 motor counts
inline constexpr uint16_t kTaskWifiOff = 72;     // uint8
inline constexpr uint16_t kTaskStartTick = 76;   // int32
inline constexpr uint16_t kLightOn = 96;         // write 1
inline constexpr uint16_t kLightOff = 100;       // write 1
inline constexpr uint16_t kAppConnected = 108;   // write 1
inline constexpr uint16_t kAppDisconnected = 112; // write 1
inline constexpr uint16_t kWifiApply = 128;      // write 1 when it reads 0
inline constexpr uint16_t kWifiTimeout = 132;    // int32 s, not committed
inline constexpr uint16_t kWifiMode = 136;       // int32, read as uint8
inline constexpr uint16_t kApSecurity = 140;     // int32, read as uint8
inline constexpr uint16_t kApName = 144;         // 32 bytes, also the tracker's name
inline constexpr uint16_t kApPassword = 176;     // 64 bytes
inline constexpr uint16_t kStaName = 240;        // 32 bytes
inline constexpr uint16_t kStaPassword = 272;    // 64 bytes
inline constexpr uint16_t kStaFixedIp = 336;     // 16 bytes
inline constexpr uint16_t kSettingsCommit = 384; // write 1 after 388, 392 or 412
inline constexpr uint16_t kPowerTimeout = 388;   // int32 s
inline constexpr uint16_t kLedTimeout = 392;     // int32 s
inline constexpr uint16_t kAutoRunTask = 412;    // uint8
inline constexpr uint16_t kTaskDither = 416;     // uint8, firmware with dithering only
inline constexpr uint16_t kTaskDitherAngle = 440; // int32 motor counts, the same

} // namespace quor
