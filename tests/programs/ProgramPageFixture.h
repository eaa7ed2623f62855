#pragma once

// The program pages in-process against the fake tracker: a fresh program folder (settings),
// the program's main form under the navigator, the shell hooks as the program installs them
// (toasts over the top page, message dialogs through the test dialog service) except the
// connect popup, which is recorded so that a test can connect and answer it; the core reset.

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/MessageDlgX.h"
#include "app/ShellHooks.h"
#include "app/Toaster.h"
#include "driver/QuorFixture.h"
#include "foundation/KVStore.h"
#include "support/pages/PageHarness.h"
#include "support/pages/TestDialogService.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QLabel>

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
        StartMainForm();
        if (QLabel* toast = ToastLabel())
            toast->clear();
    }

    void TearDown() override
    {
        app::GetFormsMan().CloseForms(static_cast<unsigned>(app::GetFormsMan().Stack().size()));
        app::GetShellHooks() = {};
        GetAppCore().ResetForTests();
    }

    // The program's main form, made once and kept, as the program keeps its main menu.
    static void StartMainForm()
    {
        static ui::Form* mainForm = nullptr;
        if (mainForm)
            return;
        mainForm = new ui::Form;
        mainForm->setObjectName("MainForm");
        ui::GetMainWindow().SetMainForm(mainForm);
        ui::GetMainWindow().resize(480, 860);
        mainForm->Show();
        QCoreApplication::processEvents();
    }

    // A tracker of that firmware, connected and held by the core; traffic so far cleared.
    void Connect(uint8_t major = 3, uint8_t minor = 10)
    {
        link_ = std::make_unique<FakeLink>(Firmware(major, minor));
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

    static void SetLocationSaved(bool saved) { KVStore::StoreInt("loc.set", saved ? 1 : 0); }

    // The toast's label, wherever it lies; null before the first toast of the process.
    static QLabel* ToastLabel() { return ui::GetMainWindow().findChild<QLabel*>("LabMsg"); }
    static std::string LastToast()
    {
        QLabel* label = ToastLabel();
        return label ? label->text().toStdString() : std::string();
    }

    struct Popup {
        app::ConnectContinuation continuation = nullptr;
        void* user = nullptr;
    };

    pages::TempProgramFolder folder_;
    pages::TestDialogService dialogs_;
    std::unique_ptr<FakeLink> link_;
    std::vector<Popup> popups_;
};
