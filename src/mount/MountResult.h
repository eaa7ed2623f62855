#pragma once

#include <cstdint>

// Result of every controller, mount and motion-task operation.
using MountResult = int32_t;

inline constexpr MountResult kMrOk = 0;             // success
inline constexpr MountResult kMrFailed = 4;         // error reply, malformed reply or argument out of range
inline constexpr MountResult kMrLinkAxis0 = 100;    // no reply after every resend, first axis
inline constexpr MountResult kMrLinkAxis1 = 101;    // no reply after every resend, second axis
inline constexpr MountResult kMrNotStopped = 102;   // the axis is moving
inline constexpr MountResult kMrAboveLimit = 103;   // target above the upper altitude limit
inline constexpr MountResult kMrBelowLimit = 104;   // target below the lower altitude limit
inline constexpr MountResult kMrCancelled = 105;    // cancelled through a cancel callback
inline constexpr MountResult kMrSingular = 200;     // alignment points give a singular model
inline constexpr MountResult kMrNotSupported = 300; // the mount does not offer the operation

// Axis number: 0 the first axis (right ascension or azimuth), 1 the second axis.
using AXISID = int32_t;
