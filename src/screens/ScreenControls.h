#pragma once

// Controls as the device pages make them: named for the tests and pictures, with text big
// enough to read and buttons big enough for a finger.

class QToolButton;
class QWidget;

void SetPointSize(QWidget* widget, double points);

// A button that fills its row's width at a fixed height.
QToolButton* MakeWideButton(QWidget* parent, const char* name, int height, double points);
