#pragma once

// How long the tests wait, in one place. CI runs on loaded machines with as few as two cores,
// under sanitizers that slow every thread several times: no test may lose a reply or give up a
// wait because a thread was not scheduled for a while.

#include <cstdint>

namespace test_times {

// The reply time-out of every connection a test opens to the fake tracker. A reply that comes
// costs nothing, only a lost one waits, so it is long enough that no reply is lost by chance.
inline constexpr int32_t kReplyTimeoutMs = 5000;

// The reply time-out of a test that loses replies on purpose (the fake's fault plan) and waits
// each of them out: short enough that such a test stays quick, while a reply that does come still
// has a whole second.
inline constexpr int32_t kLostReplyTimeoutMs = 1000;

// The bound of every wait for a condition that another thread or the event loop brings about.
inline constexpr int kWaitLimitMs = 20000;

} // namespace test_times
