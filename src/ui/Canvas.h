#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ui {

// What a page's draw routine draws on. The program draws through QPainter (PainterCanvas);
// tests record the calls instead, to check what was drawn, in order, with its coordinates.
// Angles of arcs are in degrees, clockwise from the positive x axis (y grows downwards).
class Canvas {
public:
    virtual ~Canvas() = default;

    // The size of the area drawn on.
    virtual QSizeF Size() const = 0;

    // The pen of lines, circles and arcs: a solid stroke of that colour and thickness.
    virtual void SetStroke(const QColor& color, double thickness) = 0;
    // The colour that fills circles and texts.
    virtual void SetFill(const QColor& color) = 0;
    virtual void SetFontSize(double size) = 0;

    virtual void DrawLine(const QPointF& from, const QPointF& to) = 0;
    virtual void DrawEllipse(const QRectF& bounds) = 0;
    virtual void FillEllipse(const QRectF& bounds) = 0;
    virtual void DrawArc(const QPointF& centre, const QSizeF& radius, double startAngle, double sweepAngle) = 0;
    // The width and height of the text in the current font.
    virtual QSizeF TextSize(const QString& text) const = 0;
    // Fills the text into the rectangle on one line, aligned as asked.
    virtual void FillText(const QRectF& bounds, const QString& text, Qt::Alignment alignment) = 0;
};

// The font a canvas draws and measures texts with at a font size.
QFont CanvasFont(double size);

} // namespace ui
