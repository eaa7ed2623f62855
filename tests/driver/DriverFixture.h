#pragma once

#include "driver/CMC_Calverin.h"
#include "support/FakeTracker.h"
#include "support/TestTimes.h"

#include <memory>
#include <string>
#include <vector>

// A fake tracker on an ephemeral loopback port with manual device time, and controllers opened
// to it over the compound UDP stream (or TCP), with the tests' generous reply time-out unless a
// test that loses replies on purpose sets a shorter one.
class FakeLink {
public:
    // The fake also serves TCP or a pseudo-terminal when asked.
    enum class Extra { None, Tcp, Pty };

    explicit FakeLink(const fake::FakeDeviceConfig& device = {}, Extra extra = Extra::None,
                      int32_t timeoutMs = test_times::kReplyTimeoutMs)
        : tracker_(Options(device, extra)), timeoutMs_(timeoutMs)
    {
    }

    fake::FakeTracker& Tracker() { return tracker_; }

    // The reply time-out of the controllers opened from now on.
    int32_t TimeoutMs() const { return timeoutMs_; }
    void SetTimeoutMs(int32_t timeoutMs) { timeoutMs_ = timeoutMs; }

    StreamSettings Settings(CommType type = kCommNetwork) const
    {
        StreamSettings s;
        s.commType = type;
        s.timeoutMs = timeoutMs_;
        s.ip = "127.0.0.1";
        s.port = static_cast<uint16_t>(type == kCommTcp ? tracker_.TcpPort() : tracker_.UdpPort());
        const std::string pty = tracker_.PtyPath();
        if (type == kCommSerial && pty.rfind("/dev/", 0) == 0)
            s.serialName = pty.substr(5);  // a device name under /dev
        return s;
    }

    // A new controller of the given class, opened over the stream of the given type.
    template <typename Controller>
    std::unique_ptr<Controller> Open(int32_t resends = 0, CommType type = kCommNetwork)
    {
        auto controller = std::make_unique<Controller>();
        controller->Open(Settings(type));
        controller->resends = resends;
        return controller;
    }

    // As Open, then the mount's connect; the requests it made are cleared when it succeeds.
    template <typename Controller>
    std::unique_ptr<Controller> Connect(int32_t resends = 0, CommType type = kCommNetwork)
    {
        auto controller = Open<Controller>(resends, type);
        if (controller->Connect() != kMrOk)
            return nullptr;
        tracker_.ClearRequests();
        return controller;
    }

    std::vector<std::string> Requests() const { return tracker_.RequestTexts(); }

private:
    static fake::FakeTrackerOptions Options(const fake::FakeDeviceConfig& device, Extra extra)
    {
        fake::FakeTrackerOptions o;
        o.udpPort = 0;
        o.tcpPort = extra == Extra::Tcp ? 0 : fake::FakeTracker::kOff;
        o.pty = extra == Extra::Pty;
        o.manualTime = true;
        o.device = device;
        return o;
    }

    fake::FakeTracker tracker_;
    int32_t timeoutMs_;
};

// Device-time waits: a cancel callback whose wait lets the fake's time pass instead of sleeping.
inline ZK::CancelCallback AdvancingWait(fake::FakeTracker& tracker)
{
    ZK::CancelCallback cancel;
    cancel.wait = [&tracker](uint32_t ms) {
        tracker.AdvanceTime(ms);
        return false;
    };
    return cancel;
}
