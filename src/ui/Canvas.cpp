#include "ui/Canvas.h"

#include <QGuiApplication>

namespace ui {

// Uses the application font at the size given; zero or negative sizes become 1 point.
QFont CanvasFont(double size)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(size > 0 ? size : 1);
    return font;
}

} // namespace ui
