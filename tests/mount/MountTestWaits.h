#pragma once

#include "foundation/Nullable.h"
#include "mount/CMount.h"

#include <chrono>
#include <functional>
#include <thread>

// Polls a condition that a worker thread will make true, for up to about five seconds.
inline bool Eventually(const std::function<bool()>& pred)
{
    for (int i = 0; i < 5000; ++i) {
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
