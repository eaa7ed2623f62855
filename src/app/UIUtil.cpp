/*
 * Helpers that rearrange rows inside a widget's box layout and tune edits for a virtual keyboard,
 * plus KeyboardScroller. Attach ties the platform input method's visibility signal to
 * OnKeyboardShown and OnKeyboardHidden. These two share the shown flag, so a repeated show or hide
 * does nothing. The show handler grows the spacer and scrolls; the hide handler shrinks the spacer
 * back to 0.
 */
#include "app/UIUtil.h"

#include "app/FormsMan.h"
#include "ui/EventBoundary.h"
#include "ui/Form.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace app {

namespace {

// The height a row takes in its column: its fixed height, else the one it asks for.
int RowHeight(const QWidget* row)
{
    return row->minimumHeight() == row->maximumHeight() ? row->minimumHeight() : row->sizeHint().height();
}

QBoxLayout* ColumnOf(const QWidget* row)
{
    QWidget* parent = row->parentWidget();
    // Only a box layout counts; a grid layout or no layout gives null, and the callers then leave
    // the row where it is.
    return parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
}

} // namespace

void AlignBackButton(QWidget* button)
{
    QBoxLayout* bar = ColumnOf(button);
    if (!bar)
        return;
    bar->removeWidget(button);
    bar->insertWidget(0, button, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void SetNumericKeyboard(QLineEdit* edit)
{
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhPreferNumbers);
}

void ShowControlBelow(QWidget* control, QWidget* anchor, bool visible, bool resizeParent)
{
    if (QBoxLayout* column = ColumnOf(control)) {
        column->removeWidget(control);
        // The index is read after the row is removed: an anchor at index 2 puts the row at 3, and
        // an anchor missing from the column gives -1, which puts the row at the top.
        const int anchorIndex = anchor ? column->indexOf(anchor) : -1;
        column->insertWidget(anchorIndex + 1, control);
    }
    const bool wasVisible = !control->isHidden();
    control->setVisible(visible);
    QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    // Example: a fixed parent of 200 showing a 30-high row becomes 230, and hiding the row again
    // gives 200.
    if (resizeParent && visible != wasVisible && parent->minimumHeight() == parent->maximumHeight()) {
        const int d = RowHeight(control);
        parent->setFixedHeight(parent->height() + (visible ? d : -d));
    }
    if (parent->layout())
        parent->layout()->activate();
}

void KeyboardScroller::Attach(KeyboardScroller& scroller, ui::Form* form, QScrollArea* scrollBox, QWidget* spacer)
{
    scroller.shown = false;
    scroller.form = form;
    scroller.scrollBox = scrollBox;
    QObject::disconnect(scroller.keyboardConnection_);
    QInputMethod* keyboard = QGuiApplication::inputMethod();
    // The form is the connection's context, so the handler ends with the form; the scroller itself
    // is reached by reference on each change.
    scroller.keyboardConnection_ = QObject::connect(keyboard, &QInputMethod::visibleChanged, form, [&scroller] {
        ui::RunHandler([&scroller] {
            QInputMethod* keyboard = QGuiApplication::inputMethod();
            if (keyboard->isVisible())
                scroller.OnKeyboardShown(keyboard->keyboardRectangle().toRect());
            else
                scroller.OnKeyboardHidden();
        });
    });
    if (!spacer) {
        spacer = new QWidget(form);
        spacer->setObjectName("KeyboardSpacer");
        spacer->setFixedHeight(0);
        if (QWidget* content = scrollBox->widget()) {
            spacer->setParent(content);
            if (auto* column = qobject_cast<QBoxLayout*>(content->layout()))
                column->addWidget(spacer);
            spacer->show();
        }
    }
    scroller.spacer = spacer;
}

void KeyboardScroller::OnKeyboardShown(const QRect& keyboard)
{
    if (shown)
        return;
    shown = true;
    ui::Form* top = GetFormsMan().TopForm();
    const int keyboardTop = top ? top->mapFromGlobal(keyboard.topLeft()).y() : keyboard.top();
    const int boxBottom = top ? scrollBox->mapTo(top, QPoint(0, scrollBox->height())).y() : scrollBox->height();
    // Example: the box's lower edge at 700 and the keyboard's top at 500, in page coordinates,
    // give a spacer of 200; a keyboard lying below the box gives 0.
    spacer->setFixedHeight(std::max(0, boxBottom - keyboardTop));
    if (QWidget* focused = top ? top->focusWidget() : nullptr; focused && scrollBox->isAncestorOf(focused)) {
        // Lay the grown content out first, so that the scroll range takes the spacer in.
        QCoreApplication::processEvents();
        const int controlBottom = focused->mapTo(top, QPoint(0, focused->height())).y();
        QScrollBar* bar = scrollBox->verticalScrollBar();
        // Scrolls by how far the focused control's lower edge passes the keyboard top: 650 against
        // 500 scrolls down 150, and a negative gap scrolls up; the bar clamps the value to its
        // range.
        bar->setValue(bar->value() + controlBottom - keyboardTop);
    }
    if (notify)
        notify(notifyData, true);
}

void KeyboardScroller::OnKeyboardHidden()
{
    if (!shown)
        return;
    shown = false;
    spacer->setFixedHeight(0);
    if (notify)
        notify(notifyData, false);
}

} // namespace app
