#pragma once

#include "ui/Canvas.h"

#include <QBrush>
#include <QPen>

class QPainter;

namespace ui {

// A canvas that draws with a painter, antialiased.
class PainterCanvas : public Canvas {
public:
    // The size is only reported by Size and clips nothing; the constructor turns on antialiasing
    // and sets a 12-point canvas font on the painter.
    PainterCanvas(QPainter& painter, const QSizeF& size);

    QSizeF Size() const override { return size_; }
    void SetStroke(const QColor& color, double thickness) override;
    void SetFill(const QColor& color) override;
    void SetFontSize(double size) override;
    void DrawLine(const QPointF& from, const QPointF& to) override;
    void DrawEllipse(const QRectF& bounds) override;
    void FillEllipse(const QRectF& bounds) override;
    void DrawArc(const QPointF& centre, const QSizeF& radius, double startAngle, double sweepAngle) override;
    QSizeF TextSize(const QString& text) const override;
    void FillText(const QRectF& bounds, const QString& text, Qt::Alignment alignment) override;

private:
    // Held by reference and not owned, so the painter must outlive the canvas, as it does for
    // PaintBox's canvas built on the stack for one paint.
    QPainter& painter_;
    QSizeF size_;
    // Kept here rather than on the painter because each draw sets the pen and brush it needs.
    QPen pen_;
    QColor fill_;
};

} // namespace ui
