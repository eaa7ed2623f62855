// What a connect attempt goes to: the stored type, time-out and serial port, or the tracker
// the user chose, never the stored address or resend count.

#include "ScreenFixture.h"

namespace {

class ConnectStepTest : public TrackerFixture {
protected:
    pages::TempProgramFolder folder;
};

struct TargetCase {
    const char* name;
    CommType type;
    const char* chosenIp;
    const char* serialName; // expected in the stream settings
    const char* ip;
    uint16_t port;
    int32_t resends;
};

class ConnectTargetTest : public ConnectStepTest, public testing::WithParamInterface<TargetCase> {};

INSTANTIATE_TEST_SUITE_P(Types, ConnectTargetTest,
                         testing::Values(TargetCase{"Serial", kCommSerial, "10.0.0.7", "ttyUSB3", "", 0, 0},
                                         TargetCase{"Network", kCommNetwork, "10.0.0.7", "", "10.0.0.7", 11880, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ConnectTargetTest, TakesTheStoredChoiceAndTheChosenTracker)
{
    const TargetCase& c = GetParam();
    ConnectorUtil& stored = ConnectorUtil::Instance();
    stored.SetCommType(c.type);
    stored.SetTimeoutMs(730);
    stored.SetSerialName("ttyUSB3");
    // Neither is ever used by a connect.
    stored.SetIp("10.0.0.99");
    stored.SetResends(5);

    const ConnectTarget target = StoredConnectTarget(c.chosenIp);
    const StreamSettings settings = MakeStreamSettings(target);

    EXPECT_EQ(settings.commType, c.type);
    EXPECT_EQ(settings.timeoutMs, 730);
    EXPECT_EQ(settings.serialName, c.serialName);
    EXPECT_EQ(settings.ip, c.ip);
    EXPECT_EQ(settings.port, c.port);
    EXPECT_FALSE(settings.hasBaud);
    EXPECT_EQ(settings.secondAddress, "");
    EXPECT_EQ(ResendCount(target.commType), c.resends);
}

} // namespace
