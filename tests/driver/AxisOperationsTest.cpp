/*
 * Drives CMC_Quor against a simulated controller reached through FakeLink. Each test checks the
 * exact request strings sent and the driver's cached rate, mode, direction and status. Each test
 * clears the recorded requests before the call it examines. The areas covered are rate setting at
 * low and high speed, period arithmetic from the device's own constants, direction changes that
 * stop and poll, gotos and their fast-mode boundary, position encoding, settings, stopping all
 * axes, older firmware, use before the version is known, and version inquiry.
 */
#include "driver/CMC_Quor.h"

#include "DriverFixture.h"

#include "astro/CLocation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Requests = std::vector<std::string>;

// Sidereal rate in radians per second; test rates are multiples of it.
constexpr double kSidereal = 7.292115845221407e-05;
constexpr double kTwoPi = 2.0 * M_PI;

// Encodes the low 24 bits as six hex digits, least significant byte first: 1000 = 0x0003E8 becomes
// "E80300".
std::string Hex3(int32_t value)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 3; ++i) {
        const int byte = (value >> (8 * i)) & 0xFF;
        s += kHex[byte >> 4];
        s += kHex[byte & 0xF];
    }
    return s;
}

// The step period the tracker needs for a rate, worked out from its own constants.
int32_t ExpectedPeriod(const fake::FakeDeviceConfig& d, double rate)
{
    // Timer ticks per second divided by counts per radian; dividing by the rate gives ticks
    // between counts. The sign is dropped because direction is sent separately.
    const double ticksPerCount = d.timerFrequency * kTwoPi / d.axes[0].countsPerRev;
    return static_cast<int32_t>(std::lround(ticksPerCount / std::fabs(rate)));
}

class AxisOperations : public ::testing::Test {
protected:
    // Connects during construction, and each test asserts quor_ before using it. OldFirmware
    // passes a different device here.
    explicit AxisOperations(const fake::FakeDeviceConfig& device = {}) : link_(device)
    {
        quor_ = link_.Connect<CMC_Quor>();
    }

    fake::FakeDeviceConfig Config()
    {
        // Reads through WithDevice, so the simulated device is queried under the tracker's
        // control.
        return link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Config(); });
    }

    fake::AxisState Axis()
    {
        return link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Axis(0).State(); });
    }

    FakeLink link_;
    std::unique_ptr<CMC_Quor> quor_;
    // Default-constructed, so it never asks for cancellation.
    ZK::CancelCallback never_;
};

TEST_F(AxisOperations, SlowRateStartsOnceThenOnlyChangesThePeriod)
{
    ASSERT_TRUE(quor_);
    const double rate = 48 * kSidereal;
    ASSERT_EQ(quor_->SetAxisRate(0, rate, never_), kMrOk);
    const std::string period = Hex3(ExpectedPeriod(Config(), rate));
    // Status read, low-speed mode, period, then start.
    EXPECT_EQ(link_.Requests(), (Requests{":f1\r", ":G110\r", ":I1" + period + "\r", ":J1\r"}));
    EXPECT_TRUE(Axis().running);
    EXPECT_EQ(quor_->currentRate[0].Load(), Nullable<double>(rate));
    EXPECT_TRUE(quor_->lastPositive[0].load());

    // Same direction, low speed: the cache saves the status read, the mode and the start.
    link_.Tracker().ClearRequests();
    // Doubling the rate halves the period, and only the period is resent.
    ASSERT_EQ(quor_->SetAxisRate(0, 2 * rate, never_), kMrOk);
    EXPECT_EQ(link_.Requests(), (Requests{":I1" + Hex3(ExpectedPeriod(Config(), 2 * rate)) + "\r"}));
}

