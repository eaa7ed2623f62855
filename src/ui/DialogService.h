#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace ui {

// The result a message dialog closes with.
enum class ModalResult { None = 0, Ok = 1, Cancel = 2 };

enum class DialogKind { Information, Confirmation, Error };
enum class DialogButton { Ok, Cancel };

// One message dialog: its text, its kind (which picks the icon), its buttons in the order
// given and the one that Enter presses.
struct DialogRequest {
    QString message;
    DialogKind kind = DialogKind::Information;
    std::vector<DialogButton> buttons{DialogButton::Ok};
    DialogButton defaultButton = DialogButton::Ok;
    int helpContext = 0;
};

using DialogCallback = std::function<void(ModalResult result)>;

// Shows message dialogs without waiting for them: the result comes later, on the main thread,
// through the callback. Tests put a service of their own in place of the platform's.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual void MessageDialogAsync(const DialogRequest& request, DialogCallback onClose) = 0;
};

// The dialog service in use; null when the platform offers none, and then no dialog can be
// shown.
DialogService* GetDialogService();
// Replaces the service in use (null: none); the service must outlive its use.
void SetDialogService(DialogService* service);

// The platform's service: a window-modal message box over the active window, opened without
// a nested event loop.
class MessageBoxDialogService : public DialogService {
public:
    void MessageDialogAsync(const DialogRequest& request, DialogCallback onClose) override;
};

} // namespace ui
