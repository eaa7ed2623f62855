/*
 * Reports a press for any button but arms a click only for a left press. The click fires on
 * release only if the pointer is still inside the widget. Leaving the area disarms it, so a press
 * dragged out and back gives no click.
 */
#include "ui/ClickArea.h"

#include <QMouseEvent>

namespace ui {

ClickArea::ClickArea(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickArea::mousePressEvent(QMouseEvent* event)
{
    down_ = event->button() == Qt::LeftButton;
    // Accepting the press makes the release come back to this widget.
    event->accept();
    emit pressed();
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = down_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    down_ = false;
    event->accept();
    emit released();
    if (click)
        emit clicked();
}

void ClickArea::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    down_ = false;
    emit left();
}

} // namespace ui
