#pragma once

#include <functional>

namespace ui {
class Form;
}

namespace app {

// A page was opened, covered, shown again or closed by the form navigator.
//
// Built from the page, whether it becomes visible (shown) and whether it keeps its place in
// the navigation (stays: it was there before and comes back, or it stays under a new page);
// the other flags follow from these two.
struct FormsManChangeMessage {
    FormsManChangeMessage(ui::Form* form, bool shown, bool stays)
        : form(form), shown(shown), opened(shown && !stays), returned(shown && stays), hidden(!shown),
          closed(!shown && !stays), covered(!shown && stays)
    {
    }

    ui::Form* form; // not owned
    bool shown;
    bool opened;
    bool returned;
    bool hidden;
    bool closed;
    bool covered;
};

// The program's start-up and shut-down, in this order:
//   the application object, StartUpInit, the main menu (whose constructor calls FormsInit),
//   the run loop; closing the main menu calls FormsDone.

// Before any page exists: creates the core, names the settings file "Settings.txt" in the
// program folder and creates the form navigator; installs the core's hooks for toasts and
// message dialogs.
void StartUpInit();
// From the main menu's constructor, before any page is shown.
void FormsInit();
// When the main menu really closes: clears the tracker's app-connected flag and drops the
// connection (the tracker's WiFi stays on, a running program runs on).
void FormsDone();

// Runs the entry's steps and returns their exit code. An exception that leaves them is
// logged and shown once in a message dialog (waited for, when waitForUser, until the user
// closes it), and the exit code is then 1.
int RunEntry(const std::function<int()>& steps, bool waitForUser);

} // namespace app
