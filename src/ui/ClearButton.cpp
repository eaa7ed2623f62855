/*
 * Turns on a line edit's clear button and replaces its icon with a circle and cross drawn through
 * TextColourIcon in the edit's palette. The icon is found through Qt's action of a fixed object
 * name. An event filter owned by the edit paints it again whenever the palette or style changes.
 */
#include "ui/ClearButton.h"

#include "ui/TextColourIcon.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace ui {

namespace {

// Qt's own name for the action behind the clear button.
constexpr const char* kClearAction = "_q_qlineeditclearaction";

void PaintClearIcon(QLineEdit* edit)
{
    auto* action = edit->findChild<QAction*>(kClearAction);
    // Without that action there is nothing to repaint.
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
    // Parented to the edit, so the filter is deleted with it.
    explicit ClearIconPainter(QLineEdit* edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            PaintClearIcon(edit_);
        // Never consumes the event; the edit still handles the change itself.
        return false;
    }

private:
    QLineEdit* edit_;
};

} // namespace

void EnableClearButton(QLineEdit* edit)
{
    edit->setClearButtonEnabled(true);
    // The button must be enabled first, because that creates the action the painter looks for.
    PaintClearIcon(edit);
    edit->installEventFilter(new ClearIconPainter(edit));
}

} // namespace ui
