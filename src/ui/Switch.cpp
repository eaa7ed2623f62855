/*
 * Paints a checkable button as a pill-shaped track with a round knob that sits at the right when
 * checked and at the left when not.
 */
#include "ui/Switch.h"

#include <QPainter>

namespace ui {

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const
{
    return {52, 30};
}

bool Switch::hitButton(const QPoint& pos) const
{
    // The whole widget is the switch: a small target is hard to hit with a finger.
    return rect().contains(pos);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The track is 1.7 times as wide as high and fits the widget; at the 52 x 30 hint the area is
    // 50 x 28, so height is min(28, 29.4) = 28 and the track is 47.6 wide, centred.
    const double height = std::min(area.height(), area.width() / 1.7);
    const QRectF track(area.center().x() - height * 0.85, area.center().y() - height / 2, height * 1.7, height);
    const double radius = height / 2;

    // A disabled switch is drawn at 45% opacity.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? trackOnColor_ : trackOffColor_);
    painter.drawRoundedRect(track, radius, radius);

    // The knob keeps a 2-pixel margin inside the track on every side.
    const double knob = height - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(knobColor_);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace ui
