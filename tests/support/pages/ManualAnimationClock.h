#pragma once

// Animation time that passes only when the test lets it: while one lives, every Qt animation
// (fades, slides) moves by Advance alone. A test that must act in the middle of an animation
// then does so however late a loaded machine runs its timers.

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <functional>

namespace pages {

class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    qint64 elapsed() const override { return nowMs_; }

    // Lets ms of animation time pass and runs the events that follow.
    void Advance(qint64 ms)
    {
        nowMs_ += ms;
        advance();
        QCoreApplication::processEvents();
    }

    // Advances a frame (16 ms) at a time until the condition holds, for at most limitMs of
    // animation time; returns the condition's last answer.
    bool AdvanceUntil(const std::function<bool()>& condition, qint64 limitMs = 10000)
    {
        for (qint64 passed = 0; !condition() && passed < limitMs; passed += kFrameMs)
            Advance(kFrameMs);
        return condition();
    }

private:
    static constexpr qint64 kFrameMs = 16;
    qint64 nowMs_ = 0;
};

} // namespace pages
