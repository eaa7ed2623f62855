#pragma once

#include "ui/DialogService.h"

#include <QObject>

#include <functional>
#include <string>

namespace app {

// Called with the result the dialog closed with (OK 1, Cancel 2).
using CloseDialogProc = std::function<void(ui::ModalResult result)>;
// The same as an event: the sender is always null.
using CloseDialogEvent = std::function<void(QObject* sender, ui::ModalResult result)>;

// Shows a message dialog without waiting for it; the result reaches the callback later, on the
// main thread. A non-empty cancelText makes it a confirmation with OK and Cancel, Cancel the
// default; an empty one an information with OK. The message is translated; the title and
// proceedText are not shown (the buttons carry the platform's captions). Without a dialog
// service nothing is shown and nothing is called.
void MessageDlgX_Proceed(const std::string& title, const std::string& message, const std::string& proceedText,
                         const std::string& cancelText, CloseDialogProc onClose);
// An empty event shows the dialog and calls nothing when it closes.
void MessageDlgX_Proceed(const std::string& title, const std::string& message, const std::string& proceedText,
                         const std::string& cancelText, CloseDialogEvent onClose);

} // namespace app
