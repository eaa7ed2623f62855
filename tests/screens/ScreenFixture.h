#pragma once

// The pages of the connection against the fake tracker: a temporary program folder whose
// settings connect over the serial type (a test here never searches the LAN: that happens
// only inside the private network namespaces of the *NetTest files), a fake tracker on a
// pseudo-terminal, the connect popup's hooks, a page to lend the popup and the toasts to,
// and a few steps a user takes (clicks, the Back key) and reads (toasts).

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/FooterMsg.h"
#include "app/ShellHooks.h"
#include "driver/QuorFixture.h"
#include "link/ConnectorUtil.h"
#include "screens/Tf_ConnectPopup.h"
#include "support/FakeTracker.h"
#include "support/pages/PageHarness.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What a connect continuation was called with, in order.
struct ContinuationLog {
    std::vector<int> results;

    static void Record(void* user, int result) { static_cast<ContinuationLog*>(user)->results.push_back(result); }
};

class ScreenFixture : public testing::Test {
protected:
    static constexpr int32_t kTimeoutMs = 250;

    void SetUp() override
    {
        GetAppCore().ResetForTests();
        // As start-up makes it, before there is a main form to announce. It takes up the first
        // main form of the process only: each test runs in a process of its own.
        app::GetFormsMan();
        PostFooterMsg("");
        InstallConnectHooks();
        ConnectorUtil& stored = ConnectorUtil::Instance();
        stored.SetCommType(kCommSerial);
        stored.SetSerialName("tracker-test-no-such-port");
        stored.SetTimeoutMs(kTimeoutMs);
    }

    void TearDown() override
    {
        // A popup left open hides now, while what its continuation refers to still lives.
        GetConnectPopup()->btnCancelClick();
        GetAppCore().ResetForTests();
        app::GetShellHooks() = {};
        PostFooterMsg("");
    }

    // A fake tracker on a pseudo-terminal; the stored serial port becomes its port.
    fake::FakeTracker& StartFake(const fake::FakeDeviceConfig& device = {})
    {
        fake::FakeTrackerOptions options;
        options.udpPort = fake::FakeTracker::kOff;
        options.pty = true;
        options.device = device;
        tracker_ = std::make_unique<fake::FakeTracker>(options);
        ConnectorUtil::Instance().SetSerialName(tracker_->PtyPath().substr(5));
        return *tracker_;
    }
    fake::FakeTracker& Fake() { return *tracker_; }

    std::vector<MemoryOp> Ops() const { return MemoryOps(tracker_->RequestTexts()); }
    bool AppConnectedOnTracker()
    {
        return tracker_->WithDevice([](fake::FakeDevice& d) { return d.Memory().Events().appConnected; });
    }

    // Connects the core to the fake as the popup's connect step does, the popup left aside.
    void ConnectCore()
    {
        ConnectOutcome outcome = RunConnectExchanges(StoredConnectTarget(""), [] {});
        ASSERT_TRUE(outcome.Ok());
        AppCore& core = GetAppCore();
        core.AttachConnection(std::move(outcome.connection));
        core.SetDeviceName(outcome.deviceName);
        core.SetParams(std::move(outcome.params));
        core.SetStatus(std::move(outcome.status));
        tracker_->ClearRequests();
    }

    // A page as the main form, for the popup and the toasts to show over.
    ui::Form* ShowHost()
    {
        host_ = std::make_unique<ui::Form>();
        host_->setObjectName("Host");
        ui::GetMainWindow().SetMainForm(host_.get());
        host_->Show();
        return host_.get();
    }

    // A press as the user makes it: only on a shown, enabled button.
    static void Click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is hidden";
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString() << " is disabled";
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void Tap(QListWidget* list, int row)
    {
        ASSERT_TRUE(list->isVisible());
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    // The hardware Back key, released on the page the user sees.
    static void PressBack(QWidget* page)
    {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &release);
    }

    // The text of the toast on show; empty when none shows.
    static std::string Toast()
    {
        auto* label = ui::GetMainWindow().findChild<QLabel*>("LabMsg");
        return label && label->isVisible() ? label->text().toStdString() : std::string();
    }

    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    static std::string Text(const QAbstractButton* button) { return button->text().toStdString(); }

    static bool Idle() { return GetAppCore().GetConnectionState() == ConnectionState::Idle; }

    pages::TempProgramFolder folder_;
    ContinuationLog log_;
    std::unique_ptr<fake::FakeTracker> tracker_;
    std::unique_ptr<ui::Form> host_;
};
