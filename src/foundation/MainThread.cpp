#include "MainThread.h"

#include "Exception.h"

namespace {

// Guards the installed dispatcher and the main thread's id against a post racing an
// installation; held only for the hand-over, never while a function runs.
std::mutex g_mutex;
MainThreadDispatcher* g_dispatcher = nullptr;
std::thread::id g_mainThread;

} // namespace

void InstallMainThreadDispatcher(MainThreadDispatcher* dispatcher)
{
    std::lock_guard lock(g_mutex);
    g_dispatcher = dispatcher;
    g_mainThread = dispatcher ? std::this_thread::get_id() : std::thread::id();
}

bool IsMainThread()
{
    std::lock_guard lock(g_mutex);
    return g_dispatcher && g_mainThread == std::this_thread::get_id();
}

void QueueOnMainThread(std::function<void()> fn)
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_dispatcher)
            throw Exception("QueueOnMainThread: no main-thread dispatcher installed");
        if (g_mainThread != std::this_thread::get_id()) {
            g_dispatcher->Post(std::move(fn));
            return;
        }
    }
    fn();
}

ManualMainThread::ManualMainThread()
{
    InstallMainThreadDispatcher(this);
}

ManualMainThread::~ManualMainThread()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_dispatcher == this) {
            g_dispatcher = nullptr;
            g_mainThread = std::thread::id();
        }
    }
    // Dropped functions may release the last handle of a task; do it outside the lock.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
}

void ManualMainThread::Post(std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

int ManualMainThread::RunPending()
{
    int count = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return count;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
        ++count;
    }
}
