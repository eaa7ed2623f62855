/*
 * Device time is a stored base value plus, outside manual mode, the steady-clock time since the
 * real base was taken, scaled by the speed. Rebase folds that elapsed part into the base, so a
 * change of speed or mode keeps the time continuous. Manual time moves only through Advance.
 */
#include "support/FakeClock.h"

#include "foundation/Exception.h"

#include <chrono>
#include <cmath>

namespace fake {

namespace {

// Fractional milliseconds, so that a fast clock does not move in coarse jumps.
double SteadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

FakeClock::FakeClock() : baseRealMs_(SteadyMs()) {}

int64_t FakeClock::NowMs() const
{
    if (manual_)
        return static_cast<int64_t>(baseDeviceMs_);
    // floor keeps the whole-millisecond result from rounding ahead of device time.
    return static_cast<int64_t>(std::floor(baseDeviceMs_ + (SteadyMs() - baseRealMs_) * speed_));
}

void FakeClock::Rebase()
{
    // NowMs must be read before baseRealMs_ is reset, or the elapsed interval would be lost.
    baseDeviceMs_ = static_cast<double>(NowMs());
    baseRealMs_ = SteadyMs();
}

void FakeClock::SetSpeed(double factor)
{
    if (!(factor > 0.0))
        throw Exception("FakeClock: speed must be positive");
    Rebase();
    speed_ = factor;
}

void FakeClock::SetManual(bool manual)
{
    Rebase();
    manual_ = manual;
}

void FakeClock::Advance(int64_t ms)
{
    if (!manual_)
        throw Exception("FakeClock: Advance needs manual time");
    if (ms < 0)
        throw Exception("FakeClock: time cannot go back");
    baseDeviceMs_ += static_cast<double>(ms);
}

} // namespace fake
