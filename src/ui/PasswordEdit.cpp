#include "ui/PasswordEdit.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent), reveal_(new QAction(this))
{
    setEchoMode(QLineEdit::Password);
    setClearButtonEnabled(true);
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
    constexpr int kSide = 32;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::Text);
    painter.setPen(QPen(color, 2.5));
    QPainterPath eye;
    eye.moveTo(3, 16);
    eye.quadTo(16, 2, 29, 16);
    eye.quadTo(16, 30, 3, 16);
    painter.drawPath(eye);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (!Revealed())
        painter.drawLine(QPointF(6, 27), QPointF(26, 5));
    painter.end();
    reveal_->setIcon(QIcon(pixmap));
}

} // namespace ui
