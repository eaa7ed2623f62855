/*
 * Exercises CAsyncTask_Obj, a worker task whose body receives its own handle. Create takes the
 * body and a flag; true keeps the task idle until Start, and false starts it at once.
 * RequestCancel and WaitForCancel form the cancel channel, CancelAndJoin sets the flag and joins
 * the worker, and TaskPostOnMain queues closures for the main thread, which
 * ManualMainThread::RunPending runs here. The Sentinel captured by a body reports the thread on
 * which the task's captures are destroyed. That is how the tests check which thread frees the
 * task.
 */
#include "foundation/AsyncTask.h"
#include "foundation/DLog.h"
#include "foundation/Exception.h"
#include "foundation/MainThread.h"
#include "foundation/TimeUtil.h"
#include "support/TestTimes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using ZK::CAsyncTask;
using ZK::CAsyncTask_Obj;

namespace {

// Reports the thread on which it is destroyed: captured by a body, it dies with the task.
struct Sentinel {
    // Set once, in the destructor, so a test's future becomes ready exactly when the last
    // shared_ptr copy goes.
    std::promise<std::thread::id> destroyedOn;
    ~Sentinel() { destroyedOn.set_value(std::this_thread::get_id()); }
};

// Polls every millisecond up to the shared wait limit, then fails if the body has still not
// finished, so a hang costs a bounded wait.
void WaitUntilFinished(const CAsyncTask& task)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(test_times::kWaitLimitMs);
    while (!task->IsFinished() && std::chrono::steady_clock::now() < limit)
        SleepMs(1);
    ASSERT_TRUE(task->IsFinished());
}

} // namespace

TEST(AsyncTask, CancelCutsAWaitShort)
{
    std::atomic<bool> result{false};
    std::atomic<int64_t> waited{-1};
    CAsyncTask task = CAsyncTask_Obj::Create(
        [&](CAsyncTask self) {
            const int64_t t0 = GetTickMs();
            result = self->WaitForCancel(20000);
            waited = GetTickMs() - t0;
        },
        false);
    // The 50 ms pause lets the body enter its 20 s wait before the cancel arrives.
    SleepMs(50);
    task->CancelAndJoin();
    EXPECT_TRUE(result);
    EXPECT_LT(waited, 10000) << "woken by the cancel, not by the time-out";
    EXPECT_TRUE(task->IsFinished());
    EXPECT_TRUE(task->IsCancelRequested());

    EXPECT_FALSE(task->WaitForCancel(0)) << "0 ms never looks at the flag";
    EXPECT_TRUE(task->WaitForCancel(300)) << "an earlier cancel ends the wait at once";
    task->CancelAndJoin();
}

TEST(AsyncTask, WaitWithoutCancelRunsOutAcrossSlices)
{
    // Created idle, so the wait runs on the test thread against a task that never receives a
    // cancel.
    CAsyncTask task = CAsyncTask_Obj::Create([](CAsyncTask) {}, true);
    const int64_t t0 = GetTickMs();
    EXPECT_FALSE(task->WaitForCancel(520));
    // The wait must run to its full 520 ms, with one millisecond of slack for tick rounding.
    EXPECT_GE(GetTickMs() - t0, 519);
}

TEST(AsyncTask, StartsOnceAndHonoursAnEarlierCancel)
{
    std::atomic<int> runs{0};
    std::atomic<bool> sawCancel{false};
    CAsyncTask task = CAsyncTask_Obj::Create(
        [&](CAsyncTask self) {
            ++runs;
            sawCancel = self->IsCancelRequested();
        },
        true);
    task->CancelAndJoin();
    EXPECT_FALSE(task->IsCancelRequested()) << "never started: nothing to cancel";

    // A cancel requested before Start is not lost: the body sees it at its first look, as
    // sawCancel shows.
    task->RequestCancel();
    task->Start();
    try {
        // A second Start on a task that has already started throws, with this exact text.
        task->Start();
        FAIL() << "second Start accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "CAsyncTask: Start(): invalid state");
    }
    task->CancelAndJoin();
    EXPECT_THROW(task->Start(), Exception) << "a joined task does not run again";
    // Across three Start calls the body ran once.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sawCancel);
}

TEST(AsyncTask, PostedResultsArriveInOrderUnlessCancelled)
{
    // Posts stay queued until RunPending runs them on this thread, so the test chooses when they
    // are delivered.
    ManualMainThread mainThread;
    std::vector<int> delivered;
    auto sentinel = std::make_shared<Sentinel>();
    auto destroyedOn = sentinel->destroyedOn.get_future();

    CAsyncTask task = CAsyncTask_Obj::Create(
        [&delivered, s = std::move(sentinel)](CAsyncTask self) {
            self->TaskPostOnMain([&] { delivered.push_back(1); });
            self->TaskPostOnMain([&] { delivered.push_back(2); });
        },
        false);
    WaitUntilFinished(task);
    // The body has finished, but its posts wait for the main thread.
    EXPECT_TRUE(delivered.empty());
    // RunPending returns how many closures it took, here both posts, delivered in the order they
    // were made.
    EXPECT_EQ(mainThread.RunPending(), 2);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));

    CAsyncTask late = CAsyncTask_Obj::Create(
        [&](CAsyncTask self) { self->TaskPostOnMain([&] { delivered.push_back(3); }); }, false);
    WaitUntilFinished(late);
    // The post was queued before the cancel, so RunPending still counts it but skips its closure.
    late->CancelAndJoin();
    late.reset();
    EXPECT_EQ(mainThread.RunPending(), 1);
    EXPECT_EQ(delivered.size(), 2u) << "a post taken after cancel-and-join is skipped";

    // With both posts run, dropping the test's handle releases the last reference on this thread.
    task.reset();
    ASSERT_EQ(destroyedOn.wait_for(std::chrono::milliseconds(test_times::kWaitLimitMs)), std::future_status::ready);
    EXPECT_EQ(destroyedOn.get(), std::this_thread::get_id());
}

