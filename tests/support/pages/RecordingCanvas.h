#pragma once

#include "ui/Canvas.h"

#include <string>
#include <vector>

namespace pages {

// A canvas that draws nothing and keeps every call, in order, with its coordinates and the
// stroke, fill and font in force, so that a test can check what a page's draw routine drew.
// Texts are measured with the same font as on the screen.
class RecordingCanvas : public ui::Canvas {
public:
    enum class Kind { Line, Ellipse, FilledEllipse, Arc, Text };

    struct Call {
        Kind kind;
        QPointF from;      // Line: start; Arc: centre
        QPointF to;        // Line: end
        QRectF bounds;     // Ellipse, FilledEllipse, Text
        QSizeF radius;     // Arc
        double startAngle = 0;
        double sweepAngle = 0;
        QString text;      // Text
        Qt::Alignment alignment;
        QColor stroke;
        double thickness = 0;
        QColor fill;
        double fontSize = 0;
    };

    explicit RecordingCanvas(const QSizeF& size) : size_(size) {}

    const std::vector<Call>& Calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<Call> CallsOf(Kind kind) const;
    void Clear() { calls_.clear(); }

    QSizeF Size() const override { return size_; }
    void SetStroke(const QColor& color, double thickness) override;
    void SetFill(const QColor& color) override { fill_ = color; }
    void SetFontSize(double size) override { fontSize_ = size; }
    void DrawLine(const QPointF& from, const QPointF& to) override;
    void DrawEllipse(const QRectF& bounds) override;
    void FillEllipse(const QRectF& bounds) override;
    void DrawArc(const QPointF& centre, const QSizeF& radius, double startAngle, double sweepAngle) override;
    QSizeF TextSize(const QString& text) const override;
    void FillText(const QRectF& bounds, const QString& text, Qt::Alignment alignment) override;

private:
    Call Base(Kind kind) const;

    QSizeF size_;
    QColor stroke_{Qt::black};
    double thickness_ = 1;
    QColor fill_{Qt::black};
    double fontSize_ = 12;
    std::vector<Call> calls_;
};

} // namespace pages
