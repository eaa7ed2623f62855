#pragma once

// The program pages in-process against the fake tracker, driven through the page harness
// (ui: a fresh program folder, the test dialog service, a blank main form): the shell hooks
// as the program installs them (toasts over the top page, message dialogs through the dialog
// service) except the connect popup, which is recorded so that a test can connect and answer
// it; the core reset.

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/LocManager.h"
#include "app/MessageDlgX.h"
#include "app/ShellHooks.h"
#include "app/Toaster.h"
#include "driver/QuorFixture.h"
#include "foundation/KVStore.h"
#include "support/TestTimes.h"
#include "support/pages/PageHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ProgramPageFixture : public testing::Test {
protected:
    void SetUp() override
    {
        GetAppCore().ResetForTests();
        app::ShellHooks& hooks = app::GetShellHooks();
        hooks.showToast = [](const std::string& text) { app::ShowToast(text); };
        hooks.messageDialog = [](const std::string& title, const std::string& message, const std::string& proceed,
                                 const std::string& cancel, app::DialogCloseHandler onClose) {
            app::MessageDlgX_Proceed(title, message, proceed, cancel,
                                     app::CloseDialogProc([onClose = std::move(onClose)](ui::ModalResult r) {
                                         if (onClose)
                                             onClose(r == ui::ModalResult::Ok ? app::ModalResult::Ok
                                                                               : app::ModalResult::Cancel);
                                     }));
        };
        hooks.showConnectPopup = [this](app::ConnectContinuation continuation, void* user) {
            popups_.push_back({continuation, user});
        };
    }

    void TearDown() override
    {
        // The pages a test made go with it: none may stay on the navigator's stack.
        app::FormsMan& forms = app::GetFormsMan();
        while (!forms.Stack().empty())
            forms.Stack().back()->Close();
        app::GetShellHooks() = {};
        GetAppCore().ResetForTests();
    }

    // A tracker of that firmware, connected and held by the core; traffic so far cleared.
    void Connect(uint8_t major = 3, uint8_t minor = 10) { Connect(Firmware(major, minor)); }
    void Connect(const fake::FakeDeviceConfig& device, int32_t timeoutMs = test_times::kReplyTimeoutMs)
    {
        link_ = std::make_unique<FakeLink>(device, FakeLink::Extra::None, timeoutMs);
        ConnectAgain();
    }

    // A new connection to the same tracker, as after a restart of the program.
    void ConnectAgain()
    {
        std::unique_ptr<CMC_Quor> quor = link_->Connect<CMC_Quor>();
        ASSERT_TRUE(quor);
        quor->SetCommandWait([this](int32_t ms) { link_->Tracker().AdvanceTime(ms); });
        GetAppCore().AttachConnection(std::move(quor));
        link_->Tracker().ClearRequests();
    }

    fake::FakeTracker& Tracker() { return link_->Tracker(); }
    std::vector<MemoryOp> Ops() const { return MemoryOps(link_->Requests()); }

    uint8_t TrackerProgram()
    {
        return Tracker().WithDevice([](fake::FakeDevice& d) { return d.ProgramKind(); });
    }

    // The bytes [first, first + count) of the tracker's memory.
    std::vector<uint8_t> Memory(uint16_t first, int count)
    {
        return Tracker().WithDevice([&](fake::FakeDevice& d) {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < count; ++i)
                bytes.push_back(d.Memory().Peek(static_cast<uint16_t>(first + i)));
            return bytes;
        });
    }

    // A program that runs on the tracker: kind, requested count (0 unlimited), base period in
    // the firmware's unit, frames done.
    void RunOnTracker(uint8_t kind, int32_t count, int32_t basePeriod, int32_t done)
    {
        Tracker().WithDevice([&](fake::FakeDevice& d) {
            d.Memory().PokeLE(fake::addr::kBasePeriod, static_cast<uint32_t>(basePeriod), 4);
            d.Memory().PokeLE(fake::addr::kPhotoCount, static_cast<uint32_t>(count), 4);
            d.StartProgram(kind);
            d.SetPhotosTaken(done);
        });
        Tracker().ClearRequests();
    }

    static void SetLocationSaved(bool saved) { app::GetLocManager().SetLocationSet(saved); }

    // The toast showing now; empty when none shows.
    std::string LastToast() const { return ui.Toast(); }

    struct Popup {
        app::ConnectContinuation continuation = nullptr;
        void* user = nullptr;
    };

    pages::PageHarness ui;
    const pages::TempProgramFolder& folder_ = ui.Folder();
    pages::TestDialogService& dialogs_ = ui.Dialogs();
    std::unique_ptr<FakeLink> link_;
    std::vector<Popup> popups_;
};
