#include "ui/StrayClicks.h"

#include <QMouseEvent>

namespace ui {

bool StrayClicks::Swallows(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    // Only the user's own events count, and of them the delivery to the control under the
    // pointer (the window passes its events on to it).
    if (!event->spontaneous() || !receiver->isWidgetType())
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);

    // A swallowed button is swallowed until it comes up; one whose release went elsewhere is up
    // by the time it goes down again.
    Qt::MouseButtons held = mouse->buttons();
    if (type == QEvent::MouseButtonRelease)
        held |= mouse->button();
    else
        held &= ~mouse->button();
    swallowing_ &= held;

    switch (type) {
    case QEvent::MouseButtonPress:
        if (swallowing_) {
            swallowing_ |= mouse->button();
            return true;
        }
        pressedOn_ = receiver;
        return false;
    case QEvent::MouseButtonDblClick:
        // Qt sends the second press of a double-click as the double-click itself.
        if (!swallowing_ && receiver == pressedOn_)
            return false;
        swallowing_ |= mouse->button();
        return true;
    case QEvent::MouseButtonRelease: {
        const bool swallowed = swallowing_.testFlag(mouse->button());
        swallowing_ &= ~mouse->button();
        return swallowed;
    }
    default:
        return swallowing_ != Qt::NoButton;
    }
}

} // namespace ui
