/*
 * Tests CAxisMotionTaskManager across threads: which tasks it admits by the axes they claim, the
 * combined motion and retry states and their events, the stop and cancel paths, and the
 * continuations and main-thread notices that follow a task's end. TestTask runs a supplied body on
 * the manager's worker. It records into a shared Trace that outlives the task: whether it ran,
 * what it returned, when it was destroyed, and where its continuation ran. EventLog collects event
 * firings under a mutex, and Gate holds a continuation until the test opens it. StartError turns a
 * Start exception into its message, so refusals compare as strings.
 */
#include "foundation/MainThread.h"
#include "mount/CAxisMotionTaskManager.h"
#include "mount/CMount.h"
#include "MountTestWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZK::CAxisMotionTask;
using ZK::CAxisMotionTaskManager;
using ZK::MotionTaskControl;
using ZK::MotionTaskRetryState;

// What a test task leaves behind after it is gone.
struct Trace {
    // Shared through shared_ptr so the test can still read it after the manager has deleted the
    // task.
    std::atomic<bool> destroyed{false};
    std::atomic<bool> ran{false};
    // Starts at -1 so a task that never reached the end of Run still shows -1, as the StopAll test
    // relies on.
    std::atomic<MountResult> result{-1};
    std::atomic<bool> continued{false};
    std::atomic<bool> destroyedBeforeContinuation{false};
    // Not atomic: the continuation writes it before storing continued, and the test reads it only
    // after it has seen continued true.
    std::thread::id continuationThread;
};

// Adapts CAxisMotionTask so each test supplies the body, the control and an optional continuation,
// while every lifecycle step is mirrored into the Trace.
class TestTask : public CAxisMotionTask {
public:
    using Body = std::function<MountResult(TestTask&)>;

    // A null continuation makes TaskEnd return an empty Continuation, so nothing runs after the
    // end.
    TestTask(MotionTaskControl control, Body body, std::shared_ptr<Trace> trace,
             std::function<void()> continuation = nullptr)
        : control_(control), body_(std::move(body)), trace_(std::move(trace)), continuation_(std::move(continuation))
    {
    }
    // Lets a test see from the Trace exactly when the manager releases the task.
    ~TestTask() override { trace_->destroyed = true; }

    MotionTaskControl GetControl() const override { return control_; }

    // Waits for a cancel request in long slices and returns 105.
    MountResult UntilCancelled()
    {
        // A timeout just starts another slice, so only a cancel request ends the loop.
        while (!asyncTask->WaitForCancel(10000)) {
        }
        return kMrCancelled;
    }
    using CAxisMotionTask::ReportRetry;

    // Told on the main thread when the task has ended, as a goto tells its caller.
    std::function<void()> endNotice;

protected:
    // Sets ran before the body and result after it, so a body that throws leaves result at -1.
    MountResult Run() override
    {
        trace_->ran = true;
        const MountResult r = body_(*this);
        trace_->result = r;
        return r;
    }
    // The returned lambda captures copies of the trace and continuation rather than this, because
    // the task is destroyed before the continuation runs, as the end test checks through
    // destroyedBeforeContinuation.
    Continuation TaskEnd(MountResult) override
    {
        if (endNotice)
            PostEndOnMain(endNotice);
        if (!continuation_)
            return {};
        auto trace = trace_;
        auto next = continuation_;
        return [trace, next] {
            // Snapshot taken on entry: true here proves the manager deleted the task before
            // running its continuation.
            trace->destroyedBeforeContinuation = trace->destroyed.load();
            trace->continuationThread = std::this_thread::get_id();
            next();
            // Set last, so a test that sees continued also sees the thread id and whatever next()
            // did.
            trace->continued = true;
        };
    }

private:
    MotionTaskControl control_;
    Body body_;
    std::shared_ptr<Trace> trace_;
    std::function<void()> continuation_;
};

// Arguments in order: axis 0, axis 1, third, running state, end state; an empty Nullable means the
// task sets no state there.
MotionTaskControl Control(bool a0, bool a1, bool third, Nullable<int32_t> running, Nullable<int32_t> end)
{
    MotionTaskControl c;
    c.controlsAxis0 = a0;
    c.controlsAxis1 = a1;
    c.controlsThird = third;
    c.runningState = running;
    c.endState = end;
    return c;
}