TEST(AsyncTask, PostKeepsTheTaskAliveUntilTheMainThreadTakesIt)
{
    ManualMainThread mainThread;
    auto sentinel = std::make_shared<Sentinel>();
    auto destroyedOn = sentinel->destroyedOn.get_future();
    bool ran = false;
    CAsyncTask task = CAsyncTask_Obj::Create(
        [&ran, s = std::move(sentinel)](CAsyncTask self) { self->TaskPostOnMain([&] { ran = true; }); }, false);
    WaitUntilFinished(task);
    // With the handle dropped, only the queued post keeps the task alive, so the sentinel must
    // survive the 20 ms wait.
    task.reset();
    EXPECT_EQ(destroyedOn.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    EXPECT_EQ(mainThread.RunPending(), 1);
    EXPECT_TRUE(ran);
    ASSERT_EQ(destroyedOn.wait_for(std::chrono::milliseconds(test_times::kWaitLimitMs)), std::future_status::ready);
    EXPECT_EQ(destroyedOn.get(), std::this_thread::get_id()) << "freed where the post ran";
}

TEST(AsyncTask, LastHandleDroppedEarlyDestroysTheTaskOnItsWorker)
{
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    std::promise<std::thread::id> bodyThread;
    auto sentinel = std::make_shared<Sentinel>();
    auto destroyedOn = sentinel->destroyedOn.get_future();

    // The returned handle is discarded at once, leaving the worker with the only reference.
    CAsyncTask_Obj::Create(
        [goSignal, &bodyThread, s = std::move(sentinel)](CAsyncTask) {
            bodyThread.set_value(std::this_thread::get_id());
            // The body blocks until the test has its thread id, so the discarded handle is surely
            // gone before the body returns.
            goSignal.wait();
        },
        false);
    const std::thread::id worker = bodyThread.get_future().get();
    go.set_value();
    ASSERT_EQ(destroyedOn.wait_for(std::chrono::milliseconds(test_times::kWaitLimitMs)), std::future_status::ready);
    // The last reference is released on the worker, so the task is destroyed there.
    EXPECT_EQ(destroyedOn.get(), worker);
}

TEST(AsyncTask, AnExceptionFromTheBodyIsLoggedAndEndsTheTask)
{
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // The listener is called from the worker thread, hence the mutex around the vector.
    DLog::Instance().SetListener([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    CAsyncTask task = CAsyncTask_Obj::Create([](CAsyncTask) { throw std::runtime_error("boom"); }, false);
    WaitUntilFinished(task);
    task->CancelAndJoin();
    // Cleared before the vector goes out of scope, so that no later log line writes into it.
    DLog::Instance().SetListener(nullptr);
    // One line only: the exception is logged once, and the task ends without rethrowing it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("CAsyncTask: body raised: boom"), std::string::npos);
}

TEST(AsyncTask, CancelAndJoinOnItsOwnWorkerFailsWithoutJoining)
{
    std::promise<std::error_code> failure;
    CAsyncTask task = CAsyncTask_Obj::Create(
        [&](CAsyncTask self) {
            try {
                // Joining from the worker would wait on its own thread, so this throws
                // std::system_error with resource_deadlock_would_occur, with the cancel flag
                // already set, as checked below.
                self->CancelAndJoin();
                failure.set_value({});
            } catch (const std::system_error& e) {
                failure.set_value(e.code());
            }
        },
        false);
    EXPECT_EQ(failure.get_future().get(), std::errc::resource_deadlock_would_occur);
    EXPECT_TRUE(task->IsCancelRequested());
    // From the test thread the same call joins normally.
    task->CancelAndJoin();
}

TEST(AsyncTask, SerialNumbersCountUp)
{
    CAsyncTask a = CAsyncTask_Obj::Create([](CAsyncTask) {}, true);
    CAsyncTask b = CAsyncTask_Obj::Create([](CAsyncTask) {}, true);
    CAsyncTask c = CAsyncTask_Obj::Create([](CAsyncTask) {}, true);
    // Each Create takes the next serial number, so three tasks made in a row differ by one and by
    // two.
    EXPECT_EQ(b->SerialNumber(), a->SerialNumber() + 1);
    EXPECT_EQ(c->SerialNumber(), a->SerialNumber() + 2);
}
