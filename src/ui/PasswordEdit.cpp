/*
 * Starts the edit in password mode with a checkable trailing action; toggling it switches the echo
 * mode and repaints the eye. Revealed reads the echo mode, so PaintIcon has to run after
 * setEchoMode to draw the eye that matches it.
 */
#include "ui/PasswordEdit.h"

#include "ui/ClearButton.h"
#include "ui/TextColourIcon.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui {

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent), reveal_(new QAction(this))
{
    setEchoMode(QLineEdit::Password);
    EnableClearButton(this);
    reveal_->setObjectName("actReveal");
    reveal_->setCheckable(true);
    connect(reveal_, &QAction::toggled, this, [this](bool on) {
        setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        PaintIcon();
    });
    addAction(reveal_, QLineEdit::TrailingPosition);
    PaintIcon();
}

void PasswordEdit::SetRevealed(bool revealed)
{
    reveal_->setChecked(revealed);
}

void PasswordEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The eye takes the text's colour, so that it fits the day and the night style.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        PaintIcon();
}

void PasswordEdit::PaintIcon()
{
    const bool revealed = Revealed();
    reveal_->setIcon(TextColourIcon(palette(), [revealed](QPainter& painter) {
        QPainterPath eye;
        // The outline is two quadratic curves from (3,16) to (29,16) on the 32-pixel icon, one
        // bulging up and one down.
        eye.moveTo(3, 16);
        eye.quadTo(16, 2, 29, 16);
        eye.quadTo(16, 30, 3, 16);
        // The brush is set aside so the outline is not filled, then restored for the filled pupil.
        const QBrush fill = painter.brush();
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(eye);
        painter.setBrush(fill);
        painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
        // While the text is hidden, a slash is drawn across the eye.
        if (!revealed)
            painter.drawLine(QPointF(6, 27), QPointF(26, 5));
    }));
}

} // namespace ui
