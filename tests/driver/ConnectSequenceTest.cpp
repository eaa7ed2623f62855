/*
 * Tests the mount connect sequence against a fake tracker: the requests each device model and
 * feature set draws out, in order, and the axis constants derived from the replies. They also
 * cover the firmware and model rules for counts and arrival tolerance. Finally they check how
 * refusals, silence, zero constants and a missing stream end the connect. FakeLink opens
 * controllers to the fake over UDP, TCP or a pseudo-terminal and records every request text, which
 * the tests compare as whole lists.
 */
#include "driver/CCalverin_EQ.h"
#include "driver/CMC_Quor.h"

#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Requests = std::vector<std::string>;

constexpr double kTwoPi = 2.0 * M_PI;

// Builds a fake device with the given firmware version, model byte and feature bits, leaving every
// other setting at its default.
fake::FakeDeviceConfig Device(uint8_t major, uint8_t minor, uint8_t model, uint32_t features = 0)
{
    fake::FakeDeviceConfig d;
    d.firmwareMajor = major;
    d.firmwareMinor = minor;
    d.model = model;
    d.features = features;
    return d;
}

TEST(ConnectSequence, TrackerRequestsInOrder)
{
    struct Case {
        const char* name;
        fake::FakeDeviceConfig device;
        Requests requests;
    };
    // The axis option (W) is sent only with its feature bit, and the level (V100, V200) only with
    // the level bit. Model 0x80 is never asked for steps per worm (s1). The F and f requests reach
    // both axes even on a single-axis tracker.
    const Case cases[] = {
        {"plain", Device(3, 10, 0x21),
         {":e1\r", ":q1010000\r", ":P12\r", ":a1\r", ":b1\r", ":g1\r", ":s1\r", ":j1\r", ":F1\r",
          ":F2\r", ":f1\r", ":f2\r"}},
        {"option and level, model 0x80",
         Device(1, 9, 0x80, fake::kFeatureAxisOption | fake::kFeatureLevel),
         {":e1\r", ":q1010000\r", ":W1040000\r", ":V100\r", ":V200\r", ":P12\r", ":a1\r", ":b1\r",
          ":g1\r", ":j1\r", ":F1\r", ":F2\r", ":f1\r", ":f2\r"}},
        {"level only", Device(2, 0, 0x7F, fake::kFeatureLevel),
         {":e1\r", ":q1010000\r", ":V100\r", ":V200\r", ":P12\r", ":a1\r", ":b1\r", ":g1\r",
          ":s1\r", ":j1\r", ":F1\r", ":F2\r", ":f1\r", ":f2\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link(c.device);
        auto quor = link.Open<CMC_Quor>();
        ASSERT_EQ(quor->Connect(), kMrOk);
        EXPECT_EQ(link.Requests(), c.requests);
    }
}

TEST(ConnectSequence, EquatorialTwoAxes)
{
    FakeLink link(Device(1, 10, 0x81, fake::kFeatureAxisOption));
    auto eq = link.Open<CCalverin_EQ>();
    ASSERT_EQ(eq->Connect(), kMrOk);

    // The echo probe's lone ":" may or may not be logged; the requests that follow are fixed.
    Requests requests = link.Requests();
    std::erase(requests, ":");
    // Model 0x81 asks no steps per worm. Not-initialised axes get their home counts: motor 0 on
    // the first axis, a quarter turn on the second (720000 counts of 2880000 above the offset).
    const Requests expected = {":e1\r", ":e2\r", ":q1010000\r", ":W1040000\r", ":W2040000\r",
                               ":P12\r", ":P22\r", ":a1\r", ":a2\r", ":b1\r", ":g1\r", ":g2\r",
                               ":j1\r", ":j2\r", ":f1\r", ":E1000080\r", ":f2\r",
                               ":E280FC8A\r", ":F1\r", ":F2\r", ":f1\r", ":f2\r"};
    // The home counts go out low byte first: 0x800000 as 000080, and 0x800000 + 720000 = 0x8AFC80
    // as 80FC8A.
    EXPECT_EQ(requests, expected);
    EXPECT_DOUBLE_EQ(eq->arrivalTolerance, 0.0005817764173314432);  // 1.10 is not old firmware
    EXPECT_EQ(eq->mountKind, 3);
}

TEST(ConnectSequence, ConstantsOfTheAxes)
{
    FakeLink link(Device(3, 10, 0x21));
    auto quor = link.Open<CMC_Quor>();
    ASSERT_EQ(quor->Connect(), kMrOk);
    // The expected constants are taken from the fake's own configuration through WithDevice, so
    // they match what the fake answered with.
    const fake::FakeDeviceConfig& d = link.Tracker().WithDevice(
        [](fake::FakeDevice& device) { return device.Config(); });

    const double cpr = d.axes[0].countsPerRev / kTwoPi;
    EXPECT_DOUBLE_EQ(quor->countsPerRadian[0], cpr);
    EXPECT_DOUBLE_EQ(quor->radiansPerCount[0], kTwoPi / d.axes[0].countsPerRev);
    EXPECT_EQ(quor->timerFrequency[0], d.timerFrequency);
    EXPECT_EQ(quor->timerFrequency[1], d.timerFrequency);
    // periodFactor is the timer frequency divided by counts per radian.
    EXPECT_DOUBLE_EQ(quor->periodFactor[0], d.timerFrequency / cpr);
    EXPECT_EQ(quor->highSpeedRatio[0], d.axes[0].highSpeedRatio);
    EXPECT_EQ(quor->stepsPerWorm[0], d.axes[0].stepsPerWorm);
    // Fast goto steps are a fixed angle times counts per radian, truncated to int32.
    EXPECT_EQ(quor->fastGotoSteps[0], static_cast<int32_t>(0.046669541409417 * cpr));
    // Single axis: the second axis was never asked, yet its goto constants are defined.
    EXPECT_EQ(quor->fastGotoSteps[1], 0);
    EXPECT_EQ(quor->brakeSteps[0], 3500);
    EXPECT_EQ(quor->brakeSteps[1], 3500);
    EXPECT_TRUE(quor->noRtsCtsLoop);
    const CMC_Calverin::Version v = quor->GetVersion(0);
    EXPECT_EQ(v.major, 3);
    EXPECT_EQ(v.minor, 10);
    EXPECT_EQ(v.model, 0x21);
}

TEST(ConnectSequence, ModelCountsAndOldFirmwareTolerance)
{
    struct Case {
        fake::FakeDeviceConfig device;
        int32_t countsPerRev;
        double tolerance;
    };
    const double eq = 0.0005817764173314432;
    const double old = 0.0017453292519943296;
    // Models 0x80 and 0x82 get fixed counts per revolution whatever the device reports, while 0x81
    // and 0x83 use the reply's value. The looser tolerance applies only to firmware below 1.10 on
    // models 0x80 to 0x82, so 0x83 at 1.9 and 0x80 at 2.0 get the tighter one.
    const Case cases[] = {
        {Device(1, 9, 0x80), 1452951, old},
        {Device(1, 9, 0x81), 2880000, old},  // the reply's value
        {Device(0, 20, 0x82), 2118424, old},
        {Device(1, 10, 0x81), 2880000, eq},
        {Device(1, 9, 0x83), 2880000, eq},
        {Device(2, 0, 0x80), 1452951, eq},
    };
    for (const Case& c : cases) {
        FakeLink link(c.device);
        auto quor = link.Open<CMC_Quor>();
        ASSERT_EQ(quor->Connect(), kMrOk);
        EXPECT_DOUBLE_EQ(quor->countsPerRadian[0], c.countsPerRev / kTwoPi) << int(c.device.model);
        EXPECT_DOUBLE_EQ(quor->arrivalTolerance, c.tolerance) << int(c.device.model);
    }
}

TEST(ConnectSequence, VersionInquiryIsRetriedOnce)
{
    {
        FakeLink link;
        // One refusal of the version inquiry is retried, and the connect carries on with the
        // feature inquiry.
        link.Tracker().AddFault(fake::Fault::Refuse("e1", 1));
        auto quor = link.Open<CMC_Quor>();
        EXPECT_EQ(quor->Connect(), kMrOk);
        const Requests r = link.Requests();
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[0], ":e1\r");
        EXPECT_EQ(r[1], ":e1\r");
        EXPECT_EQ(r[2], ":q1010000\r");
    }
    {
        FakeLink link;
        // A second refusal fails the connect, and no further request is sent.
        link.Tracker().AddFault(fake::Fault::Refuse("e1", 2));
        auto quor = link.Open<CMC_Quor>();
        EXPECT_EQ(quor->Connect(), kMrFailed);
        EXPECT_EQ(link.Requests(), (Requests{":e1\r", ":e1\r"}));
    }
    {
        // Silence ends differently from refusal, as a link failure on axis 0; the short lost-reply
        // time-out keeps the waits brief.
        FakeLink link({}, FakeLink::Extra::None, test_times::kLostReplyTimeoutMs);
        link.Tracker().AddFault(fake::Fault::Silent());
        auto quor = link.Open<CMC_Quor>(1);
        EXPECT_EQ(quor->Connect(), kMrLinkAxis0);
        EXPECT_EQ(link.Requests().size(), 4u);  // two inquiries of two attempts each
    }
}

TEST(ConnectSequence, RefusedFeatureInquiryAndSettings)
{
    const uint32_t both = fake::kFeatureAxisOption | fake::kFeatureLevel;
    {
        // Feature flags stay 0: neither the option nor the level is sent.
        FakeLink link(Device(3, 10, 0x21, both));
        // Refusing the feature inquiry leaves featureFlags at 0 even though the device has both
        // features, so no W or V request follows.
        link.Tracker().AddFault(fake::Fault::Refuse("q1"));
        auto quor = link.Open<CMC_Quor>();
        EXPECT_EQ(quor->Connect(), kMrOk);
        EXPECT_EQ(quor->featureFlags, 0);
        for (const std::string& r : link.Requests()) {
            EXPECT_NE(r[1], 'W');
            EXPECT_NE(r[1], 'V');
        }
    }
    {
        FakeLink link;
        // A refused guide rate leaves its setting marked not applied but lets the connect finish.
        link.Tracker().AddFault(fake::Fault::Refuse("P1"));
        auto quor = link.Open<CMC_Quor>();
        EXPECT_EQ(quor->Connect(), kMrOk);  // a refused guide rate does not abort
        EXPECT_FALSE(quor->guideRate[0].isApplied);
    }
    {
        FakeLink link(Device(3, 10, 0x21, both));
        link.Tracker().AddFault(fake::Fault::Refuse("W1"));
        auto quor = link.Open<CMC_Quor>();
        EXPECT_EQ(quor->Connect(), kMrFailed);  // a refused axis option does
        // The refused option is the last request, since the connect stops there.
        EXPECT_EQ(link.Requests().back(), ":W1040000\r");
    }
    {
        // With nothing refused, the option, the level and the guide rate are all marked applied.
        FakeLink link(Device(3, 10, 0x21, both));
        auto quor = link.Open<CMC_Quor>();
        ASSERT_EQ(quor->Connect(), kMrOk);
        EXPECT_TRUE(quor->axisOption[0].isApplied);
        EXPECT_TRUE(quor->level.isApplied);
        EXPECT_TRUE(quor->guideRate[0].isApplied);
    }
}

TEST(ConnectSequence, ZeroDeviceConstantsAreRefused)
{
    fake::FakeDeviceConfig zeroCounts;
    zeroCounts.axes[0].countsPerRev = 0;
    fake::FakeDeviceConfig zeroFrequency;
    zeroFrequency.timerFrequency = 0;
    fake::FakeDeviceConfig zeroRatio;
    zeroRatio.axes[0].highSpeedRatio = 0;
    // A zero counts per revolution, timer frequency or high-speed ratio from the device each fails
    // the connect.
    for (const fake::FakeDeviceConfig& device : {zeroCounts, zeroFrequency, zeroRatio}) {
        FakeLink link(device);
        auto quor = link.Open<CMC_Quor>();
        EXPECT_EQ(quor->Connect(), kMrFailed);
    }
}

TEST(ConnectSequence, NoStreamFailsAsALinkFailure)
{
    CMC_Quor quor;
    StreamSettings settings;
    // A comm type the controller cannot open leaves it with no stream, and connect then reports a
    // link failure on axis 0, the same as for a controller never opened.
    settings.commType = 9;
    quor.Open(settings);
    EXPECT_EQ(quor.McConnect(), kMrLinkAxis0);

    CMC_Quor never;  // never opened at all
    EXPECT_EQ(never.McConnect(), kMrLinkAxis0);
}

TEST(ConnectSequence, OverTcpAndAPseudoTerminal)
{
    struct Case {
        FakeLink::Extra extra;
        CommType type;
    };
    // Over TCP and over a pseudo-terminal, the plain device draws twelve requests from :e1 to :f2,
    // and each one is counted as succeeded in the statistics.
    for (const Case& c : {Case{FakeLink::Extra::Tcp, kCommTcp}, Case{FakeLink::Extra::Pty, kCommSerial}}) {
        FakeLink link({}, c.extra);
        auto quor = link.Open<CMC_Quor>(1, c.type);
        ASSERT_EQ(quor->Connect(), kMrOk) << c.type;
        const Requests r = link.Requests();
        EXPECT_EQ(r.size(), 12u);
        EXPECT_EQ(r.front(), ":e1\r");
        EXPECT_EQ(r.back(), ":f2\r");
        EXPECT_EQ(quor->GetStatistics().succeeded, 12);
    }
}

}  // namespace
