#pragma once

#include <QPointer>
#include <Qt>

class QEvent;
class QObject;

namespace ui {

// Keeps the second click of a double-click on the control that took the first one.
//
// When the first click changes what lies under the pointer (Done or Cancel closes a dialog, Back
// closes a page, a popup goes), the second press of a double-click would land on whatever is
// shown now, often the page's own action in the same place. Such a press, with the moves and the
// release that belong to it, reaches nothing. A double-click on a control that stays, and every
// click that is no double-click, go through as always.
class StrayClicks {
public:
    // True when the mouse event sent to the receiver is to reach nothing.
    bool Swallows(QObject* receiver, QEvent* event);

private:
    QPointer<QObject> pressedOn_;
    Qt::MouseButtons swallowing_;
};

} // namespace ui
