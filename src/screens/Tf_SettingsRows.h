#pragma once

#include <string_view>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace ui {
class Switch;
}

// The parts that the settings page and the pages it leads to are built from: a tool bar with
// a title and buttons, rows of a label and a control, and an entry over the red rectangle that
// marks a refused value. Names are objectNames, so tests and screenshots find the parts.
namespace screens {

// Row height that a finger can hit.
inline constexpr int kRowHeight = 48;
// Height of a row's control: combo boxes, number boxes and entries alike.
inline constexpr int kControlHeight = 36;

// A page's column: no margins, rows 1 apart.
QVBoxLayout* MakeColumn(QWidget* owner);

// A group of rows under one name, laid out as a column.
QWidget* MakeGroup(QWidget* parent, const char* name, QVBoxLayout*& column);

// The vertical scroll box of a page's rows, with the column that holds them.
QScrollArea* MakeScrollBox(QWidget* page, const char* name, QVBoxLayout*& rows);

// A tool bar at the top of a page: the back button on the left, the title in the middle.
QFrame* MakeToolBar(QWidget* page, const char* name, QToolButton*& back, const char* backName,
                    std::string_view backText, QLabel*& title, const char* titleName, std::string_view titleText);

// A tool-bar button beside the title, on the right.
QToolButton* AddToolBarButton(QFrame* toolBar, const char* name, std::string_view text);

// A row of its label on the left and its control on the right, kRowHeight high.
QFrame* MakeRow(QWidget* parent, const char* name, const char* labelName, std::string_view labelText,
                QWidget* control);

// An on/off switch.
ui::Switch* MakeSwitch(QWidget* parent, const char* name);

// The cell of an entry that can be refused: the red rectangle behind it, hidden until set
// visible, shows as a red border around the entry (its colour comes from the style sheets, by
// its "refusal" property). The entry is as tall as a row's other controls.
QWidget* MakeRefusableCell(QWidget* parent, QFrame*& rect, const char* rectName, QWidget* entry);

} // namespace screens
