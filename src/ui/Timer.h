#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace ui {

// A repeating timer of the main thread's event loop, as the pages use it: it fires
// OnTimer every Interval milliseconds while Enabled. An interval of 0 never fires; an
// interval longer than the event loop's own limit is waited out in steps. Setting the
// interval or enabling the timer starts its wait anew.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);

    std::function<void()> OnTimer;

private:
    void Rearm();
    void Step();

    QTimer timer_;
    bool enabled_ = false;
    uint32_t interval_ = 1000;
    uint32_t remaining_ = 0; // of the current interval, beyond the step now running
};

} // namespace ui
