/*
 * Hosts rendered pages. The constructor installs a blank form as the main window's main form. Open
 * pushes pages through the forms navigator, Clear takes down every page, toast and message box,
 * and Settle pumps the event loop for a set time.
 */
#include "ScreenStage.h"

#include "app/FormsMan.h"
#include "app/Toaster.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

ScreenStage::ScreenStage() : main_(new ui::Form)
{
    // Called before the main form is installed; its result is not used.
    app::GetFormsMan();
    main_->setObjectName("ScreensMain");
    ui::GetMainWindow().SetMainForm(main_);
    main_->Show();
}

void ScreenStage::Open(ui::Form& page)
{
    app::GetFormsMan().OpenForm(&page);
}

void ScreenStage::Clear()
{
    // What is on its way out (a dialog layer, a fade) ends first.
    Settle(400);
    app::FormsMan& forms = app::GetFormsMan();
    // Closes the top page again and again until the navigator's stack is empty.
    while (!forms.Stack().empty())
        forms.Stack().back()->Close();
    if (auto* toaster = ui::GetMainWindow().findChild<app::TToaster*>())
        toaster->Withdraw();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top))
            box->done(QMessageBox::Cancel);
}

void ScreenStage::Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each processEvents call is capped at 10 ms, so the clock is checked often.
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}
