#pragma once

// The core and the task runner against the fake tracker: a controller connected to it is
// handed to AppCore, the shell hooks are fakes that record toasts and dialogs and stand in
// for the connect popup, the core's clock is a number the test sets, the core's messages are
// logged in order ("status", "connection") and the footer texts posted apart from them.

#include "app/AppCore.h"
#include "app/FooterMsg.h"
#include "app/MessageBus.h"
#include "app/ShellHooks.h"
#include "driver/QuorFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ShownDialog {
    std::string title;
    std::string message;
    std::string proceedText;
    std::string cancelText;
    app::DialogCloseHandler onClose;
};

struct PopupRequest {
    app::ConnectContinuation continuation = nullptr;
    void* user = nullptr;
};

class CoreFixture : public testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC.
    static constexpr int64_t kStartMs = 1700000000000;

    void SetUp() override
    {
        AppCore& core = GetAppCore();
        core.ResetForTests();
        core.SetClock([this] { return nowMs_; });
        app::MessageBus& bus = app::MessageBus::Default();
        subscriptions_ = {
            bus.Subscribe<QuorStatusChangedMessage>([this](const auto&) { events_.push_back("status"); }),
            bus.Subscribe<QuorConnectionChangedMessage>([this](const auto&) { events_.push_back("connection"); }),
            bus.Subscribe<FooterMsgChangedMessage>([this](const auto& m) { footers_.push_back(m.text); }),
        };
        app::ShellHooks& hooks = app::GetShellHooks();
        hooks.showToast = [this](const std::string& text) { toasts_.push_back(text); };
        hooks.messageDialog = [this](const std::string& title, const std::string& message,
                                     const std::string& proceedText, const std::string& cancelText,
                                     app::DialogCloseHandler onClose) {
            dialogs_.push_back({title, message, proceedText, cancelText, std::move(onClose)});
        };
        hooks.showConnectPopup = [this](app::ConnectContinuation continuation, void* user) {
            popups_.push_back({continuation, user});
        };
        hooks.startSilentConnect = [this](app::ConnectContinuation continuation, void* user) {
            silentConnects_.push_back({continuation, user});
        };
    }

    void TearDown() override
    {
        for (int id : subscriptions_)
            app::MessageBus::Default().Unsubscribe(id);
        app::GetShellHooks() = {};
        GetAppCore().ResetForTests();
        PostFooterMsg("");
    }

    // Hands the core a controller connected to the fake; its command waits pass on the
    // fake's clock. The traffic and the messages so far are cleared.
    void Connect()
    {
        std::unique_ptr<CMC_Quor> quor = link_.Connect<CMC_Quor>();
        ASSERT_TRUE(quor);
        quor->SetCommandWait([this](int32_t ms) { link_.Tracker().AdvanceTime(ms); });
        GetAppCore().AttachConnection(std::move(quor));
        link_.Tracker().ClearRequests();
        events_.clear();
        footers_.clear();
    }

    // A program the tracker runs: kind, requested count (0 unlimited), base period in ms
    // (the fake's firmware counts it so), frames done so far.
    void RunOnTracker(uint8_t kind, int32_t count, int32_t basePeriodMs, int32_t done)
    {
        link_.Tracker().WithDevice([&](fake::FakeDevice& d) {
            d.Memory().PokeLE(fake::addr::kBasePeriod, static_cast<uint32_t>(basePeriodMs), 4);
            d.Memory().PokeLE(fake::addr::kPhotoCount, static_cast<uint32_t>(count), 4);
            d.StartProgram(kind);
            d.SetPhotosTaken(done);
        });
        link_.Tracker().ClearRequests();
    }

    uint8_t TrackerProgram()
    {
        return link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.ProgramKind(); });
    }

    std::vector<MemoryOp> Ops() const { return MemoryOps(link_.Requests()); }

    // Whether the tracker was told that the application left (app-connected cleared).
    bool AppDisconnectWritten() const
    {
        for (const MemoryOp& op : Ops())
            if (op == MemoryOp{'w', fake::addr::kAppDisconnected, 1})
                return true;
        return false;
    }

    FakeLink link_;
    int64_t nowMs_ = kStartMs;
    std::vector<std::string> events_;
    std::vector<std::string> footers_;
    std::vector<std::string> toasts_;
    std::vector<ShownDialog> dialogs_;
    std::vector<PopupRequest> popups_;
    std::vector<PopupRequest> silentConnects_;

private:
    std::vector<int> subscriptions_;
};
