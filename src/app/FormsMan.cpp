/*
 * Carries out page navigation over the one main window. Start hooks the first main form and
 * restores the stored window rectangle, and OpenForm covers the top page and shows a new one.
 * OnFormClose, reached through the CloseHook put into every page's OnClose, stores the rectangle
 * and uncovers the page below. Each of these runs inside a Transition: busy_ refuses a nested open
 * or close, and leaving the Transition resets the phase flags and queues what WhenSettled
 * deferred. covering_ and returning_ are set only around the saved handlers, Show and the
 * announcements, where IsCovering and IsReturning may be asked.
 */
#include "app/FormsMan.h"

#include "app/AppInit.h"
#include "app/MessageBus.h"
#include "foundation/Exception.h"
#include "foundation/KVStore.h"
#include "ui/EventBoundary.h"
#include "ui/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

namespace {

// Subscribers get the flags FormsManChangeMessage derives; e.g. shown true with stays false gives
// opened.
void Announce(ui::Form* form, bool shown, bool stays)
{
    MessageBus::Default().Send(FormsManChangeMessage(form, shown, stays));
}

} // namespace

// The navigator's own close handler, told apart from a page's by its type.
struct FormsMan::CloseHook {
    FormsMan* owner;
    ui::Form* form;
    void operator()(ui::CloseAction&) const { owner->OnFormClose(form); }
};

// The span in which busy is set; leaves both phases at -1 however it ends.
class FormsMan::Transition {
public:
    explicit Transition(FormsMan& owner) : owner_(owner) { owner_.busy_ = true; }
    ~Transition()
    {
        owner_.busy_ = false;
        owner_.covering_ = -1;
        owner_.returning_ = -1;
        // Runs after busy_ is cleared, so deferred actions are queued once transitions are
        // accepted again, and they run later from the event loop.
        owner_.ReleaseSettled();
    }
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

private:
    FormsMan& owner_;
};

FormsMan::FormsMan(ui::MainWindow& window) : window_(window)
{
    connect(&window, &ui::MainWindow::MainFormChanged, this, &FormsMan::Start);
}

ui::Form* FormsMan::TopForm() const
{
    return stack_.empty() ? window_.MainForm() : stack_.back();
}

void FormsMan::Start(ui::Form* mainForm)
{
    // Only the first main form counts; one named later (a test that starts another page) is
    // taken into the navigation when a page first covers it.
    if (started_)
        return;
    started_ = true;
    RestoreWindowRect(mainForm);
    Transition transition(*this);
    Hook(mainForm);
    Announce(mainForm, true, false);
}

void FormsMan::RestoreWindowRect(ui::Form* mainForm)
{
    double x, y, w, h;
    {
        KVStore store(true);
        // Positions are truncated to whole pixels; width and height are kept as read and added to
        // them afterwards.
        x = std::trunc(store.GetDouble("ui.winrect.x", 0));
        y = std::trunc(store.GetDouble("ui.winrect.y", 0));
        w = store.GetDouble("ui.winrect.w", 0);
        h = store.GetDouble("ui.winrect.h", 0);
    }
    const float left = static_cast<float>(x);
    const float top = static_cast<float>(y);
    const float right = static_cast<float>(x + w);
    const float bottom = static_cast<float>(y + h);
    // A zero or negative size leaves the window as it is, as when nothing was stored and all four
    // default to 0; e.g. x 10 with w 0 gives right - left 0.
    if (right - left > 0 && bottom - top > 0)
        SetWindowRect(mainForm, QRectF(QPointF(left, top), QPointF(right, bottom)).toRect());
}

void FormsMan::Hook(ui::Form* form)
{
    // std::function::target finds the navigator's own CloseHook; when it is already this
    // navigator's hook for this form, hooking again would save the hook itself as the page's own
    // handler.
    if (const auto* hook = form->OnClose.target<CloseHook>(); hook && hook->owner == this && hook->form == form)
        return;
    savedOnClose_[form] = form->OnClose;
    form->OnClose = CloseHook{this, form};
    connect(form, &ui::Form::Destroying, this, &FormsMan::Forget, Qt::UniqueConnection);
}

void FormsMan::Forget(ui::Form* form)
{
    savedOnClose_.erase(form);
    stack_.erase(std::remove(stack_.begin(), stack_.end(), form), stack_.end());
}

