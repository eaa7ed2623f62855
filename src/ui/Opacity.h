#pragma once

class QWidget;

namespace ui {

// Draws a control and its children with an opacity from 0 (invisible) to 1 (opaque); the
// control keeps its place and still takes input where it is enabled.
void SetOpacity(QWidget* control, double opacity);
// 1 for a control whose opacity was never set.
double Opacity(const QWidget* control);

} // namespace ui
