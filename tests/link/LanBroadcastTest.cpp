/*
 * Unit tests for the LanBroadcast helpers that need no network. They cover the reply format
 * accepted by ParseSearchReply, SearchTrackers with no local address, the default broadcast
 * target, and the rule that the local address list excludes loopback.
 */
#include "link/LanBroadcast.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(LanBroadcastTest, RepliesReadAsHexValues)
{
    struct Case {
        std::string reply;
        bool valid;
        int32_t value;
    };
    // A valid reply is exactly eight bytes: '=', then six hex digits, then '\r'. For example,
    // 0x0A1B2C = 10*65536 + 27*256 + 44 = 662316. A zero byte cuts the digits short, so "=12"
    // reads as 0x12 = 18.
    const Case cases[] = {
        {"=0A1B2C\r", true, 662316},
        {"=00ab12\r", true, 43794},
        {"=FFFFFF\r", true, 16777215},
        {std::string("=12\0xyz\r", 8), true, 18},   // a zero byte ends the digits
        {std::string("=\0" "12345\r", 8), false, 0}, // no digits at all
        {"=12345\r", false, 0},                     // 7 bytes
        {"=1234567\r", false, 0},                   // 9 bytes
        {"=12 345\r", false, 0},
        {"=-12345\r", false, 0},
        {"=12345G\r", false, 0},
        {"!123456\r", false, 0},
        {"=123456\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        int32_t value = -1;
        EXPECT_EQ(ParseSearchReply(Bytes(c.reply), value), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(LanBroadcastTest, NoLocalAddressFindsNothingAtOnce)
{
    bool named = false;
    // With an empty list of local addresses, the search returns nothing and never calls the namer.
    const auto found = SearchTrackers(11880, SearchNetwork{{}, "127.0.0.1"}, [&](const std::string&, int32_t) {
        named = true;
        return std::string();
    });
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(named);
}

TEST(LanBroadcastTest, TheDefaultTargetIsTheLimitedBroadcast)
{
    const auto targets = DefaultBroadcastTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].first, "255.255.255.255");
    EXPECT_EQ(targets[0].second, "");
    EXPECT_EQ(SearchNetwork::System().target, "255.255.255.255");
    // No loopback address may appear among the local addresses.
    for (const std::string& ip : LocalAddressList())
        EXPECT_NE(ip.rfind("127.", 0), 0u) << ip;
}

} // namespace
