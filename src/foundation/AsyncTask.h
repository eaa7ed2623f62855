#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ZK {

class CAsyncTask_Obj;

// The shared handle of a task object; every copy keeps the object alive.
using CAsyncTask = std::shared_ptr<CAsyncTask_Obj>;

// Runs one body on a thread of its own. Other threads can request a cancel, which the body
// sees through IsCancelRequested and which cuts WaitForCancel short. A started task keeps a
// handle to itself until its body has returned, so its creator may drop its handle at once.
// A task created suspended and never started lives only as long as the handles to it.
//
// An exception leaving the body is caught on the worker and logged; the task then ends as
// a finished one. The object may be destroyed on any thread: the last handle dropped on the
// worker itself detaches the thread, anywhere else it joins it (the body has returned by then).
class CAsyncTask_Obj : public std::enable_shared_from_this<CAsyncTask_Obj> {
public:
    using Body = std::function<void(CAsyncTask)>;

    static CAsyncTask Create(Body body, bool startSuspended);

    virtual ~CAsyncTask_Obj();

    CAsyncTask_Obj(const CAsyncTask_Obj&) = delete;
    CAsyncTask_Obj& operator=(const CAsyncTask_Obj&) = delete;

    // Starts the worker thread; a task runs once, so any second call raises Exception
    // "CAsyncTask: Start(): invalid state".
    void Start();

    void RequestCancel();
    bool IsCancelRequested() const { return cancelRequested_.load(); }

    // Waits up to ms milliseconds (wall clock, in slices of at most 500 ms) for a cancel
    // request: true when cancelled, false when the time ran out; 0 returns false at once.
    bool WaitForCancel(uint32_t ms);

    // When the thread was started and not yet joined: requests a cancel and joins it.
    // On the task's own worker it requests the cancel and raises std::system_error
    // (resource_deadlock_would_occur) instead of joining.
    void CancelAndJoin();

    bool IsFinished() const { return finished_.load(); }

    // Queues fn for the main thread (QueueOnMainThread) with a handle that keeps this task
    // alive until the main thread has taken it; fn is skipped when a cancel has been
    // requested by then. Returns at once.
    void TaskPostOnMain(std::function<void()> fn);

    int32_t SerialNumber() const { return serialNumber_; }

private:
    explicit CAsyncTask_Obj(Body body);

    void ThreadProc();

    // Guards the cancel flag's waits and orders Start's hand-over to the worker.
    std::mutex mutex_;
    std::condition_variable condition_;
    // Guards thread_ and started_ for Start and CancelAndJoin, which may run on
    // different threads; taken before mutex_, never by the worker.
    std::mutex threadMutex_;
    const int32_t serialNumber_;
    CAsyncTask self_;
    Body body_;
    std::thread thread_;
    // The worker's id, readable without threadMutex_ so that a call on the worker
    // itself fails at once instead of waiting for a join in progress elsewhere.
    std::atomic<std::thread::id> workerId_{};
    bool started_ = false;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> finished_{false};
};

} // namespace ZK
