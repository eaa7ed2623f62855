#pragma once

#include "ui/Form.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <map>
#include <vector>

namespace ui {
class MainWindow;
}

namespace app {

// Single-window navigation: a stack of pages opened over the main form, of which only the top
// one is shown. Opening a page covers the top page (its own close handler runs, with
// IsCovering true) and shows the new one at the same size; closing the top page (its own
// close handler runs, with IsCovering false) shows the page below again. Every transition is
// announced with FormsManChangeMessage. The window rectangle is kept in the settings
// ("ui.winrect.x", "ui.winrect.y", "ui.winrect.w", "ui.winrect.h"): stored at every close of a
// page, the main form's included, and restored once, when the main form is announced.
//
// Navigation takes over each page's OnClose; the page's own handler is kept and called by the
// navigator, and whatever it sets as the close action has no effect. The page that closes is
// the one whose Close ran: the top page returns to the one below, a page under the top one
// just leaves the stack. A transition refuses
// another one that starts inside it ("FormsMan busy"); an exception that passes through a
// transition ends it cleanly, so navigation goes on afterwards.
class FormsMan : public QObject {
    Q_OBJECT
public:
    // Listens for the window's announcement of its main form.
    explicit FormsMan(ui::MainWindow& window);

    // The last page of the stack, or the main form when the stack is empty (null before
    // there is a main form).
    ui::Form* TopForm() const;

    // Raises Exception "FormsMan busy" inside another transition and "FormsMan form already
    // open" for the main form or a page on the stack; nothing changes then.
    void OpenForm(ui::Form* form);

    // Only inside a transition ("FormsMan invalid call" outside one): true while a page is
    // being covered, false while one closes.
    bool IsCovering() const;
    // True while the page below a closed one is shown again, false while a newly opened page
    // is shown; outside a transition false when no page is open, else "FormsMan invalid call".
    bool IsReturning() const;

    // Runs action at once outside a transition; inside one, from the event loop after it has
    // ended, so that a page wanted during another page's showing or closing opens then
    // instead of being refused.
    void WhenSettled(std::function<void()> action);

    // Closes the top page count + 1 times (count 0 closes one); stops early at the main form.
    void CloseForms(unsigned count);

    // The pages over the main form, bottom first.
    const std::vector<ui::Form*>& Stack() const { return stack_; }

private:
    struct CloseHook;
    class Transition;

    void Start(ui::Form* mainForm);
    void RestoreWindowRect(ui::Form* mainForm);
    void Hook(ui::Form* form);
    void CallSavedHandler(ui::Form* form);
    void OnFormClose(ui::Form* closing);
    void Forget(ui::Form* form);

    ui::MainWindow& window_;
    std::map<const ui::Form*, std::function<void(ui::CloseAction&)>> savedOnClose_;
    std::vector<ui::Form*> stack_;
    void ReleaseSettled();

    bool busy_ = false;
    std::vector<std::function<void()>> settled_; // waiting for the transition to end
    int covering_ = -1;
    int returning_ = -1;
    bool started_ = false;
};

// The program's navigator, over the application's main window; created on first use.
FormsMan& GetFormsMan();

// Gives target the size of source, so that a page about to be shown is laid out at once at
// the size it will have. The pages share the one window, so its rectangle stays as it is.
void CopyFormGeometry(ui::Form* target, const ui::Form* source);

// The rectangle of the window that shows the page.
QRect GetWindowRect(const ui::Form* form);
void SetWindowRect(ui::Form* form, const QRect& rect);

} // namespace app
