#pragma once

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

} // namespace app
