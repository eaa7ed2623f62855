/*
 * Records each drawing call as a Call appended to calls_ instead of drawing anything. Every call
 * starts from Base, which copies in the stroke, thickness, fill and font size set by the most
 * recent SetStroke, SetFill and SetFontSize. A test therefore sees the state that was in force
 * when each shape was drawn. CallsOf filters the recorded list by kind.
 */
#include "support/pages/RecordingCanvas.h"

#include <QFontMetricsF>

namespace pages {

// Returns copies in recording order, so later Clear or drawing calls do not change a list already
// taken.
std::vector<RecordingCanvas::Call> RecordingCanvas::CallsOf(Kind kind) const
{
    std::vector<Call> found;
    for (const Call& call : calls_)
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

RecordingCanvas::Call RecordingCanvas::Base(Kind kind) const
{
    // The initializer is positional and follows the member order of Call. Adding or reordering a
    // member of Call means changing this list. Fields the kind does not use keep their defaults.
    Call call{kind, {}, {}, {}, {}, 0, 0, {}, {}, stroke_, thickness_, fill_, fontSize_};
    return call;
}

void RecordingCanvas::SetStroke(const QColor& color, double thickness)
{
    stroke_ = color;
    thickness_ = thickness;
}

void RecordingCanvas::DrawLine(const QPointF& from, const QPointF& to)
{
    Call call = Base(Kind::Line);
    call.from = from;
    call.to = to;
    calls_.push_back(call);
}

void RecordingCanvas::DrawEllipse(const QRectF& bounds)
{
    Call call = Base(Kind::Ellipse);
    call.bounds = bounds;
    calls_.push_back(call);
}

void RecordingCanvas::FillEllipse(const QRectF& bounds)
{
    Call call = Base(Kind::FilledEllipse);
    call.bounds = bounds;
    calls_.push_back(call);
}

void RecordingCanvas::DrawArc(const QPointF& centre, const QSizeF& radius, double startAngle, double sweepAngle)
{
    Call call = Base(Kind::Arc);
    // The arc's centre goes into from, the field that holds a line's start.
    call.from = centre;
    call.radius = radius;
    call.startAngle = startAngle;
    call.sweepAngle = sweepAngle;
    calls_.push_back(call);
}

QSizeF RecordingCanvas::TextSize(const QString& text) const
{
    // Measures with the current font size, so text measured after SetFontSize matches text drawn
    // after it. Measuring records nothing.
    const QFontMetricsF metrics(ui::CanvasFont(fontSize_));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void RecordingCanvas::FillText(const QRectF& bounds, const QString& text, Qt::Alignment alignment)
{
    Call call = Base(Kind::Text);
    call.bounds = bounds;
    call.text = text;
    call.alignment = alignment;
    calls_.push_back(call);
}

} // namespace pages
