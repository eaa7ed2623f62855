#pragma once

#include <string_view>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// The parts that the settings page and the pages it leads to are built from: a tool bar with
// a title and buttons, rows of a label and a control, and an entry over the red rectangle that
// marks a refused value. Names are objectNames, so tests and screenshots find the parts.
namespace screens {

// Row height that a finger can hit.
inline constexpr int kRowHeight = 48;

// A tool bar at the top of a page: the back button on the left, the title in the middle.
QFrame* MakeToolBar(QWidget* page, const char* name, QToolButton*& back, const char* backName,
                    std::string_view backText, QLabel*& title, const char* titleName, std::string_view titleText);

// A tool-bar button beside the title, on the right.
QToolButton* AddToolBarButton(QFrame* toolBar, const char* name, std::string_view text);

// A row of its label on the left and its control on the right, kRowHeight high.
QFrame* MakeRow(QWidget* parent, const char* name, const char* labelName, std::string_view labelText,
                QWidget* control);

// The cell of an entry that can be refused: the red rectangle behind it, hidden until set
// visible, shows as a red border around the entry.
QWidget* MakeRefusableCell(QWidget* parent, QFrame*& rect, const char* rectName, QWidget* entry);

// A line edit that shows its text masked, with a button at its end that reveals it while
// checked.
QLineEdit* MakePasswordEdit(QWidget* parent, const char* name);

// An on/off switch.
QAbstractButton* MakeSwitch(QWidget* parent, const char* name);

// Masks a password edit again.
void ConcealPassword(QLineEdit* edit);

// A busy indicator: a bar that runs while shown.
QWidget* MakeBusyIndicator(QWidget* parent, const char* name);

} // namespace screens