// Free-function form so it can be passed directly as a TestTask Body.
MountResult UntilCancelled(TestTask& t)
{
    return t.UntilCancelled();
}

// Records every firing of both events, with the firing thread.
struct EventLog {
    std::mutex mutex;
    std::vector<Nullable<int32_t>> motion;
    std::vector<MotionTaskRetryState> retry;
    std::vector<std::thread::id> retryThreads;

    // Both listeners capture this and append under the mutex, since the manager may fire from its
    // worker thread.
    void Attach(CAxisMotionTaskManager& m)
    {
        m.MotionStateChanged.Add([this](Nullable<int32_t> s) {
            std::lock_guard lock(mutex);
            motion.push_back(s);
        });
        m.RetryStateChanged.Add([this](MotionTaskRetryState s) {
            std::lock_guard lock(mutex);
            retry.push_back(s);
            retryThreads.push_back(std::this_thread::get_id());
        });
    }
    // Counts are read under the same mutex the listeners use; some tests later read the vectors
    // directly, but only after they have waited for the count.
    size_t MotionCount()
    {
        std::lock_guard lock(mutex);
        return motion.size();
    }
    size_t RetryCount()
    {
        std::lock_guard lock(mutex);
        return retry.size();
    }
};

// Holds a worker until the test opens it; opens by itself when the test ends early, so
// that no worker is left waiting.
class Gate {
public:
    ~Gate() { Open(); }
    void Open()
    {
        // call_once keeps the destructor's Open from setting the promise a second time after the
        // test opened it, which would throw.
        std::call_once(once_, [this] { promise_.set_value(); });
    }
    // Waits on a shared_future, so any thread may block here on the same gate.
    void Wait() const { opened_.wait(); }

private:
    std::promise<void> promise_;
    // Initialised from promise_, which is declared first and so is already constructed.
    std::shared_future<void> opened_ = promise_.get_future().share();
    std::once_flag once_;
};

// An empty string means Start accepted the task; otherwise it is the Exception message.
std::string StartError(CAxisMotionTaskManager& m, std::unique_ptr<CAxisMotionTask> t)
{
    try {
        m.Start(std::move(t));
    } catch (const Exception& e) {
        return e.what();
    }
    return {};
}

// Admission is by claimed axes: a task claiming nothing is refused, and any overlap with a held
// axis refuses the whole task, even if its other axes are free.
TEST(MotionTaskManager, Admission)
{
    CAxisMotionTaskManager m;
    auto trace = std::make_shared<Trace>();
    EXPECT_EQ(StartError(m, std::make_unique<TestTask>(Control(false, false, false, {}, {}), UntilCancelled, trace)),
              "CAxisMotionTaskManager::Start: task must control something");
    EXPECT_FALSE(trace->ran);

    m.Start(std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, std::make_shared<Trace>()));
    // Axis 1 is still free here, yet the claim on the held axis 0 is enough to refuse it.
    EXPECT_EQ(StartError(m, std::make_unique<TestTask>(Control(true, true, false, 2, 2), UntilCancelled, trace)),
              "CAxisMotionTaskManager::Start: already controlled");
    m.Start(std::make_unique<TestTask>(Control(false, true, false, 8, 8), UntilCancelled, std::make_shared<Trace>()));
    m.Start(std::make_unique<TestTask>(Control(false, false, true, {}, {}), UntilCancelled, std::make_shared<Trace>()));
    EXPECT_TRUE(m.IsControlled(0));
    EXPECT_TRUE(m.IsControlled(1));
    EXPECT_TRUE(m.IsControlled(2));
    EXPECT_EQ(StartError(m, std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, trace)),
              "CAxisMotionTaskManager::Start: already controlled");
    // Both refused tasks shared this trace, so neither ever reached Run.
    EXPECT_FALSE(trace->ran);
    m.StopAll();
    EXPECT_FALSE(m.IsControlled(0) || m.IsControlled(1) || m.IsControlled(2));
}

