/*
 * Stands in for the global dialog service while it lives, queueing every request with its callback
 * so a test can answer the newest open one. Construction saves the service in force and installs
 * this one. Destruction puts the saved one back, so nested instances have to end in reverse order
 * of creation.
 */
#include "support/pages/TestDialogService.h"

#include <stdexcept>

namespace pages {

TestDialogService::TestDialogService() : previous_(ui::GetDialogService())
{
    ui::SetDialogService(this);
}

TestDialogService::~TestDialogService()
{
    ui::SetDialogService(previous_);
}

void TestDialogService::MessageDialogAsync(const ui::DialogRequest& request, ui::DialogCallback onClose)
{
    dialogs_.push_back(Dialog{request, std::move(onClose)});
}

std::string TestDialogService::LastMessage() const
{
    return dialogs_.empty() ? std::string() : dialogs_.back().request.message.toStdString();
}

bool TestDialogService::HasOpen() const
{
    for (const Dialog& dialog : dialogs_) {
        if (!dialog.answered)
            return true;
    }
    return false;
}

void TestDialogService::Answer(ui::ModalResult result)
{
    // Searches from the newest dialog, so a dialog opened from inside an answer is answered before
    // the older ones.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        if (!it->answered) {
            it->answered = true;
            // A copy: the callback may ask for the next dialog, which grows the list.
            const ui::DialogCallback onClose = it->onClose;
            // A dialog with a null callback still counts as answered.
            if (onClose)
                onClose(result);
            return;
        }
    }
    throw std::logic_error("No dialog waits for an answer");
}

} // namespace pages
