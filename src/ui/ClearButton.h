#pragma once

#include <QIcon>

#include <functional>

class QLineEdit;
class QPainter;
class QPalette;

namespace ui {

// A 32 x 32 icon drawn by `draw` with a pen and brush in the palette's text colour, for the
// enabled and for the disabled state (Qt's own disabled icon is a light grey).
QIcon TextColourIcon(const QPalette& palette, const std::function<void(QPainter&)>& draw);

// Gives a line edit its clear button, drawn in the edit's own text colour: the platform's icon
// is a light grey disc, a bright spot in the night style.
void EnableClearButton(QLineEdit* edit);

} // namespace ui
