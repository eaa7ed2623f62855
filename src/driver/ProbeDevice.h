#pragma once

#include "link/ConnectionInfo.h"

#include <cstdint>

// Opens an alt-azimuth controller over the request and asks the first axis's firmware version
// once. True when it answered; version then holds (major << 16) | (minor << 8) | model and is
// left untouched otherwise. The controller and its stream are gone when it returns.
bool ProbeDevice(const ConnectionInfo& info, int32_t& version);
