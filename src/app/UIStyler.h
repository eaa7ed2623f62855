#pragma once

class QObject;
class QWidget;

namespace app {

// Paints chosen panels in a day or a night shade of grey each time their style is applied
// (at registration and after every style switch). The panel style values:
//   0  day #FFFFFF, night #0A0A0A
//   1  day #E4E4E4, night #050505   (the help page's banner)
//   2  day #C4C4C4, night #1C1C1C   (the in-window dialog's content panel)
// A styled panel never shows an outline; a value outside 0..2 keeps the style's fill.
class UIStyler {
public:
    // Stores style in value (owned by the panel's form, which outlives the panel's binding),
    // binds ApplyPanelStyle with that value to every style application of the panel, and
    // applies it once now.
    static void RegisterPanel(int& value, QWidget* panel, int style);

    // Paints sender when it is a panel (a QFrame); anything else is left alone.
    static void ApplyPanelStyle(const int& value, QObject* sender);
};

} // namespace app
