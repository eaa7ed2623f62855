#pragma once

// The device pages against the fake tracker: the core fixture (a controller connected to the
// fake on request, fake shell hooks for the connect popup) with a program folder of the test's
// own, a main form for the navigator to open the pages over, and the toast shown last.

#include "engine/CoreFixture.h"
#include "support/pages/PageHarness.h"

#include "app/FormsMan.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

class DevicePageTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        static ui::Form* mainForm = [] {
            app::GetFormsMan(); // hears the main form's announcement
            auto* form = new ui::Form();
            form->setObjectName("TestMainForm");
            ui::GetMainWindow().SetMainForm(form);
            form->Show();
            return form;
        }();
        (void)mainForm;
        if (QLabel* toast = ToastLabel())
            toast->clear();
    }

    void TearDown() override
    {
        app::FormsMan& forms = app::GetFormsMan();
        if (!forms.Stack().empty())
            forms.CloseForms(static_cast<unsigned>(forms.Stack().size() - 1));
        CoreFixture::TearDown();
    }

    static void Open(ui::Form* page) { app::GetFormsMan().OpenForm(page); }

    static bool IsTop(const ui::Form* page) { return app::GetFormsMan().TopForm() == page; }

    // The text of the last toast shown; empty when none was shown during the test.
    static std::string ToastText()
    {
        QLabel* toast = ToastLabel();
        return toast ? toast->text().toStdString() : std::string();
    }

    // Runs what the popup does when the user connects: a controller on the fake is attached,
    // then the popup's continuation is called with the result.
    void AnswerPopup(int result)
    {
        ASSERT_FALSE(popups_.empty());
        const PopupRequest request = popups_.back();
        popups_.pop_back();
        if (result == app::kConnectDone)
            Connect();
        request.continuation(request.user, result);
    }

    pages::TempProgramFolder folder_;

private:
    static QLabel* ToastLabel()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "LabMsg")
                return qobject_cast<QLabel*>(widget);
        return nullptr;
    }
};
