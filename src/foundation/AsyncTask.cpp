/*
 * Implements a task that runs its body once on a thread of its own, with cancel signalling and
 * joining. Start stores a handle to the task in self_ and hands control to ThreadProc under
 * mutex_. ThreadProc runs the body and then drops that handle, which may destroy the object on the
 * worker. RequestCancel and WaitForCancel share mutex_ and condition_. CancelAndJoin takes
 * threadMutex_ before mutex_, and TaskPostOnMain keeps the task alive while a function waits in
 * the main-thread queue.
 */
#include "AsyncTask.h"

#include "DLog.h"
#include "Exception.h"
#include "MainThread.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace ZK {

namespace {

// Serial numbers start at 0 and rise by one for each constructed task.
std::atomic<int32_t> g_serialCounter{0};

constexpr uint32_t kWaitSliceMs = 500;

// Logging must not let a second exception out of the worker.
void LogBodyFailure(const std::string& what)
{
    // DLog::Log can raise Exception when a write to the log file fails.
    try {
        DLog::Instance().Info("CAsyncTask: body raised: " + what);
    } catch (...) {
    }
}

} // namespace

CAsyncTask_Obj::CAsyncTask_Obj(Body body)
    : serialNumber_(g_serialCounter.fetch_add(1)), body_(std::move(body))
{
}

CAsyncTask CAsyncTask_Obj::Create(Body body, bool startSuspended)
{
    CAsyncTask task(new CAsyncTask_Obj(std::move(body)));
    if (!startSuspended)
        task->Start();
    return task;
}

CAsyncTask_Obj::~CAsyncTask_Obj()
{
    // A task that was never started or is already joined has no joinable thread, so there is
    // nothing to wait for.
    if (thread_.joinable()) {
        // This branch runs when the last handle is dropped at the end of ThreadProc. Joining its
        // own thread would raise, so the thread is detached and ends on its own.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void CAsyncTask_Obj::Start()
{
    std::lock_guard threadLock(threadMutex_);
    if (started_)
        throw Exception("CAsyncTask: Start(): invalid state");
    std::lock_guard lock(mutex_);
    // Set before the thread exists so the worker's copy in ThreadProc never sees an empty handle.
    // It is reset if thread creation fails, so the object does not keep itself alive.
    self_ = shared_from_this();
    try {
        thread_ = std::thread([this] { ThreadProc(); });
    } catch (...) {
        self_.reset();
        throw;
    }
    workerId_ = thread_.get_id();
    started_ = true;
}

void CAsyncTask_Obj::ThreadProc()
{
    // Hand-shake: the body starts only after Start has stored the thread and let go.
    { std::lock_guard lock(mutex_); }
    {
        CAsyncTask local = self_;
        try {
            body_(local);
        } catch (const std::exception& e) {
            LogBodyFailure(e.what());
        } catch (...) {
            LogBodyFailure("unknown exception");
        }
    }
    // Set after the body's handle is released, including after a caught exception.
    finished_ = true;
    // May destroy this object here; nothing of it is touched afterwards.
    CAsyncTask last = std::move(self_);
}

void CAsyncTask_Obj::RequestCancel()
{
    {
        // Setting the flag under mutex_ keeps a waiter from missing it between its predicate check
        // and its sleep.
        std::lock_guard lock(mutex_);
        cancelRequested_ = true;
    }
    condition_.notify_one();
}

bool CAsyncTask_Obj::WaitForCancel(uint32_t ms)
{
    using namespace std::chrono;
    std::unique_lock lock(mutex_);
    const auto start = system_clock::now();
    // Checked before any wait, so 0 gives false even when a cancel is already pending.
    if (ms == 0)
        return false;
    int64_t remaining = ms;
    // The remaining time is recomputed from start after each slice, so ms = 1200 waits about 500,
    // 500, then 200 ms. The predicate is checked before sleeping, so a cancel already requested
    // returns true at once.
    while (remaining >= 1) {
        const auto slice = milliseconds(std::min<int64_t>(remaining, kWaitSliceMs));
        if (condition_.wait_until(lock, system_clock::now() + slice, [this] { return cancelRequested_.load(); }))
            return true;
        remaining = static_cast<int64_t>(ms) - duration_cast<milliseconds>(system_clock::now() - start).count();
    }
    return false;
}

void CAsyncTask_Obj::CancelAndJoin()
{
    // Checked before taking threadMutex_, which another thread may hold while it joins this very
    // worker.
    if (workerId_.load() == std::this_thread::get_id()) {
        RequestCancel();
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "CAsyncTask: CancelAndJoin on its own worker");
    }
    std::lock_guard threadLock(threadMutex_);
    // The thread is not joinable when the task was never started or is already joined; in that
    // case no cancel is requested either.
    if (!thread_.joinable())
        return;
    RequestCancel();
    thread_.join();
}

void CAsyncTask_Obj::TaskPostOnMain(std::function<void()> fn)
{
    // One record shared by every copy of the queued function; it holds the task until the
    // main thread has run or skipped fn.
    struct Posted {
        CAsyncTask task;
        std::function<void()> fn;
    };
    auto posted = std::make_shared<Posted>(Posted{shared_from_this(), std::move(fn)});
    QueueOnMainThread([posted] {
        // Moving the handle out means only the first run of any copy calls fn. The handle is
        // released when this lambda returns, or together with posted if the lambda is discarded
        // without running.
        const CAsyncTask task = std::move(posted->task);
        std::function<void()> fn = std::move(posted->fn);
        if (task && !task->IsCancelRequested())
            fn();
    });
}

} // namespace ZK
