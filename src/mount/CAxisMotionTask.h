#pragma once

#include "CancelCallback.h"
#include "MountResult.h"

#include "foundation/AsyncTask.h"
#include "foundation/Nullable.h"

#include <cstdint>
#include <functional>

namespace ZK {

class CAxisMotionTaskManager;

// Which resources of the mount a task controls and the motion state its axes show.
struct MotionTaskControl {
    bool controlsAxis0 = false;
    bool controlsAxis1 = false;
    bool controlsThird = false;
    Nullable<int32_t> runningState; // MotionState while the task is registered; empty = unknown
    Nullable<int32_t> endState;     // MotionState kept after a 0 result; empty = leaves nothing
};

// A movement of the mount that runs on a worker thread of its own. Only the manager starts
// tasks: it binds the two hooks, starts the worker and deletes the task when it has ended.
class CAxisMotionTask {
public:
    using Continuation = std::function<void()>;
    using EndHook = std::function<void(CAxisMotionTask*, MountResult, Continuation)>;
    using RetryHook = std::function<void(CAxisMotionTask*, bool)>;

    CAxisMotionTask();
    virtual ~CAxisMotionTask();
    CAxisMotionTask(const CAxisMotionTask&) = delete;
    CAxisMotionTask& operator=(const CAxisMotionTask&) = delete;

    // The same record every time; called from any thread.
    virtual MotionTaskControl GetControl() const = 0;

    // Starts the worker; a second call throws "CAsyncTask: Start(): invalid state".
    void Start();
    // Sets the cancel flag and wakes a wait in progress; returns at once.
    void RequestCancel();
    // Requests cancel and waits for the worker to end; never on the task's own thread.
    void CancelAndJoin();
    // Tells the manager that a step failed and will be retried (true) or succeeded (false).
    void ReportRetry(bool retrying);

protected:
    // The task's work, on the worker thread: 0 done, 105 cancelled, else the failure.
    virtual MountResult Run() = 0;
    // Right after Run on the worker thread; the continuation may be empty.
    virtual Continuation TaskEnd(MountResult result) = 0;

    // For TaskEnd: queues fn for the main thread once the task has wholly ended, that is
    // when the manager has freed its axes, recorded their end state, fired its events and
    // run the continuation. Whoever is told of the end can so start the next move on the
    // axes at once and reads the state the end left. Skipped when a cancel was requested.
    void PostEndOnMain(std::function<void()> fn);

    CAsyncTask asyncTask;

private:
    friend class CAxisMotionTaskManager;

    void Body(const CAsyncTask& worker);

    EndHook endHook;
    RetryHook retryHook;
    std::function<void()> endNotice;
};

// A cancel callback bound to a worker: isCancelled and wait each keep the worker alive.
CancelCallback LCreateCancelCallback(const CAsyncTask& task);

} // namespace ZK