TEST_F(AxisOperations, RetryAfterAFailedStartStartsTheAxis)
{
    ASSERT_TRUE(quor_);
    // Refuses the start once; the failure must clear the cached mode so the retry sends the whole
    // sequence.
    link_.Tracker().AddFault(fake::Fault::Refuse("J1", 1));
    const double rate = 48 * kSidereal;
    EXPECT_EQ(quor_->SetAxisRate(0, rate, never_), kMrFailed);
    EXPECT_FALSE(quor_->cachedMode[0].HasValue());
    link_.Tracker().ClearRequests();
    ASSERT_EQ(quor_->SetAxisRate(0, rate, never_), kMrOk);
    const std::string period = ":I1" + Hex3(ExpectedPeriod(Config(), rate)) + "\r";
    EXPECT_EQ(link_.Requests(), (Requests{":f1\r", ":G110\r", period, ":J1\r"}));
    EXPECT_TRUE(Axis().running);
}

TEST_F(AxisOperations, HighSpeedMultipliesThePeriodAndAlwaysStarts)
{
    ASSERT_TRUE(quor_);
    // A negative rate above the threshold selects the high-speed mode. It multiplies the period by
    // highSpeedRatio and clears the positive direction flags.
    const double rate = -200 * kSidereal;
    ASSERT_EQ(quor_->SetAxisRate(0, rate, never_), kMrOk);
    const int32_t period = ExpectedPeriod(Config(), rate) * Config().axes[0].highSpeedRatio;
    EXPECT_EQ(link_.Requests(), (Requests{":f1\r", ":G131\r", ":I1" + Hex3(period) + "\r", ":J1\r"}));
    EXPECT_FALSE(quor_->lastPositive[0].load());
    EXPECT_EQ(quor_->axisStatus[0].load() & kAxisPositive, 0);

    // Even with the mode cached, a high-speed rate is started again.
    link_.Tracker().ClearRequests();
    ASSERT_EQ(quor_->SetAxisRate(0, rate, never_), kMrOk);
    const Requests r = link_.Requests();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), ":J1\r");
}

TEST_F(AxisOperations, ExactlyTheHighSpeedThresholdIsLowSpeed)
{
    ASSERT_TRUE(quor_);
    // 128 times sidereal is exactly the threshold. The comparison is strict, so the low-speed mode
    // and the unmultiplied period are used.
    const double rate = 128 * kSidereal;
    ASSERT_EQ(quor_->SetAxisRate(0, rate, never_), kMrOk);
    const Requests r = link_.Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1], ":G110\r");
    EXPECT_EQ(r[2], ":I1" + Hex3(ExpectedPeriod(Config(), rate)) + "\r");
}

TEST_F(AxisOperations, StopRatesAndClamping)
{
    ASSERT_TRUE(quor_);
    // A rate this small is treated as a stop: only the stop request goes out, and the stored rate
    // is 0.
    ASSERT_EQ(quor_->SetAxisRate(0, 0.001 * kSidereal, never_), kMrOk);
    EXPECT_EQ(link_.Requests(), (Requests{":K1\r"}));
    EXPECT_EQ(quor_->currentRate[0].Load(), Nullable<double>(0.0));

    link_.Tracker().ClearRequests();
    // 5 degrees per second is clamped to 3.4, sent at high speed, and stored as the current rate.
    ASSERT_EQ(quor_->SetAxisRate(0, 5.0 * M_PI / 180.0, never_), kMrOk);
    const double limit = 3.4 * M_PI / 180.0;
    EXPECT_EQ(link_.Requests()[2], ":I1" + Hex3(ExpectedPeriod(Config(), limit) *
                                                Config().axes[0].highSpeedRatio) + "\r");
    EXPECT_DOUBLE_EQ(quor_->currentRate[0].Load().Value(), limit);
}

