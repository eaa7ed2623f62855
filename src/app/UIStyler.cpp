#include "UIStyler.h"

#include "NightManager.h"

#include <QEvent>
#include <QFrame>

#include <array>

namespace app {

namespace {

struct PanelFill {
    const char* day;
    const char* night;
};

constexpr std::array<PanelFill, 3> kPanelFills = {{
    {"#FFFFFF", "#0A0A0A"},
    {"#E4E4E4", "#050505"},
    {"#C4C4C4", "#1C1C1C"},
}};

// Marks a registered panel, so that the panel's own sheet reaches the panel and not its children.
constexpr const char* kPanelProperty = "uiStyledPanel";

// Re-paints its panel whenever Qt applies a style to it.
class PanelStyleWatcher : public QObject {
public:
    PanelStyleWatcher(QWidget* panel, const int& value) : QObject(panel), value_(value) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            UIStyler::ApplyPanelStyle(value_, watched);
        return false;
    }

private:
    const int& value_;
};

} // namespace

void UIStyler::RegisterPanel(int& value, QWidget* panel, int style)
{
    value = style;
    panel->installEventFilter(new PanelStyleWatcher(panel, value));
    ApplyPanelStyle(value, panel);
}

void UIStyler::ApplyPanelStyle(const int& value, QObject* sender)
{
    auto* panel = qobject_cast<QFrame*>(sender);
    if (panel == nullptr)
        return;
    QString rules = "border: none;";
    if (value >= 0 && value < static_cast<int>(kPanelFills.size())) {
        const PanelFill& fill = kPanelFills[static_cast<size_t>(value)];
        rules += QString(" background-color: %1;").arg(GetNightManager().IsNight() ? fill.night : fill.day);
    }
    const QString sheet = QString("*[%1=\"true\"] { %2 }").arg(kPanelProperty, rules);
    panel->setProperty(kPanelProperty, true);
    // Setting the sheet applies the style again; an unchanged sheet ends that round.
    if (panel->styleSheet() != sheet)
        panel->setStyleSheet(sheet);
}

} // namespace app
