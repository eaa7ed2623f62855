#pragma once

// Building blocks of the program pages and their dialogs, so that every page has the same
// header and rows: finger-sized controls, captions that wrap rather than clip.

#include <initializer_list>
#include <string_view>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace ui {
class NumberBox;
}

namespace pageparts {

// The page's header "Header": the left button, the title "HeaderLabel" centred, the right
// button; the buttons keep the object names their caller gave them.
QFrame* MakeHeader(QPushButton* left, std::string_view leftText, std::string_view title, QPushButton* right,
                   std::string_view rightText);

// A caption with a base-language text, wrapping.
QLabel* MakeCaption(const char* name, std::string_view text);

// A parameter row: the caption on the left, taking the room the controls leave, the controls
// on the right.
QFrame* MakeRow(const char* name, QLabel* caption, std::initializer_list<QWidget*> controls);

// A number box with centred text: whole numbers for 0 decimals, else real numbers shown with
// that many decimals; the numeric keyboard where the platform has one.
ui::NumberBox* MakeNumberBox(const char* name, int decimals, double min, double max);

} // namespace pageparts
