/*
 * Checks ProbeDevice against a fake tracker on loopback over UDP and TCP. A successful probe sends
 * a single ":e1\r" and writes the first axis's version; a missing stream, silence or a refusal
 * makes it fail.
 */
#include "driver/ProbeDevice.h"

#include "support/FakeTracker.h"
#include "support/TestTimes.h"

#include <gtest/gtest.h>

namespace {

// The probe talks to the tracker's own port 11880: this runs in a private network namespace.
fake::FakeTracker MakeTracker(bool tcp)
{
    fake::FakeTrackerOptions options;
    // Only the transport under test listens on 11880; the other one is switched off.
    options.udpPort = tcp ? fake::FakeTracker::kOff : 11880;
    options.tcpPort = tcp ? 11880 : fake::FakeTracker::kOff;
    options.device.firmwareMajor = 2;
    options.device.firmwareMinor = 5;
    options.device.model = 0x81;
    return fake::FakeTracker(options);
}

ConnectionInfo Request(CommType type, int32_t timeoutMs = test_times::kReplyTimeoutMs)
{
    ConnectionInfo info;
    info.commType = type;
    info.resends = 1;
    info.timeoutMs = timeoutMs;
    info.ip = "127.0.0.1";
    return info;
}

TEST(ProbeDevice, ReadsTheFirstAxisVersion)
{
    for (CommType type : {kCommNetwork, kCommTcp}) {
        fake::FakeTracker tracker = MakeTracker(type == kCommTcp);
        int32_t version = -1;
        EXPECT_TRUE(ProbeDevice(Request(type), version));
        // Major 2, minor 5 and model 0x81 are packed one byte each, high to low, giving 0x020581.
        EXPECT_EQ(version, 0x020581);
        EXPECT_EQ(tracker.RequestTexts(), (std::vector<std::string>{":e1\r"}));
    }
}

TEST(ProbeDevice, FailureLeavesTheVersion)
{
    int32_t version = -1;
    EXPECT_FALSE(ProbeDevice(Request(7), version));  // no stream for this type

    fake::FakeTracker tracker = MakeTracker(false);
    tracker.AddFault(fake::Fault::Silent());
    // The longer timeout lets both silent attempts run out, and one resend gives two logged
    // requests.
    EXPECT_FALSE(ProbeDevice(Request(kCommNetwork, test_times::kLostReplyTimeoutMs), version));
    EXPECT_EQ(tracker.RequestTexts().size(), 2u);  // the first attempt and one resend

    tracker.ClearFaults();
    tracker.AddFault(fake::Fault::Refuse("e1"));
    EXPECT_FALSE(ProbeDevice(Request(kCommNetwork), version));
    EXPECT_EQ(version, -1);
}

}  // namespace
