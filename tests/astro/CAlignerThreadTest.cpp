/*
 * Converts sky to mount and back on a worker thread while the main thread flips the site latitude,
 * notifies listeners and rebuilds the model. Any non-finite result is counted as bad.
 */
#include "astro/CAlignerEQ.h"
#include "astro/CLocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// A worker converts with the model while the main thread changes the site and realigns it.
TEST(AlignerThread, ConversionsWhileTheModelIsRebuilt)
{
    PITCH_LIMIT limits;
    const int32_t sideMode = 0;
    CLocation* site = GetLocation();
    const double savedLatitude = site->latitude;
    site->latitude = 0.7;
    CAlignerEQ model(limits, &sideMode);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread worker([&] {
        while (!stop.load()) {
            U_ASTRO_COORD sky{-0.4, 0.5}, mount, back;
            model.SkyToMount(sky, mount, true);
            model.MountToSky(mount, back, true);
            if (!std::isfinite(back.a) || !std::isfinite(back.b))
                bad.fetch_add(1);
        }
    });
    for (int i = 0; i < 300; ++i) {
        site->latitude = (i % 2) ? 0.7 : -0.7;
        site->NotifyChanged(nullptr);
        // Every third pass realigns from a pair of coordinates and the other passes reset the
        // model, so both rebuild paths run while the worker converts.
        if (i % 3 == 0)
            model.Align1({{-0.3, 0.5}, {-0.31, 0.52}});
        else
            model.Reset(0.001, 0.0, 0.0);
    }
    stop = true;
    worker.join();
    // The shared site latitude is restored before the check so that later tests start from their
    // old value.
    site->latitude = savedLatitude;
    EXPECT_EQ(bad.load(), 0);
}
