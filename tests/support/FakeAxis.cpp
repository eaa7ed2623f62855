/*
 * Simulates one motor axis without a thread: SetMode, SetPeriod and SetGotoSteps prepare a motion,
 * Start stamps the start time and, for a goto, a target position, and AdvanceTo later moves the
 * position from the last update time up to a given time in straight segments. Stop either halts at
 * once or schedules a stop time that AdvanceTo honours. A time earlier than the last update moves
 * nothing. WirePosition and StatusDigits only encode the state as it stands, so callers bring the
 * axis up to date first.
 */
#include "support/FakeAxis.h"

#include <algorithm>
#include <cmath>

namespace fake {

namespace {

// Position 0 goes out as 0x800000, the "=000080" reply to "j".
constexpr int32_t kPositionOffset = 0x800000;

char HexDigit(int v)
{
    return "0123456789ABCDEF"[v & 0xF];
}

} // namespace

FakeAxis::FakeAxis(const AxisConfig& config, int32_t timerFrequency)
    : config_(config), timerFrequency_(timerFrequency)
{
}

// A goto runs at the configured counts per second. A rate motion makes timerFrequency/period steps
// per second, each worth highSpeedRatio counts when fast. For example, 64935/100 is 649.35 steps
// per second, or 0.64935 counts per ms, and ×16 when fast.
double FakeAxis::SpeedCountsPerMs() const
{
    if (state_.gotoMode)
        return (state_.fast ? config_.fastGotoCountsPerSec : config_.slowGotoCountsPerSec) / 1000.0;
    if (state_.period <= 0)
        return 0.0;
    double stepsPerSec = static_cast<double>(timerFrequency_) / state_.period;
    return stepsPerSec * (state_.fast ? config_.highSpeedRatio : 1) / 1000.0;
}

void FakeAxis::Halt()
{
    state_.running = false;
    state_.stopping = false;
}

void FakeAxis::AdvanceTo(int64_t nowMs)
{
    // Each pass covers one segment that ends at nowMs, at the stop time or at the goto's arrival.
    // Once Halt clears running, any time left over is not used for motion.
    while (state_.running && lastMs_ < nowMs) {
        double speed = SpeedCountsPerMs();
        int64_t end = nowMs;
        if (state_.stopping)
            end = std::min(end, stopAtMs_);
        bool gotoEnds = false;
        if (state_.gotoMode && speed > 0.0) {
            double left = std::fabs(gotoTarget_ - state_.position);
            // ceil puts arrival on a whole millisecond. For example, 13600 counts left at 27.2
            // counts per ms is due 500 ms later.
            auto due = lastMs_ + static_cast<int64_t>(std::ceil(left / speed));
            if (due <= end) {
                end = due;
                gotoEnds = true;
            }
        }
        // Snapping to the target avoids the overshoot that the rounded-up duration would cause.
        if (gotoEnds)
            state_.position = gotoTarget_;
        else
            state_.position += (state_.negative ? -speed : speed) * static_cast<double>(end - lastMs_);
        lastMs_ = end;
        if (gotoEnds || (state_.stopping && end >= stopAtMs_))
            Halt();
    }
    // Brings lastMs_ up to date even while stopped, and never moves it back.
    lastMs_ = std::max(lastMs_, nowMs);
}

bool FakeAxis::SetMode(char mode, char direction)
{
    // running is still true during a slow stop, so a "G" sent then is refused.
    if (state_.running || mode < '0' || mode > '3' || direction < '0' || direction > '3')
        return false;
    int m = mode - '0';
    int d = direction - '0';
    // Modes 0 and 2 are gotos, modes 0 and 3 are fast. So mode 1 is a slow rate motion and mode 3
    // a fast one.
    state_.gotoMode = (m == 0 || m == 2);
    state_.fast = (m == 0 || m == 3);
    state_.negative = (d & 1) != 0;
    state_.southern = (d & 2) != 0;
    return true;
}

bool FakeAxis::SetPeriod(int32_t period)
{
    if (period <= 0)
        return false;
    state_.period = period;
    return true;
}

bool FakeAxis::Start(int64_t nowMs)
{
    // Catching up first lets a slow stop that has already fallen due count as stopped, so the axis
    // can restart.
    AdvanceTo(nowMs);
    if (!state_.gotoMode && state_.period <= 0)
        return false;
    // A second "J" during a motion changes nothing. A "J" during a slow stop cancels the stop and
    // sets a new goto target from the current position.
    if (state_.running && !state_.stopping)
        return true;
    lastMs_ = nowMs;
    state_.stopping = false;
    if (state_.gotoMode) {
        // A goto of zero or negative steps is accepted but leaves the axis halted.
        if (state_.gotoSteps <= 0) {
            Halt();
            return true;
        }
        gotoTarget_ = state_.position + (state_.negative ? -1.0 : 1.0) * state_.gotoSteps;
    }
    state_.running = true;
    return true;
}

void FakeAxis::Stop(int64_t nowMs, int64_t delayMs)
{
    AdvanceTo(nowMs);
    if (!state_.running)
        return;
    if (delayMs <= 0) {
        Halt();
        return;
    }
    // A later "K" never postpones a stop already scheduled, but an earlier one brings it forward.
    if (state_.stopping && stopAtMs_ <= nowMs + delayMs)
        return;
    state_.stopping = true;
    stopAtMs_ = nowMs + delayMs;
}

bool FakeAxis::SetPosition(int32_t wireCounts)
{
    if (state_.running)
        return false;
    state_.position = static_cast<double>(wireCounts - kPositionOffset);
    return true;
}

int32_t FakeAxis::WirePosition() const
{
    // floor rounds toward minus infinity: 649.35 gives 649 and -0.5 gives -1. The 24-bit mask then
    // wraps, so -1 goes out as 0x7FFFFF.
    auto counts = static_cast<int64_t>(std::floor(state_.position));
    return static_cast<int32_t>((counts + kPositionOffset) & 0xFFFFFF);
}

std::string FakeAxis::StatusDigits() const
{
    // Rate mode sets bit 0, negative bit 1 and fast bit 2. For example, a fast negative rate
    // motion gives 7, so "f" replies "=711" while it runs after "F".
    int d1 = (state_.gotoMode ? 0 : 1) | (state_.negative ? 2 : 0) | (state_.fast ? 4 : 0);
    int d2 = state_.running ? 1 : 0;
    int d3 = state_.initialised ? 1 : 0;
    return {HexDigit(d1), HexDigit(d2), HexDigit(d3)};
}

} // namespace fake