// The combined state stays unknown until both axes have one, and an event fires only on a change.
TEST(MotionTaskManager, CombinedStateAndItsEvent)
{
    CAxisMotionTaskManager m;
    EventLog log;
    log.Attach(m);
    EXPECT_FALSE(m.GetMotionState().HasValue());
    m.MarkAxisStopped(0);
    EXPECT_EQ(log.MotionCount(), 0u) << "still unknown: axis 1 has no state";
    m.MarkAxisStopped(1);
    EXPECT_EQ(m.GetMotionState(), Nullable<int32_t>(1));
    m.MarkAxisStopped(1);
    EXPECT_EQ(log.MotionCount(), 1u) << "no change, no event";

    m.Start(std::make_unique<TestTask>(Control(false, true, false, 8, 8), UntilCancelled, std::make_shared<Trace>()));
    // Axis 0 remembered stopped (1) and the axis-1 task's running state is 8; together the
    // combined value is 9.
    EXPECT_EQ(m.GetMotionState(), Nullable<int32_t>(9));
    m.StopAxisTasks(5);
    EXPECT_TRUE(m.IsControlled(1)) << "an axis other than 0 and 1 stops nothing";
    m.StopAxisTasks(1);
    EXPECT_FALSE(m.GetMotionState().HasValue()) << "a stopped task leaves its axis unknown";

    m.MarkAxisStopped(1);
    const size_t before = log.MotionCount();
    // Axis 1 was just marked stopped while axis 0 still held 1, so the combined value was 1 and
    // forgetting axis 0 is a real change that fires once.
    m.ForgetAxisState(0);
    EXPECT_FALSE(m.GetMotionState().HasValue());
    ASSERT_EQ(log.MotionCount(), before + 1);
    EXPECT_FALSE(log.motion.back().HasValue());

    // A task with no running state makes the combined state unknown while it runs.
    m.MarkAxisStopped(0);
    m.Start(std::make_unique<TestTask>(Control(true, false, false, {}, 1), UntilCancelled, std::make_shared<Trace>()));
    EXPECT_FALSE(m.GetMotionState().HasValue());
    m.StopAll();
}

// The body returns at once; the continuation samples the motion-event count when it runs, to prove
// the end's firing came before it.
TEST(MotionTaskManager, TaskEndRecordsStateFiresAndRunsContinuationLast)
{
    CAxisMotionTaskManager m;
    EventLog log;
    log.Attach(m);
    m.MarkAxisStopped(0);
    m.MarkAxisStopped(1);
    const size_t before = log.MotionCount();

    auto trace = std::make_shared<Trace>();
    std::atomic<size_t> firingsSeenByContinuation{0};
    m.Start(std::make_unique<TestTask>(
        Control(true, true, false, {}, 1), [](TestTask&) { return kMrOk; }, trace,
        [&] { firingsSeenByContinuation = log.MotionCount(); }));
    ASSERT_TRUE(Eventually([&] { return trace->continued.load(); }));

    EXPECT_TRUE(trace->destroyed);
    EXPECT_TRUE(trace->destroyedBeforeContinuation);
    // The continuation runs on the worker, not on the thread that called Start.
    EXPECT_NE(trace->continuationThread, std::this_thread::get_id());
    EXPECT_EQ(m.GetMotionState(), Nullable<int32_t>(1));
    // Start made the state unknown (one firing); the end fires again, back to 1.
    EXPECT_EQ(firingsSeenByContinuation, before + 2);
    EXPECT_EQ(log.motion.back(), Nullable<int32_t>(1));
    m.StopAll();

    // The end fires even when the combined value is unchanged.
    CAxisMotionTaskManager n;
    EventLog nlog;
    nlog.Attach(n);
    auto t2 = std::make_shared<Trace>();
    n.Start(std::make_unique<TestTask>(Control(true, false, false, {}, {}), [](TestTask&) { return kMrOk; }, t2));
    ASSERT_TRUE(Eventually([&] { return nlog.MotionCount() == 1; }));
    EXPECT_FALSE(nlog.motion[0].HasValue());
}

// A failed run with end state 1 must leave axis 0 unknown rather than 1, with no task left in its
// slot after StopAll.
TEST(MotionTaskManager, FailedOrCancelledTaskLeavesNoEndState)
{
    CAxisMotionTaskManager m;
    m.MarkAxisStopped(0);
    m.MarkAxisStopped(1);
    auto trace = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(Control(true, false, false, 8, 1), [](TestTask&) { return kMrFailed; }, trace));
    ASSERT_TRUE(Eventually([&] { return trace->destroyed.load(); }));
    m.StopAll();
    m.VisitTask(0, [](CAxisMotionTask* t, Nullable<int32_t> s) {
        EXPECT_EQ(t, nullptr);
        EXPECT_FALSE(s.HasValue());
    });
}

