/*
 * Draws the same picture twice into transparent 32-pixel pixmaps, once in the active and once in
 * the disabled text colour, and adds them to the icon as its normal and its disabled mode.
 */
#include "ui/TextColourIcon.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <utility>

namespace ui {

QIcon TextColourIcon(const QPalette& palette, const std::function<void(QPainter&)>& draw)
{
    constexpr int kSide = 32;
    QIcon icon;
    for (auto [group, mode] : {std::pair{QPalette::Active, QIcon::Normal},
                               std::pair{QPalette::Disabled, QIcon::Disabled}}) {
        QPixmap pixmap(kSide, kSide);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette.color(group, QPalette::Text);
        painter.setPen(QPen(color, 2.5));
        painter.setBrush(color);
        draw(painter);
        // The painter is ended before the pixmap is added, so the icon takes a finished picture.
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

} // namespace ui
