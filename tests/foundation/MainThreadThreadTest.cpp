/*
 * Checks the main-thread queue. With a ManualMainThread installed, QueueOnMainThread runs a
 * function at once on the main thread, but holds it when called from another thread until
 * RunPending runs the held functions in arrival order. Once that dispatcher is destroyed, queueing
 * throws.
 */
#include "foundation/Exception.h"
#include "foundation/MainThread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(MainThread, RunsAtOnceOnTheMainThreadAndInOrderFromWorkers)
{
    ManualMainThread mainThread;
    std::vector<int> order;
    QueueOnMainThread([&] { order.push_back(0); });
    EXPECT_EQ(order, std::vector<int>{0});

    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        // Each queued lambda captures i by value, so the three entries push 1, 2 and 3 rather than
        // whatever i holds when they finally run.
        for (int i = 1; i <= 3; ++i)
            QueueOnMainThread([&order, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_EQ(order.size(), 1u) << "nothing runs before the main thread pumps";

    // A queued function that queues again from the main thread runs its child at once.
    std::thread([&] { QueueOnMainThread([&] { QueueOnMainThread([&] { order.push_back(4); }); }); }).join();
    // Four: three from the worker plus the outer function; the child it queues runs inline because
    // RunPending executes on the main thread.
    EXPECT_EQ(mainThread.RunPending(), 4);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mainThread.RunPending(), 0);
}

TEST(MainThread, WithoutADispatcherQueueingIsAnError)
{
    {
        ManualMainThread installedAndRemoved;
    }
    EXPECT_FALSE(IsMainThread());
    EXPECT_THROW(QueueOnMainThread([] {}), Exception);
}
