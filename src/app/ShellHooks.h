#pragma once

#include <functional>
#include <string>

namespace app {

// What the core and the task runner need from the pages above them (toasts, the message
// dialog, the connect popup). They sit on a lower floor and may not include a page, so they
// call these hooks, which the program installs at start-up and tests replace with fakes.

// Results the connect popup passes to its continuation.
inline constexpr int kConnectDone = 0;      // connected, or the user disconnected in the popup
inline constexpr int kConnectCancelled = 2; // Cancel, or left through the help link

// Called on the main thread when the connect popup (or a silent connect) ends.
using ConnectContinuation = void (*)(void* user, int result);

// How the user closed a message dialog: OK, or Cancel (any other way of closing it).
enum class ModalResult { Ok, Cancel };
using DialogCloseHandler = std::function<void(ModalResult result)>;

struct ShellHooks {
    // A toast over the top page; text is the base-language text or one already translated.
    std::function<void(const std::string& text)> showToast;
    // The asynchronous message dialog: a confirmation with OK and Cancel when cancelText is
    // not empty, else an information with OK; onClose gets the result once it closes, on the
    // main thread, before or after the call returns.
    std::function<void(const std::string& title, const std::string& message, const std::string& proceedText,
                       const std::string& cancelText, DialogCloseHandler onClose)>
        messageDialog;
    // Shows the connect popup; when it hides, continuation(user, result) if continuation is set.
    std::function<void(ConnectContinuation continuation, void* user)> showConnectPopup;
    // Starts the popup's search or direct connect without showing it; continuation as above.
    std::function<void(ConnectContinuation continuation, void* user)> startSilentConnect;

    // Calls through the hooks. Unset, a toast is logged; a dialog shows nothing and calls
    // nothing (as without a dialog service); the popup and the silent connect are logged and
    // end at once as cancelled.
    void ShowToast(const std::string& text) const;
    void MessageDialog(const std::string& title, const std::string& message, const std::string& proceedText,
                       const std::string& cancelText, DialogCloseHandler onClose) const;
    void ShowConnectPopup(ConnectContinuation continuation, void* user) const;
    void StartSilentConnect(ConnectContinuation continuation, void* user) const;
};

// The program's one set of hooks; empty until start-up installs them.
ShellHooks& GetShellHooks();

} // namespace app