TEST_F(AxisOperations, DirectionChangeStopsAndWaitsBeforeTheNewMode)
{
    ASSERT_TRUE(quor_);
    // A 250 ms stop delay makes the wait after the stop span several status polls. AdvancingWait
    // moves the simulated clock on each wait.
    link_.Tracker().WithDevice([](fake::FakeDevice& d) { d.SetStopDelayMs(250); });
    ASSERT_EQ(quor_->SetAxisRate(0, 48 * kSidereal, never_), kMrOk);
    link_.Tracker().ClearRequests();

    const ZK::CancelCallback advancing = AdvancingWait(link_.Tracker());
    ASSERT_EQ(quor_->SetAxisRate(0, -48 * kSidereal, advancing), kMrOk);
    const Requests r = link_.Requests();
    // Status, stop, status polls 100 ms apart until the axis stands, then the new mode.
    const Requests head = {":f1\r", ":K1\r", ":f1\r", ":f1\r", ":f1\r", ":f1\r", ":G111\r"};
    ASSERT_GE(r.size(), head.size());
    EXPECT_EQ(Requests(r.begin(), r.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(r.back(), ":J1\r");
    EXPECT_TRUE(Axis().negative);
}

TEST_F(AxisOperations, MovingAxisKeepsItsModeForASlowerRateTheSameWay)
{
    ASSERT_TRUE(quor_);
    ASSERT_EQ(quor_->SetAxisRate(0, 48 * kSidereal, never_), kMrOk);
    // With the cache cleared, the status read shows the axis running the same way. A slower rate
    // then needs only the period and the start, not a new mode.
    quor_->cachedMode[0].Clear();  // as after a failed mode command: the axis still runs
    link_.Tracker().ClearRequests();
    ASSERT_EQ(quor_->SetAxisRate(0, 10 * kSidereal, never_), kMrOk);
    const Requests r = link_.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], ":f1\r");
    EXPECT_EQ(r[1].substr(0, 3), ":I1");
    EXPECT_EQ(r[2], ":J1\r");
}

TEST_F(AxisOperations, CancelledRateCommandsSendNothingFurther)
{
    ASSERT_TRUE(quor_);
    ZK::CancelCallback cancelled;
    // Cancelled before anything is sent, so all three calls return kMrCancelled and the link stays
    // silent.
    cancelled.isCancelled = [] { return true; };
    EXPECT_EQ(quor_->SetAxisRate(0, 48 * kSidereal, cancelled), kMrCancelled);
    EXPECT_EQ(quor_->SetAxisRate(0, 0.0, cancelled), kMrCancelled);
    EXPECT_EQ(quor_->StopAllAndWait(cancelled), kMrCancelled);
    EXPECT_TRUE(link_.Requests().empty());
}

TEST_F(AxisOperations, SouthernHemisphereDirection)
{
    ASSERT_TRUE(quor_);
    CLocation* site = GetLocation();
    const double saved = site->latitude.load();
    site->latitude = -0.5;
    const MountResult r = quor_->SetAxisRate(0, 48 * kSidereal, never_);
    // The latitude is restored before any assertion, so a failing check cannot leave the shared
    // site changed.
    site->latitude = saved;
    ASSERT_EQ(r, kMrOk);
    // The southern latitude changes the mode digit to 2.
    EXPECT_EQ(link_.Requests()[1], ":G112\r");
}

TEST_F(AxisOperations, GotoRequestsAndTheFastBoundary)
{
    ASSERT_TRUE(quor_);
    const double cpr = quor_->countsPerRadian[0];
    const int32_t fastSteps = quor_->fastGotoSteps[0];
    struct Case {
        int32_t steps;
        const char* mode;
    };
    // fastSteps itself still uses the fast mode G120, and one more step falls back to G100.
    for (const Case& c : {Case{fastSteps, ":G120\r"}, Case{fastSteps + 1, ":G100\r"}}) {
        link_.Tracker().ClearRequests();
        ASSERT_EQ(quor_->ReadPosition(0), kMrOk);
        // Adding half a count puts the target past steps and short of steps+1, so the step count
        // sent is exactly c.steps.
        const double target = quor_->axisAngle[0].load() + (c.steps + 0.5) / cpr;
        ASSERT_EQ(quor_->GotoAxis(0, target), kMrOk);
        EXPECT_EQ(link_.Requests(),
                  (Requests{":j1\r", ":j1\r", c.mode, ":H1" + Hex3(c.steps) + "\r",
                            ":M1" + Hex3(3500) + "\r", ":J1\r"}));
        EXPECT_EQ(quor_->axisStatus[0].load(), kAxisGoto | kAxisPositive);
        // A goto leaves no current rate.
        EXPECT_FALSE(quor_->currentRate[0].Load().HasValue());
        // Let the goto finish before the next one.
        link_.Tracker().AdvanceTime(600000);
    }
}

