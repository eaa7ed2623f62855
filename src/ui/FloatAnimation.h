#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

namespace ui {

// Animates one double property of an object from a start to a stop value, as the toasts and
// popups use it.
//
// - A run waits Delay seconds, then sets the property at once to the run's first value and
//   moves it over Duration seconds; an Inverse run goes from the stop value back to the start
//   value along the same curve run backwards.
// - Stop ends a running run at once: the property takes that run's end value and OnFinish is
//   called inside the stop. A natural end does the same.
// - StopAtCurrent ends a running run the same way but leaves the property where it is.
// - Start while running begins a fresh run without finishing the old one.
// - A target destroyed meanwhile is left alone: the run goes on and finishes on nothing.
class FloatAnimation : public QObject {
    Q_OBJECT
public:
    enum class Interpolation { Linear, Quadratic };
    enum class AnimationType { In, Out, InOut };

    explicit FloatAnimation(QObject* parent = nullptr);

    void SetTarget(QObject* target, QByteArray property);
    QObject* Target() const { return target_; }

    double StartValue() const { return startValue_; }
    void SetStartValue(double value) { startValue_ = value; }
    double StopValue() const { return stopValue_; }
    void SetStopValue(double value) { stopValue_ = value; }
    double Duration() const { return duration_; }
    void SetDuration(double seconds) { duration_ = seconds; }
    double Delay() const { return delay_; }
    void SetDelay(double seconds) { delay_ = seconds; }
    bool Inverse() const { return inverse_; }
    void SetInverse(bool inverse) { inverse_ = inverse; }
    void SetInterpolation(Interpolation interpolation) { interpolation_ = interpolation; }
    void SetAnimationType(AnimationType type) { type_ = type; }

    bool Running() const { return running_; }

    void Start();
    void Stop();
    // Ends a running run where it stands: the property keeps the value it has, and OnFinish
    // is called inside the call.
    void StopAtCurrent();

    // The property's value at a fraction (0..1) of a forward run.
    double ValueAt(double fraction) const;

    std::function<void()> OnFinish;

private:
    void BeginRun();
    void Apply(double runFraction);
    void Finish(bool toEnd);

    QPointer<QObject> target_;
    QByteArray property_;
    double startValue_ = 0;
    double stopValue_ = 0;
    double duration_ = 0.2;
    double delay_ = 0;
    bool inverse_ = false;
    Interpolation interpolation_ = Interpolation::Linear;
    AnimationType type_ = AnimationType::In;

    bool running_ = false;
    bool runInverse_ = false; // of the run in progress
    QTimer delayTimer_;
    QVariantAnimation run_;
};

} // namespace ui
