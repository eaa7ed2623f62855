/*
 * Draws a spinner of 12 dots. A QTimer ticking every 80 ms advances step_ and repaints.
 * UpdateRunning ties the timer to being both visible and enabled, and show, hide and
 * enabled-change events each call it. So the timer stops whenever the spinner is hidden or
 * disabled.
 */
#include "ui/AniIndicator.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

constexpr int kDots = 12;
constexpr int kStepMs = 80;

} // namespace

AniIndicator::AniIndicator(QWidget* parent) : QWidget(parent)
{
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps from 11 back to 0.
        step_ = (step_ + 1) % kDots;
        update();
    });
}

QSize AniIndicator::sizeHint() const
{
    return {36, 36};
}

void AniIndicator::UpdateRunning()
{
    if (isVisible() && isEnabled())
        timer_.start();
    else
        timer_.stop();
}

void AniIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateRunning();
}

void AniIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    UpdateRunning();
}

void AniIndicator::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateRunning();
}

void AniIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is scaled to the shorter side. For the footer's 22-pixel spinner, the dot is 2.75
    // across and the ring radius is 8.25.
    const double side = std::min(width(), height());
    const double dot = side / 8;
    const double ring = side / 2 - dot;
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kDots; ++i) {
        // The dot of the current step is full; those behind it fade.
        const int behind = (step_ - i + kDots) % kDots;
        QColor color = color_;
        // Each step behind takes off 7% of the colour's alpha: the dot 11 steps behind keeps 23%.
        color.setAlphaF(static_cast<float>(color_.alphaF() * (1.0 - behind * 0.07)));
        painter.setBrush(color);
        const double angle = 2 * std::numbers::pi * i / kDots;
        // Angle 0 is straight up, and since y grows downward the dots advance clockwise.
        const QPointF at(centre.x() + ring * std::sin(angle), centre.y() - ring * std::cos(angle));
        painter.drawEllipse(at, dot / 2, dot / 2);
    }
}

} // namespace ui
