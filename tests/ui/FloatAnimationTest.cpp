/*
 * Tests ui::FloatAnimation driving the "value" property of a QObject. It covers Stop,
 * StopAtCurrent, runs that end by themselves, inverse and delayed runs, a run chained from
 * OnFinish, the quadratic-out curve and a target destroyed mid-run. Fade builds a one-second run
 * from 0 to 0.99, and its OnFinish records the number of finishes plus the running state and value
 * seen inside the handler. pages::WaitUntil and ProcessEventsFor let the run advance through the
 * event loop.
 */
#include "ui/FloatAnimation.h"

#include "support/pages/PageHarness.h"

#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

double ValueOf(const QObject& target)
{
    // Reads the dynamic property; a property never set gives 0.
    return target.property("value").toDouble();
}

// A fade from 0 to 0.99 over a second, quadratic out, as the toasts use it.
struct Fade {
    Fade()
    {
        // -1 lies outside the run's range, so a test can tell whether the animation has written
        // anything yet.
        target.setProperty("value", -1.0);
        animation.SetTarget(&target, "value");
        animation.SetStartValue(0);
        animation.SetStopValue(0.99);
        // The unit is seconds: 1 here is the one-second fade, and the run that ends by itself
        // later uses 0.05.
        animation.SetDuration(1);
        animation.SetInterpolation(ui::FloatAnimation::Interpolation::Quadratic);
        animation.SetAnimationType(ui::FloatAnimation::AnimationType::Out);
        animation.OnFinish = [this] {
            ++finished;
            runningInFinish = animation.Running();
            valueInFinish = ValueOf(target);
        };
    }

    QObject target;
    ui::FloatAnimation animation;
    int finished = 0;
    // The defaults are the opposite of what a correct finish records, so a handler that never
    // runs, or runs while the animation still counts as running, fails the checks.
    bool runningInFinish = true;
    double valueInFinish = -1;
};

TEST(FloatAnimation, StopSetsTheRunsEndValueAndCallsOnFinishInsideTheStop)
{
    struct Case {
        const char* what;
        bool inverse;
        double delay;
        double end;
    };
    // A forward run ends on the stop value 0.99 and an inverse run on the start value 0. The
    // delayed cases are stopped before the run has written anything, yet they must still land on
    // that end value.
    for (const Case& c : {Case{"forward run", false, 0, 0.99}, Case{"inverse run", true, 0, 0.0},
                          Case{"forward run in its delay", false, 30, 0.99}, Case{"inverse run in its delay", true, 30, 0.0}}) {
        SCOPED_TRACE(c.what);
        Fade fade;
        fade.animation.SetInverse(c.inverse);
        fade.animation.SetDelay(c.delay);
        fade.animation.Start();
        EXPECT_TRUE(fade.animation.Running());
        fade.animation.Stop();
        EXPECT_EQ(fade.finished, 1);
        EXPECT_FALSE(fade.runningInFinish);
        EXPECT_DOUBLE_EQ(fade.valueInFinish, c.end);
        EXPECT_DOUBLE_EQ(ValueOf(fade.target), c.end);
        EXPECT_FALSE(fade.animation.Running());
        // Nothing further arrives from the stopped run.
        pages::ProcessEventsFor(50);
        // Still one finish after 50 ms of events: the stopped run sends nothing more.
        EXPECT_EQ(fade.finished, 1);
    }
}

TEST(FloatAnimation, StopAtCurrentLeavesTheValueWhereTheRunHadBroughtItAndFinishesInside)
{
    Fade fade;
    fade.animation.Start();
    // Waits until the run is part way, so StopAtCurrent has a value to keep that differs from both
    // 0 and the 0.99 end.
    ASSERT_TRUE(pages::WaitUntil([&] { return ValueOf(fade.target) > 0.2; }));
    fade.animation.StopAtCurrent();
    const double reached = ValueOf(fade.target);
    EXPECT_EQ(fade.finished, 1);
    EXPECT_FALSE(fade.runningInFinish);
    EXPECT_DOUBLE_EQ(fade.valueInFinish, reached);
    EXPECT_LT(reached, 0.99);
    pages::ProcessEventsFor(50);
    EXPECT_EQ(fade.finished, 1);
    EXPECT_DOUBLE_EQ(ValueOf(fade.target), reached);
}

