/*
 * Tests the driver's byte-level memory access against a fake tracker, checking both the values
 * returned and the exact request strings sent. Each byte costs a select request followed by a
 * one-byte read or write, so the fixture's log shows how many requests an access made. Faults
 * added through the tracker refuse or drop one matching request, with skip letting that many
 * matching requests through first, so the tests can check where an access stops and which code it
 * returns.
 */
#include "QuorFixture.h"
#include "ScriptedStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Requests = std::vector<std::string>;

class QuorMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Connected());
        // Clearing the log after the connection handshake leaves only each test's own requests in
        // Requests() and Ops().
        fake.ClearLog();
    }
    // Some of these tests lose replies on purpose and wait each loss out.
    QuorOnFake fake{{}, test_times::kLostReplyTimeoutMs};
};

TEST_F(QuorMemoryTest, MultiByteReadIsLittleEndianOneByteAtATime)
{
    fake.Device([](fake::FakeDevice& d) {
        d.Memory().Poke(4, 0x2C);
        d.Memory().Poke(5, 0x01);
    });
    const MemoryReadResult r = fake.Quor().ReadMemory(4, 2);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.value, 300);
    // The select carries the address as two hex bytes, low byte first: address 4 is 0x0004 and is
    // sent as 0400. The value is 0x2C + 0x01 × 256 = 300.
    EXPECT_EQ(fake.Requests(), (Requests{":C10400\r", ":n1\r", ":C10500\r", ":n1\r"}));
}

TEST_F(QuorMemoryTest, ReadsCombineUpToFourBytesAndWrapAtTheTopAddress)
{
    fake.Device([](fake::FakeDevice& d) {
        d.Memory().PokeLE(388, 0xF1E2D3C4u, 4);
        d.Memory().Poke(65535, 0x34);
        d.Memory().Poke(0, 0x12);
    });
    // 0xF1E2D3C4 does not fit in an int32, so the four-byte read comes back negative. Its top
    // byte, 0xF1, sits at 391.
    EXPECT_EQ(fake.Quor().ReadMemory(388, 4).value, static_cast<int32_t>(0xF1E2D3C4u));
    EXPECT_EQ(fake.Quor().ReadMemoryByte(391).value, 0xF1);
    fake.ClearLog();
    // A two-byte read at 65535 wraps to address 0, so 0x34 at 65535 and 0x12 at 0 combine to
    // 0x1234.
    EXPECT_EQ(fake.Quor().ReadMemory(65535, 2).value, 0x1234);
    EXPECT_EQ(fake.Requests(), (Requests{":C1FFFF\r", ":n1\r", ":C10000\r", ":n1\r"}));
    fake.ClearLog();
    // A zero-length read sends nothing and succeeds with value 0.
    const MemoryReadResult none = fake.Quor().ReadMemory(4, 0);
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.value, 0);
    EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(QuorMemoryTest, WriteOf32BitsGoesLowByteFirst)
{
    // -2 is 0xFFFFFFFE, so FE goes to 392 and FF to each of the three bytes above it. 392 is
    // 0x0188, which is selected as 8801.
    EXPECT_EQ(fake.Quor().WriteMemory32(392, -2), 0);
    EXPECT_EQ(fake.Ops(), (std::vector<MemoryOp>{{'w', 392, 0xFE}, {'w', 393, 0xFF}, {'w', 394, 0xFF}, {'w', 395, 0xFF}}));
    EXPECT_EQ(fake.Requests().front(), ":C18801\r");
    EXPECT_EQ(fake.Requests()[1], ":N1FE\r");
    EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.Memory().PeekLE(392, 4); }), 0xFFFFFFFEu);
}

TEST_F(QuorMemoryTest, FailedSelectStopsAWriteWithBytesBeforeItWritten)
{
    fake.Device([](fake::FakeDevice& d) { d.Memory().PokeLE(388, 0xEEEEEEEEu, 4); });
    fake::Fault third = fake::Fault::Refuse("C1", 1);
    // With skip = 2, the selects of 388 and 389 go through and the third select, for 390 (0x0186),
    // is refused. Only the low bytes 01 and 02 land, and the high half keeps EEEE.
    third.skip = 2;
    fake.Tracker().AddFault(third);
    EXPECT_EQ(fake.Quor().WriteMemory32(388, 0x04030201), 4);
    EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.Memory().PeekLE(388, 4); }), 0xEEEE0201u);
    // Nothing follows the refused select.
    EXPECT_EQ(fake.Requests().back(), ":C18601\r");
}

TEST_F(QuorMemoryTest, FailuresEndTheAccessWithTheirCode)
{
    struct Case {
        const char* name;
        fake::Fault fault;
        int32_t code;
        size_t requests; // sent before the access gave up
    };
    // Each case reads 4 bytes at 16. A failed select stops after one request, and a refused read
    // stops after the select and the read. A lost reply for the second byte stops after select,
    // read, select, read. A refusal gives code 4 and a lost reply gives 100.
    const Case cases[] = {
        {"refused select", fake::Fault::Refuse("C1", 1), 4, 1},
        {"silent select", fake::Fault::Drop("C1", 1), 100, 1},
        {"refused read", fake::Fault::Refuse("n1", 1), 4, 2},
        {"silent read of the second byte", [] {
             fake::Fault f = fake::Fault::Drop("n1", 1);
             f.skip = 1;
             return f;
         }(), 100, 4},
    };
    for (const auto& c : cases) {
        fake.ClearLog();
        fake.Tracker().ClearFaults();
        fake.Tracker().AddFault(c.fault);
        EXPECT_EQ(fake.Quor().ReadMemory(16, 4).code, c.code) << c.name;
        EXPECT_EQ(fake.Requests().size(), c.requests) << c.name;
    }
}

TEST(QuorMemoryReplyTest, ByteReplyMustBeStartDigitsAndReturn)
{
    struct Case {
        std::string reply;
        int32_t code;
        int32_t value;
    };
    // The only accepted reply is "=" followed by exactly two uppercase hex digits and a carriage
    // return. Any other shape gives code 4 and value 0.
    const Case cases[] = {
        {"=7F\r", 0, 0x7F}, {"=7F0\r", 4, 0}, {"=7\r", 4, 0}, {"=\r", 4, 0},
        {"=7f\r", 4, 0},    {"=G0\r", 4, 0},  {"!\r", 4, 0},
    };
    for (const auto& c : cases) {
        auto stream = std::make_unique<ScriptedStream>();
        // Selects get a bare "=\r", so only the read reply varies between cases. written[1] is the
        // command letter after the leading colon.
        stream->responder = [&c](const std::string& written) { return written[1] == 'n' ? c.reply : "=\r"; };
        CMC_Quor quor;
        quor.Open(std::move(stream));
        const MemoryReadResult r = quor.ReadMemoryByte(12);
        EXPECT_EQ(r.code, c.code) << c.reply;
        EXPECT_EQ(r.value, c.value) << c.reply;
    }
}

} // namespace