void FormsMan::CallSavedHandler(ui::Form* form)
{
    // A copy: the handler may hook or forget forms meanwhile.
    const auto handler = savedOnClose_[form];
    if (handler) {
        ui::CloseAction ignored = ui::CloseAction::Hide;
        handler(ignored);
    }
}

void FormsMan::WhenSettled(std::function<void()> action)
{
    if (!busy_) {
        action();
        return;
    }
    settled_.push_back(std::move(action));
}

void FormsMan::ReleaseSettled()
{
    // From the event loop: whatever the transition's caller does next is done first.
    for (std::function<void()>& action : std::exchange(settled_, {}))
        QMetaObject::invokeMethod(
            this, [this, action = std::move(action)] { ui::RunHandler([&] { WhenSettled(action); }); },
            Qt::QueuedConnection);
}

void FormsMan::OpenForm(ui::Form* form)
{
    if (busy_)
        throw Exception("FormsMan busy");
    if (form == window_.MainForm() || std::find(stack_.rbegin(), stack_.rend(), form) != stack_.rend())
        throw Exception("FormsMan form already open");

    Transition transition(*this);
    // Taken before the push, so previous is the page being covered, or the main form when the
    // stack is empty.
    ui::Form* previous = TopForm();
    // A main form named after Start was never hooked, so it is hooked here when a page first
    // covers it.
    if (previous && previous == window_.MainForm())
        Hook(previous);
    if (previous) {
        // IsCovering answers true only while the covered page's own handler and its announcement
        // run.
        covering_ = 1;
        CallSavedHandler(previous);
        Announce(previous, false, true);
        covering_ = -1;
    }
    Hook(form);
    stack_.push_back(form);
    if (previous) {
        CopyFormGeometry(form, previous);
        previous->SetVisible(false);
    }
    returning_ = 0;
    form->Show();
    Announce(form, true, false);
}

void FormsMan::OnFormClose(ui::Form* closing)
{
    if (busy_)
        throw Exception("FormsMan busy");
    const QRect rect = GetWindowRect(closing);
    {
        KVStore store(false);
        store.SetDouble("ui.winrect.x", rect.x());
        store.SetDouble("ui.winrect.y", rect.y());
        store.SetDouble("ui.winrect.w", rect.width());
        store.SetDouble("ui.winrect.h", rect.height());
        store.Save();
    }

    Transition transition(*this);
    covering_ = 0;
    CallSavedHandler(closing);
    Announce(closing, false, false);
    covering_ = -1;

    // The main form's close ends the program and a page off the stack was closed before:
    // neither changes the stack. A page under the top one leaves it without showing anything.
    const auto found = std::find(stack_.begin(), stack_.end(), closing);
    if (found == stack_.end())
        return;
    // Tested before the erase: e.g. closing the middle one of three pages leaves two and shows
    // nothing new.
    const bool wasTop = closing == stack_.back();
    stack_.erase(found);
    if (!wasTop)
        return;

    // After the erase, TopForm is the page below, or the main form when the stack has emptied.
    ui::Form* newTop = TopForm();
    returning_ = 1;
    CopyFormGeometry(newTop, closing);
    newTop->SetVisible(true);
    Announce(newTop, true, true);
}

bool FormsMan::IsCovering() const
{
    if (covering_ < 0)
        throw Exception("FormsMan invalid call");
    return covering_ != 0;
}

bool FormsMan::IsReturning() const
{
    if (returning_ < 0) {
        if (stack_.empty())
            return false;
        throw Exception("FormsMan invalid call");
    }
    return returning_ != 0;
}

void FormsMan::CloseForms(unsigned count)
{
    if (busy_)
        throw Exception("FormsMan busy");
    // The <= test gives count + 1 rounds; e.g. count 2 runs i = 0, 1, 2, three closes, fewer once
    // the stack is empty.
    for (unsigned i = 0; i <= count && !stack_.empty(); ++i)
        stack_.back()->Close();
}

FormsMan& GetFormsMan()
{
    // Never freed, like the program's other singletons.
    static FormsMan* formsMan = new FormsMan(ui::GetMainWindow());
    return *formsMan;
}

void CopyFormGeometry(ui::Form* target, const ui::Form* source)
{
    target->resize(source->size());
}

QRect GetWindowRect(const ui::Form* form)
{
    return form->window()->geometry();
}

void SetWindowRect(ui::Form* form, const QRect& rect)
{
    form->window()->setGeometry(rect);
}

} // namespace app
