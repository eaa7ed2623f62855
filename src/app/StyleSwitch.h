#pragma once

#include "ui/StyleSheets.h"

namespace app {

// Applies the day or the night style to the whole program, then sends TStyleChangedMessage.
void SwitchStyle(ui::Style style);

} // namespace app
