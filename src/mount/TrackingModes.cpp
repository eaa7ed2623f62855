/*
 * Maps a tracking mode to its sky rate by indexing a table, with a bounds check that turns every
 * other mode into zero.
 */
#include "TrackingModes.h"

#include "astro/SkyHelpers.h"

double SkyRateForMode(int32_t mode)
{
    static constexpr double kRates[] = {kSiderealRate, kLunarRate, kSolarRate, kSiderealRate};
    if (mode < 0 || mode >= static_cast<int32_t>(sizeof kRates / sizeof kRates[0]))
        return 0.0;
    return kRates[mode];
}
