/*
 * Same click rule as ClickArea, a left press released inside, but with only the clicked signal and
 * no leave handling.
 */
#include "ui/ClickLabel.h"

#include <QMouseEvent>

namespace ui {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    down_ = event->button() == Qt::LeftButton;
    // Accepting the press makes the release come back to this label.
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = down_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    down_ = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace ui