TEST_F(AxisOperations, GotoOfLessThanOneStepSendsOnlyTheRead)
{
    ASSERT_TRUE(quor_);
    ASSERT_EQ(quor_->ReadPosition(0), kMrOk);
    const AxisStatus before = quor_->axisStatus[0].load();
    link_.Tracker().ClearRequests();
    // Half a count rounds to zero steps, so nothing beyond the position read is sent and the
    // status is untouched.
    const double target = quor_->axisAngle[0].load() + 0.5 * quor_->radiansPerCount[0];
    ASSERT_EQ(quor_->GotoAxis(0, target), kMrOk);
    EXPECT_EQ(link_.Requests(), (Requests{":j1\r"}));
    EXPECT_EQ(quor_->axisStatus[0].load(), before);
    EXPECT_EQ(quor_->GotoAxis(0, std::nan("")), kMrFailed);  // no step count for a NaN target
}

TEST_F(AxisOperations, GotoFollowedByRateReadsTheStatusFirst)
{
    ASSERT_TRUE(quor_);
    ASSERT_EQ(quor_->GotoAxis(0, quor_->axisAngle[0].load() + 0.01), kMrOk);
    link_.Tracker().AdvanceTime(600000);
    link_.Tracker().ClearRequests();
    // Even after a goto the rate command starts from a status read and sets the low-speed mode.
    ASSERT_EQ(quor_->SetAxisRate(0, 48 * kSidereal, never_), kMrOk);
    EXPECT_EQ(link_.Requests().front(), ":f1\r");
    EXPECT_EQ(link_.Requests()[1], ":G110\r");
}

TEST_F(AxisOperations, PositionAndStatus)
{
    ASSERT_TRUE(quor_);
    const double angle = 1000.0 * quor_->radiansPerCount[0];
    ASSERT_EQ(quor_->SetPosition(0, angle), kMrOk);
    EXPECT_EQ(link_.Requests(), (Requests{":E1E80380\r"}));  // 0x800000 + 1000
    ASSERT_EQ(quor_->ReadPosition(0), kMrOk);
    EXPECT_NEAR(quor_->axisAngle[0].load(), angle, 1e-12);

    ASSERT_EQ(quor_->SetPosition(0, -1.5 * quor_->radiansPerCount[0]), kMrOk);
    // -1.5 counts becomes -1, and 0x800000 - 1 = 0x7FFFFF is sent low byte first.
    EXPECT_EQ(link_.Requests().back(), ":E1FFFF7F\r");  // truncated toward zero

    ASSERT_EQ(quor_->ReadStatus(0), kMrOk);
    // The low three status bits hold the motion state.
    EXPECT_EQ(quor_->axisStatus[0].load() & 0x07, kAxisStopped);
    link_.Tracker().AddFault(fake::Fault::Refuse("f1"));
    const AxisStatus kept = quor_->axisStatus[0].load();
    // A refused read fails and leaves the previous status in place.
    EXPECT_EQ(quor_->ReadStatus(0), kMrFailed);
    EXPECT_EQ(quor_->axisStatus[0].load(), kept);
}

TEST_F(AxisOperations, StopAllStopsBothAxesAndWaits)
{
    ASSERT_TRUE(quor_);
    link_.Tracker().WithDevice([](fake::FakeDevice& d) { d.SetStopDelayMs(300); });
    ASSERT_EQ(quor_->SetAxisRate(0, 48 * kSidereal, never_), kMrOk);
    link_.Tracker().ClearRequests();
    // Stops both axes first, then polls both every 200 ms until the 300 ms delay has passed.
    ASSERT_EQ(quor_->StopAllAndWait(AdvancingWait(link_.Tracker())), kMrOk);
    const Requests r = link_.Requests();
    ASSERT_GE(r.size(), 6u);
    EXPECT_EQ(Requests(r.begin(), r.begin() + 2), (Requests{":K1\r", ":K2\r"}));
    EXPECT_EQ(Requests(r.end() - 2, r.end()), (Requests{":f1\r", ":f2\r"}));
    EXPECT_EQ(r.size(), 2u + 2u * 3u);  // polls at 0, 200 and 400 ms
    EXPECT_FALSE(Axis().running);
    // Stopping also drops the cached mode, so the next rate starts from a status read.
    EXPECT_FALSE(quor_->cachedMode[0].HasValue());
}

