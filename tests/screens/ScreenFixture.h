#pragma once

// The pages of the connection against the fake tracker. TrackerFixture: settings that connect
// over the serial type (a test here never searches the LAN; that happens only inside the
// private network namespaces of the *NetTest files), a fake tracker on a pseudo-terminal, the
// connect popup's hooks and a log of continuation calls. PageFixture adds the page-test
// harness, whose blank main form the popup and the toasts show over.

#include "app/AppCore.h"
#include "app/FooterMsg.h"
#include "app/FormsMan.h"
#include "app/ShellHooks.h"
#include "driver/QuorFixture.h"
#include "link/ConnectorUtil.h"
#include "screens/Tf_ConnectPopup.h"
#include "support/FakeTracker.h"
#include "support/TestTimes.h"
#include "support/pages/PageHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What a connect continuation was called with, in order.
struct ContinuationLog {
    std::vector<int> results;

    static void Record(void* user, int result) { static_cast<ContinuationLog*>(user)->results.push_back(result); }
};

// The settings file must already be a test's own (a program folder or the harness) when
// SetUp runs.
class TrackerFixture : public testing::Test {
protected:
    static constexpr const char* kNoPort = "tracker-test-no-such-port";

    void SetUp() override
    {
        GetAppCore().ResetForTests();
        PostFooterMsg("");
        InstallConnectHooks();
        ConnectorUtil& stored = ConnectorUtil::Instance();
        stored.SetCommType(kCommSerial);
        stored.SetSerialName(kNoPort);
        stored.SetTimeoutMs(test_times::kReplyTimeoutMs);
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
        ConnectOutcome outcome = RunConnectExchanges(StoredConnectTarget(""));
        ASSERT_TRUE(outcome.Ok());
        AppCore& core = GetAppCore();
        core.AttachConnection(std::move(outcome.connection));
        core.SetDeviceName(outcome.deviceName);
        core.SetParams(std::move(outcome.params));
        core.SetStatus(std::move(outcome.status));
        tracker_->ClearRequests();
    }

    static bool Idle() { return GetAppCore().GetConnectionState() == ConnectionState::Idle; }
    static bool Connected() { return GetAppCore().Connection() != nullptr; }

    std::unique_ptr<fake::FakeTracker> tracker_;
    ContinuationLog log_;
};

class PageFixture : public TrackerFixture {
protected:
    pages::PageHarness ui;
};
