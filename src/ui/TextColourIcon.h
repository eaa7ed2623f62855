#pragma once

#include <QIcon>

#include <functional>

class QPainter;
class QPalette;

namespace ui {

// A 32 x 32 icon drawn by `draw` with a pen and brush in the palette's text colour, for the
// enabled and for the disabled state (Qt's own disabled icon is a light grey, a bright spot in
// the night style).
QIcon TextColourIcon(const QPalette& palette, const std::function<void(QPainter&)>& draw);

} // namespace ui
