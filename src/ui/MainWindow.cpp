/*
 * Hosts every page in one stacked widget that fills the window edge to edge. SetMainForm and
 * ShowForm both add a page to the stack once only; ShowForm also makes it current, retitles the
 * window from its caption and shows the window. A close of the window goes first to the shown
 * page's Close, run under RunHandler, while CloseWindow sets closing_ so that its own close() is
 * accepted without asking a page.
 */
#include "ui/MainWindow.h"

#include "ui/Application.h"
#include "ui/EventBoundary.h"
#include "ui/Form.h"
#include "ui/Texts.h"

#include <QCloseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

MainWindow::MainWindow() : stack_(new QStackedWidget(this))
{
    setObjectName("MainWindow");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    resize(kDefaultWidth, kDefaultHeight);
}

MainWindow::~MainWindow() = default;

void MainWindow::SetMainForm(Form* form)
{
    mainForm_ = form;
    Adopt(form);
    emit MainFormChanged(form);
}

Form* MainWindow::MainForm() const
{
    return mainForm_;
}

void MainWindow::Adopt(Form* form)
{
    if (stack_->indexOf(form) < 0)
        stack_->addWidget(form);
}

void MainWindow::ShowForm(Form* form)
{
    Adopt(form);
    stack_->setCurrentWidget(form);
    // A page hidden while it was the current one is shown again here: the stack shows a
    // page only when it changes to it.
    form->show();
    UpdateTitle();
    if (!isVisible())
        show();
}

Form* MainWindow::VisibleForm() const
{
    auto* form = qobject_cast<Form*>(stack_->currentWidget());
    // A current page that was hidden counts as none, so UpdateTitle then keeps the old title and
    // closeEvent accepts the close without asking a page.
    return form && !form->isHidden() ? form : nullptr;
}

void MainWindow::UpdateTitle()
{
    if (Form* form = VisibleForm())
        setWindowTitle(Tr(form->Caption()));
}

void MainWindow::CloseWindow()
{
    closing_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        Form* page = VisibleForm();
        if (page)
            RunHandler([page] { page->Close(); });
        if (page && !closing_) {
            event->ignore();
            return;
        }
    }
    // Reset so that a later close, after the window is shown again, goes through the page once
    // more.
    closing_ = false;
    event->accept();
}

MainWindow& GetMainWindow()
{
    return Application::Instance().Window();
}

} // namespace ui
