/*
 * Runs a FloatAnimation. A single-shot timer covers the delay, then a QVariantAnimation going from
 * 0 to 1 supplies the run fraction. Apply flips that fraction for an inverse run and maps it
 * through ValueAt onto the target's property. The running_ flag gates the animation's signals and
 * the stop calls.
 */
#include "ui/FloatAnimation.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace ui {

FloatAnimation::FloatAnimation(QObject* parent) : QObject(parent)
{
    delayTimer_.setSingleShot(true);
    connect(&delayTimer_, &QTimer::timeout, this, [this] { BeginRun(); });
    run_.setStartValue(0.0);
    run_.setEndValue(1.0);
    connect(&run_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Values that arrive while no run is active, or while the animation is not in its Running
        // state, are dropped.
        if (running_ && run_.state() == QAbstractAnimation::Running)
            Apply(value.toDouble());
    });
    connect(&run_, &QVariantAnimation::finished, this, [this] {
        if (running_)
            Finish(true);
    });
}

void FloatAnimation::SetTarget(QObject* target, QByteArray property)
{
    target_ = target;
    property_ = std::move(property);
}

double FloatAnimation::ValueAt(double fraction) const
{
    const double t = std::clamp(fraction, 0.0, 1.0);
    double eased = t;
    if (interpolation_ == Interpolation::Quadratic) {
        switch (type_) {
        case AnimationType::In:
            eased = t * t;
            break;
        case AnimationType::Out:
            // The curve is fast at first and slows down: t=0.5 gives 0.75.
            eased = 2 * t - t * t;
            break;
        case AnimationType::InOut:
            // The curve is symmetric around the middle: t=0.25 gives 0.125 and t=0.75 gives 0.875.
            eased = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
            break;
        }
    }
    return startValue_ + (stopValue_ - startValue_) * eased;
}

void FloatAnimation::Start()
{
    delayTimer_.stop();
    run_.stop();
    running_ = true;
    // The direction is fixed at Start, so SetInverse during a run has no effect on that run.
    runInverse_ = inverse_;
    if (delay_ > 0)
        delayTimer_.start(static_cast<int>(std::lround(delay_ * 1000)));
    else
        BeginRun();
}

void FloatAnimation::BeginRun()
{
    Apply(0.0);
    // Very short runs get at least 1 ms: 0.0004 s rounds to 0 and becomes 1 ms.
    run_.setDuration(std::max(1, static_cast<int>(std::lround(duration_ * 1000))));
    run_.start();
}

void FloatAnimation::Stop()
{
    if (!running_)
        return;
    delayTimer_.stop();
    run_.stop();
    Finish(true);
}

void FloatAnimation::StopAtCurrent()
{
    if (!running_)
        return;
    delayTimer_.stop();
    run_.stop();
    Finish(false);
}

void FloatAnimation::Apply(double runFraction)
{
    if (!target_)
        return;
    // An inverse run reverses the fraction: run fraction 0.2 becomes curve fraction 0.8.
    const double fraction = runInverse_ ? 1 - runFraction : runFraction;
    target_->setProperty(property_.constData(), ValueAt(fraction));
}

void FloatAnimation::Finish(bool toEnd)
{
    // The flag is cleared before OnFinish, so the handler sees Running() as false and may call
    // Start again.
    running_ = false;
    if (toEnd)
        Apply(1.0);
    if (OnFinish)
        OnFinish();
}

} // namespace ui
