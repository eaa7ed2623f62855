#pragma once

// Watches one widget's painting and how long the event loop goes without a pass.
//
//   pages::FrameWatch watch(menu);     // before the widget is first shown
//   menu->Show();
//   ... watch.Painted(), watch.FirstPaint(), watch.Paints(), watch.LongestStall()
//
// Painted() is safe from any thread (a fake tracker's request hook may ask it). The stall is
// the longest gap between ticks of a 10 ms timer on the event loop since the watch started: a
// loop held by a blocking call neither paints nor handles input for that long.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>

namespace pages {

class FrameWatch : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameWatch(QWidget* widget) : widget_(widget)
    {
        widget->installEventFilter(this);
        lastTick_ = Clock::now();
        ticker_.setInterval(10);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (now - lastTick_ > longestStall_)
                longestStall_ = now - lastTick_;
            lastTick_ = now;
        });
        ticker_.start();
    }
    ~FrameWatch() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }

    bool Painted() const { return paints_.load() > 0; }
    int Paints() const { return paints_.load(); }
    Clock::time_point FirstPaint() const { return firstPaint_; }
    Clock::duration LongestStall() const { return longestStall_; }
    // Starts the stall count afresh.
    void ResetStall()
    {
        lastTick_ = Clock::now();
        longestStall_ = {};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            if (paints_.load() == 0)
                firstPaint_ = Clock::now();
            ++paints_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> widget_;
    QTimer ticker_;
    std::atomic<int> paints_{0};
    Clock::time_point firstPaint_{};
    Clock::time_point lastTick_{};
    Clock::duration longestStall_{};
};

} // namespace pages
