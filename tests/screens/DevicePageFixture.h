#pragma once

// The device pages against the fake tracker: the core fixture (a controller connected to the
// fake on request, fake shell hooks for the connect popup) and the page-test harness (a program
// folder of the test's own, a main form to open the pages over, the controls by name).

#include "engine/CoreFixture.h"
#include "support/pages/PageHarness.h"

#include "app/FormsMan.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

class DevicePageTest : public CoreFixture {
protected:
    static bool IsTop(const ui::Form* page) { return app::GetFormsMan().TopForm() == page; }

    // Runs what the popup does when the user connects (a controller on the fake is attached)
    // or cancels, then calls the popup's continuation with the result.
    void AnswerPopup(int result)
    {
        ASSERT_FALSE(popups_.empty());
        const PopupRequest request = popups_.back();
        popups_.pop_back();
        if (result == app::kConnectDone)
            Connect();
        request.continuation(request.user, result);
    }

    pages::PageHarness ui;
};
