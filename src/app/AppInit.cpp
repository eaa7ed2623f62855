#include "app/AppInit.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/MessageDlgX.h"
#include "app/ShellHooks.h"
#include "app/Toaster.h"
#include "foundation/DLog.h"
#include "foundation/FileUtil.h"
#include "foundation/KVStore.h"
#include "ui/DialogService.h"

#include <QCoreApplication>

#include <exception>
#include <memory>
#include <utility>

namespace app {

namespace {

// The core and the task runner reach the toasts and the message dialog through these.
void InstallCoreHooks()
{
    ShellHooks& hooks = GetShellHooks();
    hooks.showToast = [](const std::string& text) { ShowToast(text); };
    hooks.messageDialog = [](const std::string& title, const std::string& message, const std::string& proceedText,
                             const std::string& cancelText, DialogCloseHandler onClose) {
        MessageDlgX_Proceed(title, message, proceedText, cancelText,
                            CloseDialogProc([onClose = std::move(onClose)](ui::ModalResult result) {
                                if (onClose)
                                    onClose(result == ui::ModalResult::Ok ? ModalResult::Ok : ModalResult::Cancel);
                            }));
    };
}

// The message of an exception; empty for one that is no std::exception.
std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

void ShowEntryException(const std::exception_ptr& error, bool waitForUser)
{
    const std::string message = MessageOf(error);
    DLog::Instance().Log(kLogError, "Exception: " + message);
    ui::DialogService* dialogs = ui::GetDialogService();
    if (!dialogs)
        return;
    ui::DialogRequest request;
    request.message = QString::fromStdString(message);
    request.kind = ui::DialogKind::Error;
    // Shared with the callback, which may come after a return that did not wait.
    auto closed = std::make_shared<bool>(false);
    dialogs->MessageDialogAsync(request, [closed](ui::ModalResult) { *closed = true; });
    while (waitForUser && !*closed)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

void StartUpInit()
{
    // First, so that the core's handlers are the first subscribers of its messages.
    AppCore& core = GetAppCore();
    AcceptVersionText(core.VersionText());
    // Nothing reads a setting before this.
    KVStore::DefaultFileName = "Settings.txt";
    // Before the run loop, which announces the main form to it.
    GetFormsMan();
    InstallCoreHooks();
}

void FormsInit() {}

void FormsDone()
{
    GetAppCore().Disconnect(true, false);
}

int RunEntry(const std::function<int()>& steps, bool waitForUser)
{
    std::exception_ptr error;
    try {
        return steps();
    } catch (...) {
        error = std::current_exception();
    }
    // Shown once, and the run ends as a failure.
    ShowEntryException(error, waitForUser);
    return 1;
}

} // namespace app
