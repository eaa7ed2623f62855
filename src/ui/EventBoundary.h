#pragma once

#include <QMetaObject>
#include <QObject>

#include <exception>
#include <type_traits>
#include <utility>

namespace ui {

// Shows an exception that reached an event handler's boundary (see Application).
void ShowHandlerException(std::exception_ptr error);

// Runs an event handler so that an exception it raises stops here: it is shown and goes no
// further. Qt's widget code is built without exception support, so an exception must never
// unwind through it; the application object's own catch is only the last resort.
template <class Handler>
void RunHandler(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowHandlerException(std::current_exception());
    }
}

// Connects a signal to a page's handler through RunHandler. The handler takes the signal's
// arguments or none (a clicked(bool) may go to a handler without arguments); it runs while
// context lives.
// Calls the handler with the arguments when it takes them, else without any. The choice is
// made here, where the call depends on the template's own arguments: clang checks a call
// that does not depend on them even in the branch not taken.
template <class Handler, class... Args>
void CallWithOrWithoutArgs(const Handler& handler, Args&&... args)
{
    if constexpr (std::is_invocable_v<const Handler&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

template <class Sender, class Signal, class Handler>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, const QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&... args) {
        RunHandler([&] { CallWithOrWithoutArgs(handler, std::forward<decltype(args)>(args)...); });
    });
}

} // namespace ui
