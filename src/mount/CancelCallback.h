#pragma once

#include <cstdint>
#include <functional>

namespace ZK {

// Carries a task's cancel flag into the waiting loops of the mount and the controller.
// Either member may be empty: an empty isCancelled never cancels, an empty wait is a plain
// sleep that nothing interrupts. Both empty is the callback that cannot be cancelled.
struct CancelCallback {
    std::function<bool()> isCancelled;
    // Waits up to ms; true as soon as a cancel request is made (or was made before).
    std::function<bool(uint32_t ms)> wait;

    // isCancelled, or false when it is empty.
    bool IsCancelled() const;
    // wait (ms), or SleepMs (ms) and false when it is empty.
    bool Wait(uint32_t ms) const;
};

} // namespace ZK