// The body reports retries in two phases around a handshake on step, so the test can check the
// state between them.
TEST(MotionTaskManager, RetryStateReportsAndClears)
{
    CAxisMotionTaskManager m;
    EventLog log;
    log.Attach(m);
    std::atomic<int> step{0};
    auto trace = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(
        Control(false, true, false, 8, 8),
        [&step](TestTask& t) {
            t.ReportRetry(true);
            t.ReportRetry(true);
            step = 1;
            // Spins with yield until the test sets step to 2, holding the worker mid-body.
            while (step != 2)
                std::this_thread::yield();
            t.ReportRetry(false);
            t.ReportRetry(true);
            return t.UntilCancelled();
        },
        trace));
    ASSERT_TRUE(Eventually([&] { return step == 1; }));
    EXPECT_EQ(log.RetryCount(), 1u) << "true twice fires once";
    EXPECT_EQ(m.GetRetryState().axis1Retrying, Nullable<bool>(true));
    EXPECT_FALSE(m.GetRetryState().axis0Retrying.HasValue());
    step = 2;
    // Expected firings: true, then null from the false, then true again; the repeated true earlier
    // added none.
    ASSERT_TRUE(Eventually([&] { return log.RetryCount() == 3; }));
    EXPECT_FALSE(log.retry[1].axis1Retrying.HasValue()) << "a good step clears to null, not false";

    m.StopAxisTasks(1);
    // Stop returns only after the worker has cleared the retry state and fired.
    ASSERT_EQ(log.RetryCount(), 4u);
    EXPECT_FALSE(log.retry[3].axis1Retrying.HasValue());
    // The clearing firing came from the worker thread, not from the test thread that called
    // StopAxisTasks.
    EXPECT_NE(log.retryThreads[3], std::this_thread::get_id());
    EXPECT_FALSE(m.GetRetryState().axis1Retrying.HasValue());
    // StopAxisTasks cancelled the UntilCancelled wait, so the body returned kMrCancelled.
    EXPECT_EQ(trace->result, kMrCancelled);
}

// StopAxisTasks waits for the task: destroyed and result are checked with no Eventually.
TEST(MotionTaskManager, StopOfEitherAxisStopsATwoAxisTask)
{
    CAxisMotionTaskManager m;
    auto trace = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(Control(true, true, false, 2, 2), UntilCancelled, trace));
    ASSERT_TRUE(Eventually([&] { return trace->ran.load(); }));
    m.StopAxisTasks(1);
    EXPECT_TRUE(trace->destroyed);
    EXPECT_EQ(trace->result, kMrCancelled);
    EXPECT_FALSE(m.IsControlled(0));
}

// RequestCancelAxesTasks does not wait for the task, so the test polls for its destruction.
TEST(MotionTaskManager, RequestCancelLeavesTheTaskToEndByItself)
{
    CAxisMotionTaskManager m;
    auto trace = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, trace));
    m.RequestCancelAxesTasks();
    ASSERT_TRUE(Eventually([&] { return trace->destroyed.load(); }));
    EXPECT_EQ(trace->result, kMrCancelled);
    EXPECT_FALSE(m.IsControlled(0));
}

// The stopped flag keeps the listener from stopping again when the stop's own firing reaches it; a
// plain bool is enough because the firing runs on the thread calling Start.
TEST(MotionTaskManager, StoppedBeforeItsWorkerStartsItNeverRuns)
{
    CAxisMotionTaskManager m;
    m.MarkAxisStopped(0);
    m.MarkAxisStopped(1);
    bool stopped = false;
    // The start's own firing comes before the worker starts; a listener may stop the task.
    m.MotionStateChanged.Add([&](Nullable<int32_t>) {
        if (!stopped) {
            stopped = true;
            m.StopAxisTasks(0);
        }
    });
    auto trace = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, trace));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(trace->destroyed);
    // The task was destroyed without Run ever being called.
    EXPECT_FALSE(trace->ran);
    EXPECT_FALSE(m.IsControlled(0));
    EXPECT_FALSE(m.GetMotionState().HasValue());
}

