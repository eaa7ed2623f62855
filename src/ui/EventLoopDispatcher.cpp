#include "ui/EventLoopDispatcher.h"

#include <QMetaObject>

namespace ui {

// Lives on the main thread. Its queued call is made by name, so that Qt builds the call's
// event itself and no object made on the posting thread is read by ours on the main thread.
class PostedRunner : public QObject {
    Q_OBJECT
public:
    explicit PostedRunner(EventLoopDispatcher& owner) : owner_(owner) {}
    Q_INVOKABLE void RunNext() { owner_.RunNext(); }

private:
    EventLoopDispatcher& owner_;
};

EventLoopDispatcher::EventLoopDispatcher() : runner_(std::make_unique<PostedRunner>(*this)) {}

EventLoopDispatcher::~EventLoopDispatcher()
{
    // Drops the wake-ups still queued, then the functions outside the lock: one may release
    // the last handle of a task.
    runner_.reset();
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
}

void EventLoopDispatcher::Post(std::function<void()> fn)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(runner_.get(), "RunNext", Qt::QueuedConnection);
}

void EventLoopDispatcher::RunNext()
{
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return;
        fn = std::move(queue_.front());
        queue_.pop_front();
    }
    fn();
}

} // namespace ui

#include "EventLoopDispatcher.moc"
