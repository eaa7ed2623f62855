#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fake {

// The controller's extended command "X" (axis "1" only): the payload is a sub-command as two
// hex digits and its data; integers in the data are big-endian hex.
//   00 + 8 digits   the clock: value 0x20 answers "=" hour minute second 00, value 0x40
//                   "=" 00 year-2000 month day (hex pairs, UTC); other values "!"
//   0B, 0C + 12 decimal digits  yymmddhhnnss (UTC): both set the clock
//   05 + 8 digits   opens a point upload: the count of received steps goes back to 0
//   06 + 32, 07 + 24 digits  a point with rates or a value: taken without effect
//   0A + 16 digits  answers with the same two 8-digit counts, "," between them
//   08 + 4 + 8 digits  announces a block of that many steps and its check; the next request
//                   is the raw block, 4 bytes per step (axis-0 step then axis-1 step, 16 bits
//                   each, least significant byte first), answered with "=" + the count of
//                   steps received since the open (8 digits) when the XOR of its 32-bit
//                   words equals the check, else "!"
// A wrong length or digit gets "!". Not locked: FakeDevice's owner serialises access.
class FakeExtended {
public:
    explicit FakeExtended(int64_t clockUtcMsAtStart) : utcAtZero_(clockUtcMsAtStart) {}

    std::string Handle(std::string_view payload, int64_t nowMs);

    // Bytes of the raw block that the last "08" announced; 0 when none is due.
    size_t BlockWanted() const { return blockSteps_ * 4; }
    std::string Block(std::string_view bytes);

    int64_t ClockUtcMs(int64_t nowMs) const { return utcAtZero_ + nowMs; }
    // Steps received since the last open, in order.
    const std::vector<std::pair<int16_t, int16_t>>& Steps() const { return steps_; }

private:
    std::string Clock(uint32_t selector, int64_t nowMs) const;
    std::string SetClock(std::string_view digits, int64_t nowMs);

    int64_t utcAtZero_;
    size_t blockSteps_ = 0;
    uint32_t blockCheck_ = 0;
    std::vector<std::pair<int16_t, int16_t>> steps_;
};

} // namespace fake