TEST_F(AxisOperations, SettingsAndAuxOutput)
{
    ASSERT_TRUE(quor_);
    quor_->level.Store(0.5);
    ASSERT_EQ(quor_->ApplyLevel(), kMrOk);
    quor_->guideRate[0].Store(-0.2 * kSidereal);
    ASSERT_EQ(quor_->ApplyGuideRate(0), kMrOk);
    quor_->axisOption[0].Store(false);
    ASSERT_EQ(quor_->ApplyAxisOption(0), kMrOk);
    ASSERT_EQ(quor_->SetAuxOutput(true), kMrOk);
    // One request per call in order, except the level, which goes to both axes.
    EXPECT_EQ(link_.Requests(), (Requests{":V180\r", ":V280\r", ":P14\r", ":W1050000\r", ":O11\r",
                                          ":O21\r"}));
    EXPECT_TRUE(quor_->axisOption[0].isApplied);

    // Only the second axis refuses, yet the whole level counts as not applied.
    link_.Tracker().AddFault(fake::Fault::Refuse("V2"));
    quor_->level.Store(1.0);
    EXPECT_EQ(quor_->ApplyLevel(), kMrFailed);
    EXPECT_FALSE(quor_->level.isApplied);
}

class OldFirmware : public AxisOperations {
protected:
    static fake::FakeDeviceConfig Device()
    {
        fake::FakeDeviceConfig d;
        // Firmware 1.6, model 1.
        d.firmwareMajor = 1;
        d.firmwareMinor = 6;
        d.model = 1;
        return d;
    }
    OldFirmware() : AxisOperations(Device()) {}
};

TEST_F(OldFirmware, PeriodIsThreeShorter)
{
    ASSERT_TRUE(quor_);
    const double rate = 48 * kSidereal;
    ASSERT_EQ(quor_->SetAxisRate(0, rate, never_), kMrOk);
    // On this firmware the period sent is three below the computed one.
    EXPECT_EQ(link_.Requests()[2], ":I1" + Hex3(ExpectedPeriod(Config(), rate) - 3) + "\r");
}

TEST(AxisOperationsMisuse, RateBeforeTheVersionIsKnownRaises)
{
    FakeLink link;
    // Opened without connecting, so no version is known. Rate setting and GetVersion throw even
    // though the conversion factors are filled in.
    auto quor = link.Open<CMC_Quor>();
    quor->countsPerRadian[0] = 1000.0;
    quor->periodFactor[0] = 10.0;
    EXPECT_THROW(quor->SetAxisRate(0, 48 * kSidereal, {}), Exception);
    EXPECT_THROW(quor->GetVersion(0), Exception);
}

TEST(AxisOperationsVersion, StoredPartsAndFailedInquiry)
{
    fake::FakeDeviceConfig d;
    d.firmwareMajor = 1;
    d.firmwareMinor = 10;
    d.model = 0x82;
    // Uses the short lost-reply timeout so the silent fault below ends quickly.
    FakeLink link(d, FakeLink::Extra::None, test_times::kLostReplyTimeoutMs);
    auto quor = link.Open<CMC_Quor>();
    ASSERT_EQ(quor->InquireVersion(0), kMrOk);
    const CMC_Calverin::Version v = quor->GetVersion(0);
    EXPECT_EQ(v.major, 1);
    EXPECT_EQ(v.minor, 10);
    EXPECT_EQ(v.model, 0x82);

    link.Tracker().AddFault(fake::Fault::Refuse("e1"));
    EXPECT_EQ(quor->InquireVersion(0), kMrFailed);
    // The three parts are packed as major, minor, model: 1, 10 and 0x82 give 0x010A82.
    EXPECT_EQ(quor->version[0].Value(), 0x010A82);  // the earlier reading stays
    link.Tracker().ClearFaults();
    link.Tracker().AddFault(fake::Fault::Silent());
    // A reply that never comes on the second axis is reported with that axis's link code.
    EXPECT_EQ(quor->InquireVersion(1), kMrLinkAxis1);
}

}  // namespace
