#pragma once

// The parts the time-lapse pages are built from: the header with Back, the title and the
// action button; the scroll box of parameter rows; a row with what leads it, its label and
// its control at the right; the number boxes, with a value of single precision as the pages
// keep their values; a number box on a red rectangle that marks a refused value. Sized for a
// finger.

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace program_layout {

struct Header {
    QFrame* bar;
    QPushButton* back;   // "Back", at the left
    QLabel* title;       // centred
    QPushButton* action; // "Run" or "Stop", at the right
};
// Appends the header to the page's column.
Header AddHeader(QVBoxLayout* page, const char* title);

struct ScrollColumn {
    QScrollArea* box;
    QVBoxLayout* column; // rows stack from the top
};
// Appends the page's scroll box, which takes the room the header leaves.
ScrollColumn AddScrollBox(QVBoxLayout* page, const char* name);

// Appends a row: what leads it (the check box of a row that can be ticked, or none), the
// label and the control at the right. Returns the row, named name.
QFrame* AddRow(QVBoxLayout* column, const char* name, QWidget* lead, const char* label, QWidget* control);

QCheckBox* MakeCheckBox(const char* name);
// An empty lead of a check box's size, so that a row's label lines up with the ticked rows'.
QWidget* MakeCheckSpace();

// A number box, for whole numbers when digits is 0, its text centred. Its value changes (and
// reports the change) when the typing ends, on Return or when it loses the focus.
QDoubleSpinBox* MakeNumberBox(const char* name, int digits, double min, double max, double value);
// The box's value, single precision as a double.
double BoxValue(const QDoubleSpinBox* box);
// Writes the value rounded to single precision; the box limits it to its range.
void SetBoxValue(QDoubleSpinBox* box, double value);

// A number box lying on a red rectangle, which the page shows to mark the value refused.
struct ErrNumBox {
    QFrame* frame;
    QFrame* rectErr; // hidden until the page marks the value
    QDoubleSpinBox* numbox;
};
ErrNumBox MakeErrNumBox(const char* frameName, const char* rectName, QDoubleSpinBox* numbox);

} // namespace program_layout
