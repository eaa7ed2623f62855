#pragma once

#include "foundation/MainThread.h"

namespace ui {

// The main-thread dispatcher of the running program: posts each function into the Qt
// event loop of the application object, where it runs in the order posted.
class EventLoopDispatcher : public MainThreadDispatcher {
public:
    void Post(std::function<void()> fn) override;
};

} // namespace ui
