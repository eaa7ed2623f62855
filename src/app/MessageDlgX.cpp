/*
 * Builds a platform message dialog request from the text arguments and hands it to the dialog
 * service, which reports the button pressed through a callback. The event overload only adapts its
 * callback to the plain one.
 */
#include "app/MessageDlgX.h"

#include "ui/Texts.h"

namespace app {

void MessageDlgX_Proceed(const std::string&, const std::string& message, const std::string&,
                         const std::string& cancelText, CloseDialogProc onClose)
{
    ui::DialogRequest request;
    // The cancel caption only decides the dialog's kind and buttons; its text is never shown.
    if (cancelText.empty()) {
        request.kind = ui::DialogKind::Information;
        request.buttons = {ui::DialogButton::Ok};
        request.defaultButton = ui::DialogButton::Ok;
    } else {
        request.kind = ui::DialogKind::Confirmation;
        request.buttons = {ui::DialogButton::Ok, ui::DialogButton::Cancel};
        request.defaultButton = ui::DialogButton::Cancel;
    }
    ui::DialogService* service = ui::GetDialogService();
    // Without a service the function returns before translating, and onClose is dropped uncalled.
    if (!service)
        return;
    request.message = ui::Tr(message);
    service->MessageDialogAsync(request, std::move(onClose));
}

void MessageDlgX_Proceed(const std::string& title, const std::string& message, const std::string& proceedText,
                         const std::string& cancelText, CloseDialogEvent onClose)
{
    MessageDlgX_Proceed(title, message, proceedText, cancelText,
                        CloseDialogProc([onClose = std::move(onClose)](ui::ModalResult result) {
                            // An empty event is checked here, when the dialog closes, rather than
                            // when the adapter is built.
                            if (onClose)
                                onClose(nullptr, result);
                        }));
}

} // namespace app
