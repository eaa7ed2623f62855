#pragma once

#include <cstdint>

// Sky rate in rad/s of a tracking mode: 0 and 3 sidereal, 1 lunar, 2 solar; any other mode 0.
double SkyRateForMode(int32_t mode);
