/*
 * Checks the shell hooks, the callbacks through which app code shows toasts, message dialogs and
 * connect popups. With no hook installed, the calls checked here log, end as cancelled, or do
 * nothing at all. With hooks installed, each call reaches its hook with the same arguments. The
 * fixture clears the hooks and captures log lines before each test and undoes both afterwards.
 */
#include "app/ShellHooks.h"
#include "foundation/DLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Without the pages installed, each hook behaves as the missing service would.

namespace {

struct Ends {
    std::vector<int> results;
    // A plain-function continuation: it casts the user pointer back to Ends and records the
    // result.
    static void Record(void* user, int result) { static_cast<Ends*>(user)->results.push_back(result); }
};

class ShellHooksTest : public testing::Test {
protected:
    void SetUp() override
    {
        app::GetShellHooks() = {};
        DLog::Instance().SetListener([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override
    {
        DLog::Instance().SetListener(nullptr);
        app::GetShellHooks() = {};
    }

    // True if any captured log line contains the text.
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : logged_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> logged_;
};

TEST_F(ShellHooksTest, UnsetHooksLogOrEndAsCancelledAndTheDialogCallsNothing)
{
    const app::ShellHooks& hooks = app::GetShellHooks();
    hooks.ShowToast("Failed to run task");
    EXPECT_TRUE(Logged("Failed to run task"));

    bool closed = false;
    // With no dialog hook, the close handler is not called.
    hooks.MessageDialog("t", "m", "Run", "Cancel", [&](app::ModalResult) { closed = true; });
    EXPECT_FALSE(closed);

    Ends ends;
    // With no hook, the popup and the silent connect each end at once with kConnectCancelled. The
    // call with a null continuation records nothing, so two results remain.
    hooks.ShowConnectPopup(&Ends::Record, &ends);
    hooks.StartSilentConnect(&Ends::Record, &ends);
    hooks.StartSilentConnect(nullptr, nullptr);
    EXPECT_EQ(ends.results, (std::vector<int>{app::kConnectCancelled, app::kConnectCancelled}));
    EXPECT_TRUE(Logged("connect popup"));
}

TEST_F(ShellHooksTest, InstalledHooksGetTheCallsAsMade)
{
    app::ShellHooks& hooks = app::GetShellHooks();
    std::vector<std::string> calls;
    hooks.showToast = [&](const std::string& text) { calls.push_back("toast " + text); };
    hooks.messageDialog = [&](const std::string& title, const std::string& message, const std::string& proceed,
                              const std::string& cancel, app::DialogCloseHandler onClose) {
        calls.push_back("dialog " + title + "|" + message + "|" + proceed + "|" + cancel);
        // This hook answers at once, so "closed ok" follows its dialog entry directly.
        onClose(app::ModalResult::Ok);
    };
    hooks.showConnectPopup = [&](app::ConnectContinuation continuation, void* user) {
        calls.push_back("popup");
        continuation(user, app::kConnectDone);
    };
    Ends ends;
    hooks.ShowToast("hello");
    hooks.MessageDialog("t", "m", "Run", "Cancel", [&](app::ModalResult r) {
        calls.push_back(r == app::ModalResult::Ok ? "closed ok" : "closed cancel");
    });
    hooks.ShowConnectPopup(&Ends::Record, &ends);
    EXPECT_EQ(calls, (std::vector<std::string>{"toast hello", "dialog t|m|Run|Cancel", "closed ok", "popup"}));
    EXPECT_EQ(ends.results, (std::vector<int>{app::kConnectDone}));
    // With the hooks installed, nothing falls back to the log.
    EXPECT_TRUE(logged_.empty());
}

} // namespace
