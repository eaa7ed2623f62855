#include "ui/Timer.h"

#include <algorithm>
#include <limits>

namespace ui {

namespace {
// QTimer takes an int of milliseconds.
constexpr uint32_t kMaxStep = static_cast<uint32_t>(std::numeric_limits<int>::max());
} // namespace

Timer::Timer(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
}

void Timer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Rearm();
}

void Timer::SetInterval(uint32_t ms)
{
    interval_ = ms;
    Rearm();
}

void Timer::Rearm()
{
    timer_.stop();
    if (!enabled_ || interval_ == 0)
        return;
    const uint32_t step = std::min(interval_, kMaxStep);
    remaining_ = interval_ - step;
    timer_.start(static_cast<int>(step));
}

void Timer::Step()
{
    if (remaining_ > 0) {
        const uint32_t step = std::min(remaining_, kMaxStep);
        remaining_ -= step;
        timer_.start(static_cast<int>(step));
        return;
    }
    // Armed again before the handler runs, so that a handler may stop or re-time it.
    Rearm();
    if (OnTimer)
        OnTimer();
}

} // namespace ui