TEST(FloatAnimation, StopWhenNotRunningDoesNothing)
{
    Fade fade;
    fade.animation.Stop();
    EXPECT_EQ(fade.finished, 0);
    EXPECT_DOUBLE_EQ(ValueOf(fade.target), -1.0);
}

TEST(FloatAnimation, ARunSetsItsFirstValueAtOnceOnlyWhenItHasNoDelay)
{
    Fade fade;
    fade.animation.Start();
    // Without a delay, Start writes the start value at once. With a 30 delay the target keeps -1
    // until the delay has passed.
    EXPECT_DOUBLE_EQ(ValueOf(fade.target), 0.0);

    Fade delayed;
    delayed.animation.SetInverse(true);
    delayed.animation.SetDelay(30);
    delayed.animation.Start();
    EXPECT_DOUBLE_EQ(ValueOf(delayed.target), -1.0);
}

TEST(FloatAnimation, ARunEndsByItselfOnItsEndValueWithOneFinish)
{
    Fade fade;
    fade.animation.SetDuration(0.05);
    fade.animation.Start();
    ASSERT_TRUE(pages::WaitUntil([&] { return fade.finished > 0; }));
    EXPECT_DOUBLE_EQ(ValueOf(fade.target), 0.99);
    pages::ProcessEventsFor(50);
    EXPECT_EQ(fade.finished, 1);
}

TEST(FloatAnimation, AFinishHandlerThatStartsAnInverseRunChainsItInsideTheStop)
{
    // The toast's chain: the end of the fade-in starts the fade-out after a hold.
    Fade fade;
    // Replaces Fade's recording handler. The Inverse check lets only the first finish start a new
    // run, so the chain ends after the fade-out.
    fade.animation.OnFinish = [&] {
        ++fade.finished;
        if (!fade.animation.Inverse()) {
            fade.animation.SetInverse(true);
            fade.animation.SetDelay(30);
            fade.animation.Start();
        }
    };
    fade.animation.Start();
    fade.animation.Stop();
    EXPECT_EQ(fade.finished, 1);
    // Still running: the finish inside the first Stop started the inverse run, whose delay is the
    // hold.
    EXPECT_TRUE(fade.animation.Running());
    EXPECT_DOUBLE_EQ(ValueOf(fade.target), 0.99); // the hold keeps the fade-in's end value
    fade.animation.Stop();
    // The second Stop ends the inverse run on its end value 0 with a second finish, and starts
    // nothing further.
    EXPECT_EQ(fade.finished, 2);
    EXPECT_DOUBLE_EQ(ValueOf(fade.target), 0.0);
}

TEST(FloatAnimation, QuadraticOutFollowsItsCurveForwardAndBackward)
{
    Fade fade;
    EXPECT_DOUBLE_EQ(fade.animation.ValueAt(0), 0.0);
    // Quadratic out at t = 0.5 gives the eased fraction 1 - (1 - 0.5)^2 = 0.75, and 0.75 times
    // 0.99 is the value expected.
    EXPECT_DOUBLE_EQ(fade.animation.ValueAt(0.5), 0.99 * 0.75);
    EXPECT_DOUBLE_EQ(fade.animation.ValueAt(1), 0.99);
}

TEST(FloatAnimation, ATargetDestroyedDuringARunIsLeftAlone)
{
    auto target = std::make_unique<QObject>();
    ui::FloatAnimation animation;
    int finished = 0;
    animation.OnFinish = [&] { ++finished; };
    animation.SetTarget(target.get(), "value");
    animation.SetDuration(0.05);
    animation.SetStopValue(1);
    animation.Start();
    // The target is destroyed mid-run. The run still finishes exactly once, and Target() reads
    // null afterwards rather than pointing at the deleted object.
    target.reset();
    ASSERT_TRUE(pages::WaitUntil([&] { return finished == 1; }));
    EXPECT_EQ(animation.Target(), nullptr);
}

} // namespace
