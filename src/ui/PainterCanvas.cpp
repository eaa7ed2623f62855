/*
 * Turns Canvas calls into QPainter calls on a painter the caller owns. Stroke and fill are kept in
 * fields and applied to the painter at each draw, so a setter on its own changes nothing on the
 * painter; the font, by contrast, goes to the painter at once. Text is drawn in the fill colour.
 */
#include "ui/PainterCanvas.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ui {

PainterCanvas::PainterCanvas(QPainter& painter, const QSizeF& size)
    : painter_(painter), size_(size), pen_(Qt::black), fill_(Qt::black)
{
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setFont(CanvasFont(12));
}

void PainterCanvas::SetStroke(const QColor& color, double thickness)
{
    // Flat caps end a line exactly at its endpoints rather than half the thickness beyond them.
    pen_ = QPen(color, thickness, Qt::SolidLine, Qt::FlatCap);
}

void PainterCanvas::SetFill(const QColor& color)
{
    fill_ = color;
}

void PainterCanvas::SetFontSize(double size)
{
    painter_.setFont(CanvasFont(size));
}

void PainterCanvas::DrawLine(const QPointF& from, const QPointF& to)
{
    painter_.setPen(pen_);
    painter_.drawLine(from, to);
}

void PainterCanvas::DrawEllipse(const QRectF& bounds)
{
    painter_.setPen(pen_);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(bounds);
}

void PainterCanvas::FillEllipse(const QRectF& bounds)
{
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(fill_);
    painter_.drawEllipse(bounds);
}

void PainterCanvas::DrawArc(const QPointF& centre, const QSizeF& radius, double startAngle, double sweepAngle)
{
    // QPainter counts sixteenths of a degree anticlockwise; the canvas counts clockwise.
    const QRectF bounds(centre.x() - radius.width(), centre.y() - radius.height(), 2 * radius.width(),
                        2 * radius.height());
    painter_.setPen(pen_);
    painter_.setBrush(Qt::NoBrush);
    // Angles are negated and scaled by 16, e.g. a start of 90 and a sweep of 45 become -1440 and
    // -720.
    painter_.drawArc(bounds, static_cast<int>(std::lround(-startAngle * 16)),
                     static_cast<int>(std::lround(-sweepAngle * 16)));
}

QSizeF PainterCanvas::TextSize(const QString& text) const
{
    const QFontMetricsF metrics(painter_.font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void PainterCanvas::FillText(const QRectF& bounds, const QString& text, Qt::Alignment alignment)
{
    painter_.setPen(fill_);
    // TextDontClip lets text run past its bounds, and TextSingleLine treats line breaks as spaces.
    painter_.drawText(bounds, static_cast<int>(alignment) | Qt::TextSingleLine | Qt::TextDontClip, text);
}

} // namespace ui
