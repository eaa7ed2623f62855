#pragma once

#include <functional>

class QObject;

namespace app {

// A handler of an event, called with its sender.
using NotifyEvent = std::function<void(QObject* sender)>;

// Runs the event once, a moment later, from the event loop instead of from inside the current
// call, with a null sender. Returns at once; several requests may wait at the same time, and
// each runs once. An exception from the event stops at the event loop's boundary and is shown.
void DoLater(NotifyEvent event);

} // namespace app
