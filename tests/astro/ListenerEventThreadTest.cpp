/*
 * Drives ListenerEvent from two threads at once: one adds and removes listeners while another
 * fires, and then two threads fire together. A CLocation field is also read while it is being
 * written. Shared counters are atomics, and every result is checked only after the threads join.
 */
#include "astro/CLocation.h"
#include "astro/ListenerEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Listeners come and go on one thread while another fires: no race, no lost listener.
TEST(ListenerEventThread, AddAndRemoveWhileAnotherThreadFires)
{
    ListenerEvent<int> event;
    std::atomic<int> calls{0};
    event.Add([&](int) { calls.fetch_add(1); });
    std::atomic<bool> stop{false};
    std::thread firer([&] {
        while (!stop.load())
            event.Fire(1);
    });
    // These 2000 add/remove pairs use ids 1 to 2000. So only the first listener is left for the
    // last firing, and the next Add must return 2001.
    for (int i = 0; i < 2000; ++i) {
        const int32_t id = event.Add([&](int) { calls.fetch_add(1); });
        event.Remove(id);
    }
    stop = true;
    firer.join();
    const int before = calls.load();
    event.Fire(1);
    EXPECT_EQ(calls.load(), before + 1);
    EXPECT_EQ(event.Add([](int) {}), 2001);
}

// Firings on two threads run one after the other; neither sees the other's firing as re-entry.
TEST(ListenerEventThread, FiringsOnTwoThreadsSerialise)
{
    ListenerEvent<int> event;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    event.Add([&](int) {
        // fetch_add returns the count from before this entry. A nonzero value means another
        // thread's firing is inside the listener at the same time.
        if (inside.fetch_add(1) != 0)
            overlaps.fetch_add(1);
        std::this_thread::yield();
        inside.fetch_sub(1);
    });
    auto fireMany = [&] {
        for (int i = 0; i < 500; ++i)
            event.Fire(i);
    };
    std::thread a(fireMany);
    std::thread b(fireMany);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(ListenerEventThread, SiteValuesReadWhileWritten)
{
    CLocation* site = GetLocation();
    const double savedLatitude = site->latitude;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const double v = site->latitude;
            // Only the saved value or one of the two written values may ever be seen.
            if (v != savedLatitude && v != 0.5 && v != -0.5)
                torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 20000; ++i)
        site->latitude = (i % 2) ? 0.5 : -0.5;
    stop = true;
    reader.join();
    site->latitude = savedLatitude;
    EXPECT_EQ(torn.load(), 0);
}
