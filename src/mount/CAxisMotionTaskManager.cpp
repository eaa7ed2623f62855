#include "CAxisMotionTaskManager.h"

#include "foundation/Exception.h"

#include <utility>
#include <vector>

namespace ZK {

namespace {

bool Controls(const MotionTaskControl& c, int32_t index)
{
    switch (index) {
    case 0: return c.controlsAxis0;
    case 1: return c.controlsAxis1;
    case 2: return c.controlsThird;
    default: return false;
    }
}

bool Overlaps(const MotionTaskControl& a, const MotionTaskControl& b)
{
    return (a.controlsAxis0 && b.controlsAxis0) || (a.controlsAxis1 && b.controlsAxis1)
        || (a.controlsThird && b.controlsThird);
}

Nullable<bool>& RetryField(MotionTaskRetryState& state, int32_t axis)
{
    return axis == 0 ? state.axis0Retrying : state.axis1Retrying;
}

} // namespace

CAxisMotionTaskManager::~CAxisMotionTaskManager()
{
    StopAll();
}

const CAxisMotionTask* CAxisMotionTaskManager::TaskFor(int32_t index) const
{
    for (const auto& t : tasks)
        if (t && Controls(t->GetControl(), index))
            return t.get();
    return nullptr;
}

Nullable<int32_t> CAxisMotionTaskManager::CombinedState() const
{
    Nullable<int32_t> axis[2];
    for (int32_t i = 0; i < 2; ++i) {
        const CAxisMotionTask* t = TaskFor(i);
        axis[i] = t ? t->GetControl().runningState : lastState[i];
    }
    if (!axis[0].HasValue() || !axis[1].HasValue())
        return {};
    return axis[0].Value() | axis[1].Value();
}

void CAxisMotionTaskManager::Start(std::unique_ptr<CAxisMotionTask> task)
{
    CAxisMotionTask* const raw = task.get();
    const MotionTaskControl c = raw->GetControl();
    Nullable<int32_t> oldState, newState;
    std::array<Nullable<int32_t>, 2> savedLast;
    size_t slot = 0;
    uint64_t serial = 0;
    {
        std::lock_guard lock(stateMutex);
        oldState = CombinedState();
        if (!c.controlsAxis0 && !c.controlsAxis1 && !c.controlsThird)
            throw Exception("CAxisMotionTaskManager::Start: task must control something");
        for (const auto& t : tasks)
            if (t && Overlaps(t->GetControl(), c))
                throw Exception("CAxisMotionTaskManager::Start: already controlled");
        raw->endHook = [this](CAxisMotionTask* t, MountResult r, CAxisMotionTask::Continuation k) {
            OnTaskEnd(t, r, std::move(k));
        };
        raw->retryHook = [this](CAxisMotionTask* t, bool retrying) { OnTaskRetry(t, retrying); };
        while (tasks[slot])
            ++slot;
        tasks[slot] = std::move(task);
        serial = slotSerial[slot] = ++nextSerial;
        savedLast = lastState;
        for (int32_t i = 0; i < 2; ++i)
            if (Controls(c, i))
                lastState[i].Clear();
        newState = CombinedState();
    }
    std::exception_ptr listenerError;
    if (!(newState == oldState)) {
        try {
            MotionStateChanged.Fire(newState);
        } catch (...) {
            listenerError = std::current_exception();
        }
    }
    Nullable<int32_t> restored;
    bool startFailed = false;
    {
        // The worker is started under the lock: a stop on another thread (or in a listener
        // above) either takes the task out before this point, and it is never started, or
        // only after its worker exists, so that the stop can join it.
        std::lock_guard lock(stateMutex);
        if (!tasks[slot] || slotSerial[slot] != serial) {
            // Stopped before it ran: the stopping thread has deleted it.
        } else {
            try {
                raw->Start();
            } catch (...) {
                // No worker: take the task back out so that its axes are not blocked for good.
                tasks[slot].reset();
                lastState = savedLast;
                restored = CombinedState();
                startFailed = true;
                listenerError = std::current_exception();
            }
        }
    }
    if (startFailed && !(restored == newState))
        MotionStateChanged.Fire(restored);
    if (listenerError)
        std::rethrow_exception(listenerError);
}

void CAxisMotionTaskManager::Stop(bool axis0, bool axis1, bool third)
{
    MotionTaskControl flags;
    flags.controlsAxis0 = axis0;
    flags.controlsAxis1 = axis1;
    flags.controlsThird = third;
    // Each round takes out what is registered now; what the ending tasks' continuations
    // start meanwhile is taken in the next round.
    for (;;) {
        std::vector<std::unique_ptr<CAxisMotionTask>> taken;
        {
            std::unique_lock lock(stateMutex);
            // A continuation's own stop waits for no other end, so two ends never wait
            // for each other.
            const bool waitForEnds = !EndingOnThisThread();
            endsDone.wait(lock, [&] { return Holds(flags) || !waitForEnds || !EndingElsewhere(flags); });
            for (auto& t : tasks)
                if (t && Overlaps(t->GetControl(), flags))
                    taken.push_back(std::move(t));
        }
        if (taken.empty())
            return;
        // All are asked first so that they wind down together; the joins happen unlocked
        // because each worker's end handler needs stateMutex.
        for (auto& t : taken)
            t->RequestCancel();
        for (auto& t : taken)
            t->CancelAndJoin();
        while (!taken.empty())
            taken.pop_back();
    }
}

bool CAxisMotionTaskManager::Holds(const MotionTaskControl& flags) const
{
    for (const auto& t : tasks)
        if (t && Overlaps(t->GetControl(), flags))
            return true;
    return false;
}

bool CAxisMotionTaskManager::EndingElsewhere(const MotionTaskControl& flags) const
{
    for (const Ending& e : ending)
        if (e.thread != std::this_thread::get_id() && Overlaps(e.control, flags))
            return true;
    return false;
}

bool CAxisMotionTaskManager::EndingOnThisThread() const
{
    for (const Ending& e : ending)
        if (e.thread == std::this_thread::get_id())
            return true;
    return false;
}

void CAxisMotionTaskManager::StopAxisTasks(AXISID axis)
{
    Stop(axis == 0, axis == 1, false);
}

void CAxisMotionTaskManager::StopAxesTasks()
{
    Stop(true, true, false);
}

void CAxisMotionTaskManager::StopAll()
{
    Stop(true, true, true);
}

Nullable<int32_t> CAxisMotionTaskManager::GetMotionState()
{
    std::lock_guard lock(stateMutex);
    return CombinedState();
}

void CAxisMotionTaskManager::SetAxisState(AXISID axis, Nullable<int32_t> state)
{
    if (axis != 0 && axis != 1)
        return;
    Nullable<int32_t> before, after;
    {
        std::lock_guard lock(stateMutex);
        before = CombinedState();
        lastState[axis] = state;
        after = CombinedState();
    }
    if (!(after == before))
        MotionStateChanged.Fire(after);
}

void CAxisMotionTaskManager::MarkAxisStopped(AXISID axis)
{
    SetAxisState(axis, 1);
}

void CAxisMotionTaskManager::ForgetAxisState(AXISID axis)
{
    SetAxisState(axis, {});
}

void CAxisMotionTaskManager::VisitTask(int32_t index, const Visitor& visitor)
{
    std::lock_guard lock(stateMutex);
    CAxisMotionTask* found = nullptr;
    for (auto& t : tasks)
        if (t && Controls(t->GetControl(), index)) {
            found = t.get();
            break;
        }
    visitor(found, (index == 0 || index == 1) ? lastState[index] : Nullable<int32_t>());
}

void CAxisMotionTaskManager::VisitThirdTask(const std::function<void(CAxisMotionTask*)>& visitor)
{
    std::lock_guard lock(stateMutex);
    CAxisMotionTask* found = nullptr;
    for (auto& t : tasks)
        if (t && t->GetControl().controlsThird) {
            found = t.get();
            break;
        }
    visitor(found);
}

MotionTaskRetryState CAxisMotionTaskManager::GetRetryState()
{
    std::lock_guard lock(stateMutex);
    return retryState;
}

bool CAxisMotionTaskManager::IsControlled(int32_t index)
{
    std::lock_guard lock(stateMutex);
    return TaskFor(index) != nullptr;
}

void CAxisMotionTaskManager::RequestCancelAxesTasks()
{
    std::lock_guard lock(stateMutex);
    for (auto& t : tasks)
        if (t) {
            const MotionTaskControl c = t->GetControl();
            if (c.controlsAxis0 || c.controlsAxis1)
                t->RequestCancel();
        }
}

void CAxisMotionTaskManager::OnTaskEnd(CAxisMotionTask* task, MountResult result,
                                       CAxisMotionTask::Continuation continuation)
{
    std::unique_ptr<CAxisMotionTask> ended;
    MotionTaskRetryState oldRetry, newRetry;
    Nullable<int32_t> newState;
    {
        std::lock_guard lock(stateMutex);
        const MotionTaskControl c = task->GetControl();
        ending.push_back({c, std::this_thread::get_id()});
        oldRetry = retryState;
        for (auto& t : tasks)
            if (t.get() == task)
                ended = std::move(t);
        for (int32_t i = 0; i < 2; ++i) {
            if (!Controls(c, i))
                continue;
            if (result == kMrOk && c.endState.HasValue())
                lastState[i] = c.endState;
            RetryField(retryState, i).Clear();
        }
        newState = CombinedState();
        newRetry = retryState;
    }
    // A task still in its slot ended by itself and is ours to delete; one that a stop took
    // out is deleted by the stopping thread after the join.
    ended.reset();
    // Listener and continuation failures stay on this worker: the bookkeeping is done and
    // the remaining steps must still run.
    try {
        MotionStateChanged.Fire(newState);
    } catch (...) {
    }
    if (!(newRetry == oldRetry)) {
        try {
            RetryStateChanged.Fire(newRetry);
        } catch (...) {
        }
    }
    if (continuation) {
        try {
            continuation();
        } catch (...) {
        }
    }
    // Signalled under the lock: a stop that sees the end done may destroy the manager.
    std::lock_guard lock(stateMutex);
    for (auto e = ending.begin(); e != ending.end(); ++e)
        if (e->thread == std::this_thread::get_id()) {
            ending.erase(e);
            break;
        }
    endsDone.notify_all();
}

void CAxisMotionTaskManager::OnTaskRetry(CAxisMotionTask* task, bool retrying)
{
    MotionTaskRetryState before, after;
    {
        std::lock_guard lock(stateMutex);
        before = retryState;
        const MotionTaskControl c = task->GetControl();
        for (int32_t i = 0; i < 2; ++i) {
            if (!Controls(c, i))
                continue;
            if (retrying)
                RetryField(retryState, i) = true;
            else
                RetryField(retryState, i).Clear();
        }
        after = retryState;
    }
    // Runs on the worker inside Run: a listener failure must not end the task.
    if (!(after == before)) {
        try {
            RetryStateChanged.Fire(after);
        } catch (...) {
        }
    }
}

} // namespace ZK
