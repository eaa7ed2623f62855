#pragma once

#include "foundation/MainThread.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ui {

class PostedRunner;

// The main-thread dispatcher of the running program: posts each function into the Qt
// event loop of the application object, where it runs in the order posted.
class EventLoopDispatcher : public MainThreadDispatcher {
public:
    EventLoopDispatcher();
    ~EventLoopDispatcher() override;
    void Post(std::function<void()> fn) override;

private:
    friend class PostedRunner;
    void RunNext();

    // The functions pass between the threads under a lock of our own, not inside a Qt event
    // made on the posting thread: Qt's own locks are invisible to the thread sanitizer. Each
    // post wakes the event loop with one queued call, which runs one function: the order of
    // the posts is kept.
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::unique_ptr<PostedRunner> runner_;
};

} // namespace ui
