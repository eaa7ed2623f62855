#pragma once

#include "CAxisMotionTask.h"
#include "MountResult.h"

#include "astro/ListenerEvent.h"
#include "foundation/Nullable.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZK {

// Per axis: a task controlling it is between a failed step and its next success (true),
// or not (empty). Only empty and true are ever stored.
struct MotionTaskRetryState {
    Nullable<bool> axis0Retrying;
    Nullable<bool> axis1Retrying;

    friend bool operator==(const MotionTaskRetryState&, const MotionTaskRetryState&) = default;
};

// The traffic controller of a mount's axes: admits at most one task per axis (and per third
// resource), keeps the motion state each axis is left in, combines it with the running tasks'
// states, and announces changes of the combined state and of the retry state.
//
// Locking: stateMutex guards the slots and the states and is held only for bookkeeping; events
// fire, continuations run and workers are joined with it released. Events fire on the thread
// that caused the change, usually a task's worker; listeners must never wait for the main
// thread (it may be joining that very worker).
class CAxisMotionTaskManager {
public:
    using Visitor = std::function<void(CAxisMotionTask*, Nullable<int32_t>)>;

    CAxisMotionTaskManager() = default;
    ~CAxisMotionTaskManager();
    CAxisMotionTaskManager(const CAxisMotionTaskManager&) = delete;
    CAxisMotionTaskManager& operator=(const CAxisMotionTaskManager&) = delete;

    ListenerEvent<Nullable<int32_t>> MotionStateChanged;
    ListenerEvent<MotionTaskRetryState> RetryStateChanged;

    // Registers the task and starts its worker; the manager owns it from then on. Throws
    // "CAxisMotionTaskManager::Start: task must control something" or "...: already
    // controlled" and leaves everything as it was (the task is then destroyed unstarted).
    void Start(std::unique_ptr<CAxisMotionTask> task);

    // Stops and deletes every task that controls a flagged axis (or the third resource) and
    // returns when their workers have ended. It also waits for tasks of those axes that are
    // still finishing their end on another thread (events, continuation) and stops whatever
    // their continuations started, so that a launcher's Start that follows finds the axes
    // free. Called from a continuation it waits for no other end; it only joins the tasks it
    // takes out. Never call it from a task's Run on the task's own axes.
    void Stop(bool axis0, bool axis1, bool third);
    void StopAxisTasks(AXISID axis);
    void StopAxesTasks();
    void StopAll();

    Nullable<int32_t> GetMotionState();
    void MarkAxisStopped(AXISID axis);
    void ForgetAxisState(AXISID axis);

    // Runs the visitor under the lock with the first task controlling axis `index` (or null)
    // and that axis's remembered state. The visitor must not call the manager nor keep the task.
    void VisitTask(int32_t index, const Visitor& visitor);
    void VisitThirdTask(const std::function<void(CAxisMotionTask*)>& visitor);
    MotionTaskRetryState GetRetryState();
    bool IsControlled(int32_t index);
    void RequestCancelAxesTasks();

private:
    void OnTaskEnd(CAxisMotionTask* task, MountResult result, CAxisMotionTask::Continuation continuation);
    void OnTaskRetry(CAxisMotionTask* task, bool retrying);

    void SetAxisState(AXISID axis, Nullable<int32_t> state);
    Nullable<int32_t> CombinedState() const; // under stateMutex
    const CAxisMotionTask* TaskFor(int32_t index) const; // under stateMutex
    // Under stateMutex: a task of a flagged resource is registered; one is finishing its end
    // on another thread; the calling thread is finishing an end.
    bool Holds(const MotionTaskControl& flags) const;
    bool EndingElsewhere(const MotionTaskControl& flags) const;
    bool EndingOnThisThread() const;

    // A task between leaving its slot (or being taken out) and the end of its continuation.
    struct Ending {
        MotionTaskControl control;
        std::thread::id thread;
    };

    std::mutex stateMutex;
    std::array<std::unique_ptr<CAxisMotionTask>, 3> tasks;
    std::array<uint64_t, 3> slotSerial{}; // which registration a slot holds, under stateMutex
    uint64_t nextSerial = 0;
    std::array<Nullable<int32_t>, 2> lastState;
    MotionTaskRetryState retryState;
    std::vector<Ending> ending;       // workers inside OnTaskEnd, under stateMutex
    std::condition_variable endsDone; // signalled whenever one of them is done
};

} // namespace ZK
