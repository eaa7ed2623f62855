/*
 * Paints only when OnPaint is set, wrapping a painter clipped to the widget in a PainterCanvas and
 * running OnPaint under RunHandler.
 */
#include "ui/PaintBox.h"

#include "ui/EventBoundary.h"
#include "ui/PainterCanvas.h"

#include <QPainter>

namespace ui {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    PainterCanvas canvas(painter, size());
    RunHandler([&] { OnPaint(canvas); });
}

} // namespace ui
