/*
 * Sets a widget's font size by copying its font, changing the size and reapplying it, and builds
 * buttons that stretch across their row at a fixed height with that font size.
 */
#include "screens/ScreenControls.h"

#include <QToolButton>

void SetPointSize(QWidget* widget, double points)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    widget->setFont(font);
}

QToolButton* MakeWideButton(QWidget* parent, const char* name, int height, double points)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(height);
    SetPointSize(button, points);
    return button;
}
