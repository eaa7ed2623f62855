#include "ui/Opacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace ui {

void SetOpacity(QWidget* control, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(control->graphicsEffect());
    if (opacity >= 1.0) {
        // An opaque control needs no effect: it draws faster and sharper without one.
        if (effect)
            control->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(control);
        control->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double Opacity(const QWidget* control)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(control->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

} // namespace ui
