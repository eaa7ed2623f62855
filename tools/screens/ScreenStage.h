#pragma once

#include <QWidget>

namespace ui {
class Form;
}

// Where a row of the screen table puts what it renders: pages open over a blank main form
// through the form navigator, as in the program.
class ScreenStage {
public:
    ScreenStage();

    // Opens the page over the top page.
    void Open(ui::Form& page);
    // Closes every page opened over the main form, takes away a toast and closes message boxes,
    // so that the next picture starts alike.
    void Clear();
    // Runs the event loop for a while: animations end, layouts settle.
    static void Settle(int ms);

private:
    ui::Form* main_;
};
