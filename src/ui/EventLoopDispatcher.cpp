#include "ui/EventLoopDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ui {

void EventLoopDispatcher::Post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

} // namespace ui
