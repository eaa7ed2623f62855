#pragma once

#include "foundation/Nullable.h"
#include "mount/CMount.h"
#include "support/TestTimes.h"

#include <chrono>
#include <functional>
#include <thread>

// Polls a condition that a worker thread will make true, for up to the tests' wait limit.
inline bool Eventually(const std::function<bool()>& pred)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(test_times::kWaitLimitMs);
    while (std::chrono::steady_clock::now() < limit) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// The retry state the task manager keeps for an axis.
inline Nullable<int32_t> Remembered(CMount& m, AXISID axis)
{
    Nullable<int32_t> state;
    m.taskManager.VisitTask(axis, [&state](ZK::CAxisMotionTask*, Nullable<int32_t> s) { state = s; });
    return state;
}
