#pragma once

#include <QString>

namespace ui {

// The two looks of the program: the day style and the red-on-black night style.
enum class Style { Day, Night };

// Makes the style's sheet the style sheet of the whole application; Qt styles every widget
// again at once.
void ApplyStyle(Style style);

// The style last applied (Day before any).
Style CurrentStyle();

// The text of a style's sheet, compiled into the program.
QString StyleSheetText(Style style);

} // namespace ui
