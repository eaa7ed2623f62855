#include "ui/ClearButton.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <utility>

namespace ui {

namespace {

// Qt's own name for the action behind the clear button.
constexpr const char* kClearAction = "_q_qlineeditclearaction";

void PaintClearIcon(QLineEdit* edit)
{
    auto* action = edit->findChild<QAction*>(kClearAction);
    if (!action)
        return;
    action->setIcon(TextColourIcon(edit->palette(), [](QPainter& painter) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(4, 4, 24, 24));
        painter.drawLine(QPointF(11, 11), QPointF(21, 21));
        painter.drawLine(QPointF(21, 11), QPointF(11, 21));
    }));
}

// Paints the icon again whenever the edit's colours change (a style switch).
class ClearIconPainter : public QObject {
public:
    explicit ClearIconPainter(QLineEdit* edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            PaintClearIcon(edit_);
        return false;
    }

private:
    QLineEdit* edit_;
};

} // namespace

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
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

void EnableClearButton(QLineEdit* edit)
{
    edit->setClearButtonEnabled(true);
    PaintClearIcon(edit);
    edit->installEventFilter(new ClearIconPainter(edit));
}

} // namespace ui
