#pragma once

#include "ui/DialogService.h"

#include <string>
#include <vector>

namespace pages {

// A dialog service for tests: it shows nothing, keeps every dialog asked for and lets the
// test answer it as the user would. Installs itself while it lives; the service it replaced
// comes back afterwards.
class TestDialogService : public ui::DialogService {
public:
    struct Dialog {
        ui::DialogRequest request;
        ui::DialogCallback onClose;
        bool answered = false;
    };

    TestDialogService();
    ~TestDialogService() override;
    TestDialogService(const TestDialogService&) = delete;
    TestDialogService& operator=(const TestDialogService&) = delete;

    void MessageDialogAsync(const ui::DialogRequest& request, ui::DialogCallback onClose) override;

    // Every dialog asked for, oldest first.
    const std::vector<Dialog>& Dialogs() const { return dialogs_; }
    // The message of the last dialog asked for; empty when there was none.
    std::string LastMessage() const;
    // Whether a dialog waits for an answer.
    bool HasOpen() const;
    // Closes the newest unanswered dialog with the result, as the user's button press would;
    // raises when none waits.
    void Answer(ui::ModalResult result);

private:
    ui::DialogService* previous_;
    std::vector<Dialog> dialogs_;
};

} // namespace pages
