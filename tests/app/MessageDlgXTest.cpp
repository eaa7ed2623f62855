/*
 * Checks MessageDlgX_Proceed through a TestDialogService, which records each dialog request and
 * lets the test answer it later. The cancel text chooses the dialog kind and buttons, and only the
 * translated message is shown. The close callback or event runs only once the dialog is answered.
 * Without an installed service, no dialog is recorded and no callback runs.
 */
#include "app/MessageDlgX.h"

#include "foundation/Translate.h"
#include "support/pages/TestDialogService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::DialogButton;
using ui::ModalResult;

TEST(MessageDlgX, TheCancelTextDecidesBetweenConfirmationAndInformation)
{
    // One row gives the cancel text passed in and the request expected from it.
    struct Case {
        const char* cancelText;
        ui::DialogKind kind;
        std::vector<DialogButton> buttons;
        DialogButton defaultButton;
    };
    // An empty cancel text gives an information dialog with OK alone. Any non-empty text, "Cancel"
    // or "Not now", gives a confirmation with OK and Cancel, with Cancel as the default.
    for (const Case& c : {Case{"", ui::DialogKind::Information, {DialogButton::Ok}, DialogButton::Ok},
                          Case{"Cancel", ui::DialogKind::Confirmation, {DialogButton::Ok, DialogButton::Cancel},
                               DialogButton::Cancel},
                          Case{"Not now", ui::DialogKind::Confirmation, {DialogButton::Ok, DialogButton::Cancel},
                               DialogButton::Cancel}}) {
        SCOPED_TRACE(c.cancelText);
        pages::TestDialogService dialogs;
        // An empty CloseDialogProc is passed, since these cases check only the request.
        app::MessageDlgX_Proceed("Astrophotography", "Run a new program?", "Run", c.cancelText,
                                 app::CloseDialogProc{});
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        const ui::DialogRequest& request = dialogs.Dialogs()[0].request;
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.buttons, c.buttons);
        EXPECT_EQ(request.defaultButton, c.defaultButton);
        EXPECT_EQ(request.helpContext, 0);
        // Only the message is shown: neither the title nor the proceed text.
        EXPECT_EQ(request.message.toStdString(), "Run a new program?");
    }
}

TEST(MessageDlgX, TheCallbackGetsTheResultTheDialogClosedWith)
{
    for (ModalResult answer : {ModalResult::Ok, ModalResult::Cancel}) {
        pages::TestDialogService dialogs;
        std::vector<ModalResult> results;
        app::MessageDlgX_Proceed("t", "m", "Run", "Cancel", [&](ModalResult r) { results.push_back(r); });
        // Showing the dialog does not call back; the result arrives with Answer, once, and
        // unchanged.
        EXPECT_TRUE(results.empty()); // nothing before the user answers
        dialogs.Answer(answer);
        EXPECT_EQ(results, std::vector<ModalResult>{answer});
    }
}

TEST(MessageDlgX, TheEventGetsANullSenderAndAnEmptyEventIsNotCalled)
{
    pages::TestDialogService dialogs;
    // The sender starts non-null, so finding nullptr afterwards proves the event was called with a
    // null sender.
    QObject notNull;
    QObject* sender = &notNull;
    ModalResult result = ModalResult::None;
    app::MessageDlgX_Proceed("t", "m", "OK", "", app::CloseDialogEvent([&](QObject* s, ModalResult r) {
                                 sender = s;
                                 result = r;
                             }));
    dialogs.Answer(ModalResult::Ok);
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(result, ModalResult::Ok);

    // An empty event still has its dialog shown; answering it must call nothing.
    app::MessageDlgX_Proceed("t", "m", "OK", "", app::CloseDialogEvent{});
    ASSERT_EQ(dialogs.Dialogs().size(), 2u);
    dialogs.Answer(ModalResult::Ok); // shown, and nothing to call
}

TEST(MessageDlgX, TheMessageIsTranslated)
{
    pages::TestDialogService dialogs;
    // The translator changes only this one message and passes other text through. It is cleared
    // right after the call so later tests see untranslated text.
    SetTranslator([](std::string_view text) {
        return text == "Please check location settings." ? std::string("Bitte den Standort prüfen.") : std::string(text);
    });
    app::MessageDlgX_Proceed("Polar Clock Utility", "Please check location settings.", "OK", "", app::CloseDialogProc{});
    SetTranslator(nullptr);
    EXPECT_EQ(dialogs.LastMessage(), "Bitte den Standort prüfen.");
}

TEST(MessageDlgX, WithoutADialogServiceNothingIsShownAndNothingCalled)
{
    pages::TestDialogService dialogs;
    // With the service removed, both a procedure and an event are dropped. Nothing is recorded and
    // neither is called, which is checked after the service is put back.
    ui::SetDialogService(nullptr);
    int calls = 0;
    app::MessageDlgX_Proceed("t", "m", "Run", "Cancel", [&](ModalResult) { ++calls; });
    app::MessageDlgX_Proceed("t", "m", "OK", "", app::CloseDialogEvent([&](QObject*, ModalResult) { ++calls; }));
    ui::SetDialogService(&dialogs);
    EXPECT_TRUE(dialogs.Dialogs().empty());
    EXPECT_EQ(calls, 0);
}

} // namespace
