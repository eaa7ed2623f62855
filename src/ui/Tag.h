#pragma once

class QObject;

namespace ui {

// The plain int a page keeps with a control. While code fills a control the page sets its
// Tag to -1, and the control's change handler ignores the change then. 0 when never set.
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);

} // namespace ui