// VisitTask hands the visitor the slot's task and the axis's remembered state: the running task
// with no remembered state on axis 0, and no task with 1 on axis 1.
TEST(MotionTaskManager, VisitorSeesTaskAndRemembered)
{
    CAxisMotionTaskManager m;
    m.MarkAxisStopped(1);
    auto trace = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, trace));
    bool sawTask = false;
    m.VisitTask(0, [&](CAxisMotionTask* t, Nullable<int32_t> s) {
        sawTask = dynamic_cast<TestTask*>(t) != nullptr;
        EXPECT_FALSE(s.HasValue());
    });
    EXPECT_TRUE(sawTask);
    m.VisitTask(1, [&](CAxisMotionTask* t, Nullable<int32_t> s) {
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(s, Nullable<int32_t>(1));
    });
    // An empty std::function throws bad_function_call when the manager calls it, and that
    // exception reaches the caller of VisitTask.
    EXPECT_THROW(m.VisitTask(0, {}), std::bad_function_call);
    EXPECT_FALSE(m.IsControlled(1)) << "the lock was released after the failed visit";
    m.StopAll();
}

// Every listener and the body throw; the test passing shows none of these exceptions reached the
// test thread, and the end still ran in full.
TEST(MotionTaskManager, FaultsStayOnTheWorker)
{
    CAxisMotionTaskManager m;
    m.MotionStateChanged.Add([](Nullable<int32_t>) { throw std::runtime_error("listener"); });
    m.RetryStateChanged.Add([](MotionTaskRetryState) { throw std::runtime_error("listener"); });
    auto trace = std::make_shared<Trace>();
    std::atomic<bool> continued{false};
    m.Start(std::make_unique<TestTask>(
        Control(true, false, false, {}, 1),
        [](TestTask& t) -> MountResult {
            t.ReportRetry(true);
            throw std::runtime_error("body");
        },
        trace, [&continued] { continued = true; }));
    ASSERT_TRUE(Eventually([&] { return trace->continued.load(); }));
    EXPECT_TRUE(continued);
    EXPECT_TRUE(trace->destroyed);
    // End state 1 was not recorded, so a throwing body counts as a failed run.
    m.VisitTask(0, [](CAxisMotionTask*, Nullable<int32_t> s) { EXPECT_FALSE(s.HasValue()) << "a throwing run failed"; });
    EXPECT_FALSE(m.IsControlled(0));
    m.StopAll();
}

// The continuation sleeps before starting a second task, so StopAll is most likely called while
// that continuation is still asleep.
TEST(MotionTaskManager, StopAllWaitsForContinuationsAndWhatTheyStart)
{
    CAxisMotionTaskManager m;
    auto first = std::make_shared<Trace>();
    auto second = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(
        Control(true, false, false, 8, 1), [](TestTask&) { return kMrOk; }, first, [&m, second] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            m.Start(std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, second));
        }));
    ASSERT_TRUE(Eventually([&] { return first->result.load() == kMrOk; }));
    m.StopAll();
    EXPECT_TRUE(first->continued);
    EXPECT_TRUE(second->destroyed);
    // The second task may be stopped before it ever runs, in which case its result stays at -1.
    EXPECT_EQ(second->result, second->ran ? kMrCancelled : -1);
    EXPECT_FALSE(m.IsControlled(0));
}

// The continuation blocks on the gate, and ManualMainThread runs posted work only inside
// RunPending, so the test controls when the end notice can be delivered.
TEST(MotionTaskManager, TheEndIsToldOnlyWhenTheTaskHasWhollyEnded)
{
    ManualMainThread main;
    CAxisMotionTaskManager m;
    Gate gate;
    std::atomic<bool> inContinuation{false};
    auto trace = std::make_shared<Trace>();
    auto task = std::make_unique<TestTask>(Control(true, false, false, 8, 1), [](TestTask&) { return kMrOk; }, trace,
                                           [&] {
                                               inContinuation = true;
                                               gate.Wait();
                                           });
    bool told = false;
    bool axisFreeWhenTold = false;
    bool continuedWhenTold = false;
    Nullable<int32_t> stateWhenTold;
    task->endNotice = [&] {
        told = true;
        axisFreeWhenTold = !m.IsControlled(0);
        continuedWhenTold = trace->continued;
        m.VisitTask(0, [&](CAxisMotionTask*, Nullable<int32_t> s) { stateWhenTold = s; });
    };
    m.Start(std::move(task));

    // The task has left its slot, but its end still runs: nothing has been told yet.
    ASSERT_TRUE(Eventually([&] { return inContinuation.load(); }));
    // TaskEnd asks for the notice before it returns the continuation, yet nothing is queued while
    // the continuation is blocked.
    EXPECT_EQ(main.RunPending(), 0);
    gate.Open();
    ASSERT_TRUE(Eventually([&] {
        main.RunPending();
        return told;
    }));
    EXPECT_TRUE(continuedWhenTold);
    EXPECT_TRUE(axisFreeWhenTold);
    // By the time the notice runs, the end state 1 has already been recorded for axis 0.
    EXPECT_EQ(stateWhenTold, Nullable<int32_t>(1));
}

