/*
 * Forwards each shell request to the hook installed in the one shared ShellHooks. An unset hook
 * gets a fallback instead: a log line for a toast, nothing at all for a dialog, and an immediate
 * cancelled end for the connect popup or the silent connect.
 */
#include "app/ShellHooks.h"

#include "foundation/DLog.h"

#include <utility>

namespace app {

namespace {

void EndUnshownConnect(const char* what, ConnectContinuation continuation, void* user)
{
    DLog::Instance().Info(std::string("Shell: no ") + what + " installed");
    // The continuation runs at once, inside the caller's own call, so a caller waiting on the
    // popup is released with kConnectCancelled before this returns.
    if (continuation)
        continuation(user, kConnectCancelled);
}

} // namespace

ShellHooks& GetShellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

void ShellHooks::ShowToast(const std::string& text) const
{
    if (showToast)
        showToast(text);
    else
        DLog::Instance().Info("Toast: " + text);
}

void ShellHooks::MessageDialog(const std::string& title, const std::string& message, const std::string& proceedText,
                               const std::string& cancelText, DialogCloseHandler onClose) const
{
    if (messageDialog)
        messageDialog(title, message, proceedText, cancelText, std::move(onClose));
}

void ShellHooks::ShowConnectPopup(ConnectContinuation continuation, void* user) const
{
    if (showConnectPopup)
        showConnectPopup(continuation, user);
    else
        EndUnshownConnect("connect popup", continuation, user);
}

void ShellHooks::StartSilentConnect(ConnectContinuation continuation, void* user) const
{
    if (startSilentConnect)
        startSilentConnect(continuation, user);
    else
        EndUnshownConnect("silent connect", continuation, user);
}

} // namespace app
