#include "ui/Form.h"

#include "ui/EventBoundary.h"
#include "ui/MainWindow.h"
#include "ui/Texts.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace ui {

Form::Form(QWidget* parent) : QWidget(parent)
{
    // A page fills its window's page area with its own background, under either style.
    setAttribute(Qt::WA_StyledBackground);
}

Form::~Form()
{
    emit Destroying(this);
}

void Form::Show()
{
    GetMainWindow().ShowForm(this);
}

void Form::Close()
{
    CloseAction action = CloseAction::Hide;
    if (OnClose)
        OnClose(action);
    if (action == CloseAction::None)
        return;
    MainWindow& window = GetMainWindow();
    if (window.MainForm() == this)
        window.CloseWindow();
    else
        hide();
}

void Form::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        hide();
}

void Form::SetCaption(std::string base)
{
    caption_ = std::move(base);
    GetMainWindow().UpdateTitle();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar shows its page again, but the page did not
    // become visible: only the page's own showing counts.
    if (!event->spontaneous() && OnShow)
        RunHandler(OnShow);
}

void Form::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() || !OnKeyUp) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    const bool back = event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape;
    KeyUpEvent keyUp{back ? kKeyHardwareBack : event->key(),
                     event->text().isEmpty() ? QChar() : event->text().front(), event->modifiers()};
    RunHandler([&] { OnKeyUp(keyUp); });
    event->accept();
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        RunHandler([this] {
            RetranslateTexts(this);
            LanguageChanged();
            if (isVisible())
                GetMainWindow().UpdateTitle();
        });
    }
}

} // namespace ui