// Two launchers race on axis 0: the first task's continuation stops the axis and starts a task,
// and a second thread does the same. Both starts must succeed, and the outside launch must be the
// one left on the axis.
TEST(MotionTaskManager, ALaunchWhileAnEndIsRunningWaitsForItAndTakesOverTheAxis)
{
    // A goto's continuation switches tracking, which is a launch of its own on the axis; a
    // launcher on another thread (the user's next move) comes while that end still runs.
    CAxisMotionTaskManager m;
    Gate gate;
    std::atomic<bool> inContinuation{false};
    std::string continuationError = "not run";
    auto first = std::make_shared<Trace>();
    auto started = std::make_shared<Trace>();
    m.Start(std::make_unique<TestTask>(Control(true, false, false, 4, 1), [](TestTask&) { return kMrOk; }, first,
                                       [&] {
                                           inContinuation = true;
                                           gate.Wait();
                                           // Runs after the gate opens, while the launcher thread
                                           // is already inside its own stop.
                                           m.StopAxisTasks(0);
                                           continuationError = StartError(
                                               m, std::make_unique<TestTask>(Control(true, false, false, 2, 2),
                                                                             UntilCancelled, started));
                                       }));
    ASSERT_TRUE(Eventually([&] { return inContinuation.load(); }));

    auto next = std::make_shared<Trace>();
    std::atomic<bool> launching{false};
    std::string launchError = "not run";
    std::thread launcher([&] {
        launching = true;
        m.StopAxisTasks(0);
        launchError = StartError(m, std::make_unique<TestTask>(Control(true, false, false, 8, 8), UntilCancelled, next));
    });
    // The pause only gives the launcher time to reach its stop first, the order that used to
    // fail; every order must end the same way.
    ASSERT_TRUE(Eventually([&] { return launching.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
    launcher.join();

    EXPECT_EQ(launchError, "");
    EXPECT_EQ(continuationError, "");
    EXPECT_TRUE(first->continued);
    // The launcher's stop waited for the whole end, including this Start, then stopped the task it
    // started.
    EXPECT_TRUE(started->destroyed) << "what the continuation started gave way to the later launch";
    EXPECT_TRUE(m.IsControlled(0));
    EXPECT_FALSE(next->destroyed);
    m.StopAll();
    EXPECT_TRUE(next->destroyed);
}

// A CancelCallback reflects its worker's cancel flag, and its Wait reports a cancel; a
// default-made callback never reports one.
TEST(CancelCallback, BoundToAWorker)
{
    auto worker = ZK::CAsyncTask_Obj::Create([](ZK::CAsyncTask) {}, true);
    const ZK::CancelCallback cb = ZK::LCreateCancelCallback(worker);
    EXPECT_FALSE(cb.IsCancelled());
    EXPECT_FALSE(cb.Wait(1));
    worker->RequestCancel();
    EXPECT_TRUE(cb.IsCancelled());
    EXPECT_FALSE(cb.Wait(0)) << "a zero wait does not look at the flag";
    // Returns true as soon as the wait sees the flag that was already set, without using up the
    // long timeout.
    EXPECT_TRUE(cb.Wait(100000));
    worker->Start();
    worker->CancelAndJoin();
    // A second CancelAndJoin on a worker that has already joined must return quietly.
    worker->CancelAndJoin();

    const ZK::CancelCallback empty;
    EXPECT_FALSE(empty.IsCancelled());
    EXPECT_FALSE(empty.Wait(1));
}

} // namespace
