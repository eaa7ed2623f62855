/*
 * Sets up the process-wide services in the constructor and takes them down in reverse in the
 * destructor. The services are the Fusion style, the main-thread dispatcher, the translator
 * bridge, the message-box dialog service and the day style. The main window is made lazily by
 * Window. Exceptions from handlers end in ShowException, which logs them and shows them through
 * whatever dialog service is installed. notify wraps all event delivery and first lets
 * strayClicks_ swallow an event.
 */
#include "ui/Application.h"

#include "foundation/DLog.h"
#include "foundation/Exception.h"
#include "ui/EventBoundary.h"
#include "ui/MainWindow.h"
#include "ui/StyleSheets.h"
#include "ui/Texts.h"

#include <QStyleFactory>

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // One look on every machine, whatever desktop it runs on.
    setStyle(QStyleFactory::create("Fusion"));
    InstallMainThreadDispatcher(&dispatcher_);
    installTranslator(&languageBridge_);
    SetDialogService(&messageBoxes_);
    ApplyStyle(Style::Day);
}

Application::~Application()
{
    // The window goes first, while the dispatcher, translator and dialog service are still
    // installed; the members would otherwise be destroyed only after this body.
    window_.reset();
    // Clears the global only if it still points at this object's service.
    if (GetDialogService() == &messageBoxes_)
        SetDialogService(nullptr);
    removeTranslator(&languageBridge_);
    InstallMainThreadDispatcher(nullptr);
}

Application& Application::Instance()
{
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    if (!application)
        throw Exception("No application object");
    return *application;
}

void Application::LanguageChanged()
{
    Application& application = Instance();
    // Removing and reinstalling the bridge makes Qt post LanguageChange again, even though the
    // bridge object itself is unchanged.
    removeTranslator(&application.languageBridge_);
    installTranslator(&application.languageBridge_);
}

MainWindow& Application::Window()
{
    if (!window_)
        window_ = std::make_unique<MainWindow>();
    return *window_;
}

void Application::ShowException(std::exception_ptr error)
{
    QString text;
    try {
        // Rethrows only to recover the exception's type and message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromStdString(e.what());
    } catch (...) {
        text = Tr("Unexpected error");
    }
    DLog::Instance().Log(kLogError, "Exception: " + text.toStdString());
    if (DialogService* dialogs = GetDialogService()) {
        DialogRequest request;
        request.message = text;
        request.kind = DialogKind::Error;
        // A null callback means nothing runs when the box closes.
        dialogs->MessageDialogAsync(request, nullptr);
    }
}

void ShowHandlerException(std::exception_ptr error)
{
    Application::Instance().ShowException(std::move(error));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The last resort: handlers run through RunHandler stop their exceptions before Qt's
    // widget code; this catches what an event handler of a plain object raised.
    try {
        if (strayClicks_.Swallows(receiver, event)) {
            // A swallowed event is accepted and reported as handled, so Qt delivers it no further.
            event->accept();
            return true;
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        // The failed event is reported as unhandled after the message is shown.
        return false;
    }
}

} // namespace ui
