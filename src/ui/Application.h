#pragma once

#include "ui/DialogService.h"
#include "ui/EventLoopDispatcher.h"
#include "ui/LanguageBridge.h"
#include "ui/StrayClicks.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace ui {

class MainWindow;

// The program's application object. It makes its thread the main thread (functions queued
// to the main thread run in its event loop), offers the platform's message dialogs, routes
// Qt's own texts through the translate function, starts in the day style, and keeps every
// exception that an event handler raises from crossing Qt's event loop: the exception is
// shown in a message box and the program goes on. Page handlers run through RunHandler or
// are connected with Connect (EventBoundary.h), which stop the exception before Qt's widget
// code; notify catches what reaches the event loop from any other handler.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The running application object; raises Exception when there is none.
    static Application& Instance();

    // Entry point of the language switch: call it after the translate function's table has
    // changed. Qt then sends LanguageChange to every widget, on which every page shows its
    // texts again from their base texts (in the next pass of the event loop).
    static void LanguageChanged();

    // Logs the exception and shows its text in a message box through the dialog service
    // (only logged when there is no dialog service).
    void ShowException(std::exception_ptr error);

    // The program's one window, created on first use.
    MainWindow& Window();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    EventLoopDispatcher dispatcher_;
    LanguageBridge languageBridge_;
    MessageBoxDialogService messageBoxes_;
    std::unique_ptr<MainWindow> window_;
    StrayClicks strayClicks_;
};

} // namespace ui
