#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;
class ScreenStage;

// One picture: its file name and what puts it on the stage. Show returns the widget to grab,
// or null for the main window (the usual case: a page opened over the main form).
struct ScreenRow {
    std::string name;
    std::function<QWidget*(ScreenStage& stage)> show;
    int settleMs = 400; // time for animations to end before the picture is taken
    // Takes away what the row left that the stage does not know of (a dialog layer).
    std::function<void()> after = {};
};

// Every page that exists, one row each; add a row for each new page.
const std::vector<ScreenRow>& ScreenTable();
