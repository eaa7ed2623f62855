#include "CAxisMotionTask.h"

#include <utility>

namespace ZK {

CAxisMotionTask::CAxisMotionTask()
    : asyncTask(CAsyncTask_Obj::Create([this](const CAsyncTask& self) { Body(self); }, true))
{
}

CAxisMotionTask::~CAxisMotionTask() = default;

void CAxisMotionTask::Start()
{
    // The worker may end and delete this task (and its handle) before Start returns: hold
    // the worker object through a handle of our own until then.
    const CAsyncTask worker = asyncTask;
    worker->Start();
}

void CAxisMotionTask::RequestCancel()
{
    asyncTask->RequestCancel();
}

void CAxisMotionTask::CancelAndJoin()
{
    asyncTask->CancelAndJoin();
}

void CAxisMotionTask::ReportRetry(bool retrying)
{
    retryHook(this, retrying);
}

void CAxisMotionTask::PostEndOnMain(std::function<void()> fn)
{
    endNotice = std::move(fn);
}

void CAxisMotionTask::Body(const CAsyncTask& worker)
{
    // No exception may leave the worker: a throwing Run counts as a failed run, a throwing
    // TaskEnd as one without a continuation, so the end hook always frees the slot.
    MountResult result;
    try {
        result = Run();
    } catch (...) {
        result = kMrFailed;
    }
    Continuation continuation;
    try {
        continuation = TaskEnd(result);
    } catch (...) {
        continuation = nullptr;
    }
    // The end hook deletes this task: take out what is needed after it and touch nothing of
    // the task after.
    EndHook hook = std::move(endHook);
    std::function<void()> notice = std::move(endNotice);
    try {
        hook(this, result, std::move(continuation));
    } catch (...) {
    }
    if (notice)
        worker->TaskPostOnMain(std::move(notice));
}

CancelCallback LCreateCancelCallback(const CAsyncTask& task)
{
    CancelCallback cb;
    cb.isCancelled = [task] { return task->IsCancelRequested(); };
    cb.wait = [task](uint32_t ms) { return task->WaitForCancel(ms); };
    return cb;
}

} // namespace ZK
