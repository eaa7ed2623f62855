/*
 * Checks that MessageDialogAsync returns before any answer and opens a visible QMessageBox with
 * the request's text, buttons and default button. Pressing a button must then call the callback
 * once with the matching result, and the box must go away. OpenMessageBox finds the box among the
 * top-level widgets because the service does not hand it back.
 */
#include "ui/DialogService.h"

#include "support/pages/PageHarness.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Returns the first visible QMessageBox among the top-level widgets, or null when none is visible,
// so boxes already hidden from earlier cases are skipped.
QMessageBox* OpenMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

TEST(MessageBoxDialogService, OpensWithoutWaitingAndHandsTheButtonToTheCallback)
{
    ui::MessageBoxDialogService service;
    struct Case {
        const char* what;
        std::vector<ui::DialogButton> buttons;
        ui::DialogButton defaultButton;
        QMessageBox::StandardButton press;
        ui::ModalResult result;
    };
    // Each case gives the buttons asked for, the default button, the button pressed and the result
    // expected. The two confirmation cases differ only in the button pressed.
    for (const Case& c : {Case{"confirmation, OK", {ui::DialogButton::Ok, ui::DialogButton::Cancel}, ui::DialogButton::Cancel,
                               QMessageBox::Ok, ui::ModalResult::Ok},
                          Case{"confirmation, Cancel", {ui::DialogButton::Ok, ui::DialogButton::Cancel},
                               ui::DialogButton::Cancel, QMessageBox::Cancel, ui::ModalResult::Cancel},
                          Case{"information", {ui::DialogButton::Ok}, ui::DialogButton::Ok, QMessageBox::Ok,
                               ui::ModalResult::Ok}}) {
        SCOPED_TRACE(c.what);
        ui::DialogRequest request;
        request.message = "Run a new program?";
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        ui::ModalResult result = ui::ModalResult::None;
        int calls = 0;
        service.MessageDialogAsync(request, [&](ui::ModalResult r) {
            result = r;
            ++calls;
        });
        // Zero calls: the service has only opened the box, and the callback waits for a button
        // press.
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(pages::WaitUntil([] { return OpenMessageBox() != nullptr; }));
        // The QPointer turns null once the box is deleted, which the final wait relies on.
        QPointer<QMessageBox> box = OpenMessageBox();
        EXPECT_EQ(box->text(), "Run a new program?");
        EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size()));
        // Translates the requested default into the QMessageBox standard button that should be the
        // default.
        EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton == ui::DialogButton::Cancel ? QMessageBox::Cancel
                                                                                                : QMessageBox::Ok));
        // The click reaches the callback before it returns, so calls is already 1 on the next
        // line.
        box->button(c.press)->click();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.result);
        ASSERT_TRUE(pages::WaitUntil([&] { return box.isNull(); })); // the box does not linger
    }
}

} // namespace
