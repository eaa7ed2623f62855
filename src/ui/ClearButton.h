#pragma once

class QLineEdit;

namespace ui {

// Gives a line edit its clear button, drawn in the edit's own text colour: the platform's icon
// is a light grey disc, a bright spot in the night style.
void EnableClearButton(QLineEdit* edit);

} // namespace ui
