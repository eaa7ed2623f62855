/*
 * Tests the drawing path from a PaintBox's OnPaint through the Canvas interface. Grabbing the box
 * paints it once and hands OnPaint a canvas as large as the widget, and what it draws lands in the
 * grabbed image. PainterCanvas draws onto a QPainter, with arc angles in degrees running clockwise
 * from the positive x-axis. RecordingCanvas draws nothing; it records each drawing call together
 * with the stroke, fill and font size in force at that moment.
 */
#include "ui/PaintBox.h"

#include "support/pages/RecordingCanvas.h"
#include "ui/PainterCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Kind = pages::RecordingCanvas::Kind;

TEST(PaintBox, EveryPaintCallsTheDrawRoutineOnACanvasOfTheBoxsSize)
{
    ui::PaintBox box;
    box.resize(221, 180);
    QSizeF seen;
    int paints = 0;
    box.OnPaint = [&](ui::Canvas& canvas) {
        ++paints;
        seen = canvas.Size();
        canvas.SetFill(Qt::red);
        canvas.FillEllipse(QRectF(10, 10, 20, 20));
    };
    const QImage image = box.grab().toImage();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(seen, QSizeF(221, 180));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
}

// Draws a quarter arc from 0 degrees sweeping 90 on an image and tells which quadrant got ink.
TEST(PainterCanvas, ArcAnglesRunClockwiseFromThePositiveXAxis)
{
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ui::PainterCanvas canvas(painter, image.size());
        canvas.SetStroke(Qt::black, 4);
        canvas.DrawArc(QPointF(50, 50), QSizeF(40, 40), 0, 90);
    }
    // Clockwise on the screen (y down) from the right: the lower right quarter.
    EXPECT_NE(image.pixelColor(50 + 28, 50 + 28), QColor(Qt::white));
    // The upper right and lower left quarters must stay blank, which shows the sweep neither runs
    // counter-clockwise nor goes past a quarter turn.
    EXPECT_EQ(image.pixelColor(50 + 28, 50 - 28), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50 - 28, 50 + 28), QColor(Qt::white));
}

TEST(RecordingCanvas, KeepsTheCallsInOrderWithThePenFillAndFontInForce)
{
    pages::RecordingCanvas canvas(QSizeF(300, 200));
    canvas.SetStroke(QColor(0xFFFF1010), 6);
    canvas.DrawEllipse(QRectF(0, 0, 10, 10));
    canvas.DrawLine(QPointF(1, 2), QPointF(3, 4));
    canvas.SetFill(QColor(0xFF606060));
    canvas.SetFontSize(45);
    const QSizeF size = canvas.TextSize("18");
    canvas.FillText(QRectF(QPointF(5, 5), size), "18", Qt::AlignLeft | Qt::AlignVCenter);
    canvas.DrawArc(QPointF(150, 100), QSizeF(30, 30), -3, 6);

    const auto& calls = canvas.Calls();
    // Only the four drawing calls are recorded; the setters and TextSize change state but add no
    // entry of their own.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Kind::Ellipse);
    EXPECT_EQ(calls[0].stroke, QColor(0xFFFF1010));
    EXPECT_EQ(calls[0].thickness, 6);
    EXPECT_EQ(calls[1].kind, Kind::Line);
    EXPECT_EQ(calls[1].to, QPointF(3, 4));
    EXPECT_EQ(calls[2].kind, Kind::Text);
    EXPECT_EQ(calls[2].text, "18");
    EXPECT_EQ(calls[2].fill, QColor(0xFF606060));
    EXPECT_EQ(calls[2].fontSize, 45);
    EXPECT_GT(size.width(), 0);
    // A loose bound: text of size 45 must come out taller than a quarter of its width.
    EXPECT_GT(size.height(), size.width() / 4);
    // The arc keeps its negative start angle as given.
    EXPECT_EQ(calls[3].startAngle, -3);
    EXPECT_EQ(canvas.CallsOf(Kind::Arc).size(), 1u);
}

} // namespace
