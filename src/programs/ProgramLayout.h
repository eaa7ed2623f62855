#pragma once

// The parts of the time-lapse pages beyond the common header and rows: the scroll box of
// parameter rows, a row led by the check box that ticks it, the number boxes, and the red
// fill of a rectangle that marks a refused value. Sized for a finger.

class QCheckBox;
class QFrame;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace ui {
class NumberBox;
}

namespace program_layout {

struct ScrollColumn {
    QScrollArea* box;
    QVBoxLayout* column; // rows stack from the top
};
// Appends the page's scroll box, which takes the room the header leaves.
ScrollColumn AddScrollBox(QVBoxLayout* page, const char* name);

// Appends a row: what leads it (the check box of a row that can be ticked, or none), the
// caption and the control at the right. Returns the row, named name.
QFrame* AddRow(QVBoxLayout* column, const char* name, QWidget* lead, const char* caption, QWidget* control);

QCheckBox* MakeCheckBox(const char* name);
// An empty lead of a check box's size, so that a row's caption lines up with the ticked rows'.
QWidget* MakeCheckSpace();

// Sets a number box up: whole numbers when digits is 0, its text centred, its range and value;
// a box with decimals asks for the numeric keyboard.
void SetUpNumberBox(ui::NumberBox* box, const char* name, int digits, double min, double max, double value);
ui::NumberBox* MakeNumberBox(const char* name, int digits, double min, double max, double value);

// Fills a mark's rectangle with the refusal red of the current style: a dark red at night,
// where the day's red would glare.
void PaintRefused(QFrame* rectangle);

} // namespace program_layout
