/*
 * Tests CStreamComm_QevUDP against a RawUdpPeer standing for the tracker on loopback. The fixture
 * connects the stream to the tracker's port, and Reply sends datagrams back to the stream's local
 * port. ReadSome wraps one Read and checks that done never exceeds count and is 0 on failure. The
 * tests pin down the framing: Read serves one buffered datagram at a time, skips other senders,
 * rejects datagrams longer than kBufferSize, and loses everything buffered or queued on
 * Disconnect, ResetForTransaction or PurgeRx. ReadPacket, Broadcast, the log lines and a zero
 * timeout are covered as well.
 */
#include "LinkTestUtil.h"

#include "link/CStreamComm_QevUDP.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A short read timeout keeps the silent-read tests quick.
constexpr int32_t kTimeoutMs = 60;

// No commType is set, because the tests build the stream class directly.
StreamSettings SettingsFor(uint16_t port, int32_t timeoutMs = kTimeoutMs)
{
    StreamSettings s;
    s.ip = "127.0.0.1";
    s.port = port;
    s.timeoutMs = timeoutMs;
    return s;
}

class UdpStreamTest : public ::testing::Test {
protected:
    // log is declared first so it captures the Connect line, and tracker before stream so its Port
    // is ready for the stream's settings.
    UdpStreamTest() : stream(SettingsFor(tracker.Port())) { EXPECT_TRUE(stream.Connect()); }

    // Sends `bytes` from the tracker to the stream.
    void Reply(const std::string& bytes) { tracker.SendTo(stream.LocalPort(), bytes); }

    // One Read of `count`; `ok` receives the result, the bytes delivered are returned.
    std::string ReadSome(uint32_t count, bool& ok)
    {
        std::string buf(count, '\0');
        // A value Read must overwrite; the checks below catch a count it leaves behind.
        uint32_t done = 12345;
        ok = stream.Read(reinterpret_cast<uint8_t*>(buf.data()), count, &done);
        EXPECT_LE(done, count);
        if (!ok) {
            EXPECT_EQ(done, 0u);
        }
        return buf.substr(0, done);
    }

    StreamLogCapture log;
    RawUdpPeer tracker;
    CStreamComm_QevUDP stream;
};

TEST_F(UdpStreamTest, ReplyIsReadByteByByteFromOneDatagram)
{
    Reply("=123456\r");
    Reply("XY");
    bool ok = false;
    std::string got;
    // Eight one-byte Reads drain the first datagram from the stream's buffer. XY waits behind it
    // untouched.
    for (int i = 0; i < 8; ++i) {
        got += ReadSome(1, ok);
        ASSERT_TRUE(ok);
    }
    EXPECT_EQ(got, "=123456\r");
    // The next call takes the next datagram, and only that one.
    EXPECT_EQ(ReadSome(16, ok), "XY");
    EXPECT_TRUE(ok);
    // Nothing is left, so the read fails after kTimeoutMs.
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(UdpStreamTest, ReadDeliversAtMostOneDatagram)
{
    Reply("abcde");
    Reply("fgh");
    bool ok = false;
    // 64 bytes are asked for and five delivered, because a Read never joins the next datagram.
    EXPECT_EQ(ReadSome(64, ok), "abcde");
    EXPECT_TRUE(ok);
    // Two bytes of fgh come now, and the remaining h comes on the next call even though 64 are
    // asked for.
    EXPECT_EQ(ReadSome(2, ok), "fg");
    EXPECT_EQ(ReadSome(64, ok), "h");
}

TEST_F(UdpStreamTest, ReadOfZeroWaitsAndKeepsTheDatagram)
{
    Reply("abc");
    bool ok = false;
    // A zero-count Read succeeds and leaves the datagram whole for the next Read.
    EXPECT_EQ(ReadSome(0, ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadSome(3, ok), "abc");
}

TEST_F(UdpStreamTest, SilenceAndEmptyDatagramFailWithoutLogLine)
{
    bool ok = true;
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_FALSE(ok);
    // An empty datagram counts as no data. Neither failure adds a line to the fixture's Connect
    // line.
    Reply("");
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Connect: Done"});
}

TEST_F(UdpStreamTest, OversizeDatagramFailsInsteadOfBeingCut)
{
    // One byte over the buffer is reported as Message too long rather than delivered cut short.
    // The datagram right behind it has exactly kBufferSize bytes and is still read whole.
    Reply(std::string(CStreamComm_QevUDP::kBufferSize + 1, 'x'));
    Reply(std::string(CStreamComm_QevUDP::kBufferSize, 'y'));
    // Removes the Connect line, so only the read's line is compared.
    log.Clear();
    bool ok = true;
    EXPECT_EQ(ReadSome(200, ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Read: Exception: Message too long"});
    // A datagram of exactly the buffer size still fits.
    EXPECT_EQ(ReadSome(200, ok), std::string(CStreamComm_QevUDP::kBufferSize, 'y'));
    EXPECT_TRUE(ok);
}

TEST_F(UdpStreamTest, DatagramsFromOtherSendersAreDropped)
{
    struct Case {
        const char* ip;
        bool samePort;
    };
    // Another port on the tracker's address, and the tracker's port on another address.
    for (Case c : {Case{"127.0.0.1", false}, Case{"127.0.0.2", true}}) {
        SCOPED_TRACE(c.ip);
        RawUdpPeer foreign(c.ip, c.samePort ? tracker.Port() : 0);
        foreign.SendTo(stream.LocalPort(), "=FFFFFF\r");
        bool ok = true;
        // The foreign datagram is dropped, so this read times out.
        EXPECT_EQ(ReadSome(64, ok), "");
        EXPECT_FALSE(ok);
        // A foreign datagram queued ahead of the tracker's reply is skipped, and the reply is
        // still delivered.
        foreign.SendTo(stream.LocalPort(), "=FFFFFF\r");
        Reply("=000001\r");
        EXPECT_EQ(ReadSome(64, ok), "=000001\r");
        EXPECT_TRUE(ok);
    }
}

TEST_F(UdpStreamTest, WriteSendsOneDatagramToThePeer)
{
    const std::string request = ":e1\r";
    uint32_t done = 0;
    EXPECT_TRUE(stream.Write(reinterpret_cast<const uint8_t*>(request.data()), 4, &done));
    EXPECT_EQ(done, 4u);
    std::string got;
    uint16_t from = 0;
    ASSERT_TRUE(tracker.Receive(got, from));
    EXPECT_EQ(got, request);
    // The datagram comes from the stream's bound local port.
    EXPECT_EQ(from, stream.LocalPort());
    // A null done pointer is accepted.
    EXPECT_TRUE(stream.Write(reinterpret_cast<const uint8_t*>(request.data()), 4, nullptr));
}

TEST_F(UdpStreamTest, ClosedStreamFailsEveryOperationWithItsLine)
{
    stream.Disconnect();
    // The second Disconnect must be harmless.
    stream.Disconnect();
    EXPECT_TRUE(stream.IsDisconnected());
    // A closed stream reports local port 0.
    EXPECT_EQ(stream.LocalPort(), 0);
    log.Clear();
    uint8_t byte = ':';
    uint32_t done = 7;
    EXPECT_FALSE(stream.Write(&byte, 1, &done));
    EXPECT_EQ(done, 0u);
    done = 7;
    EXPECT_FALSE(stream.Read(&byte, 1, &done));
    EXPECT_EQ(done, 0u);
    stream.PurgeRx();
    std::string peer = "x";
    uint16_t port = 9;
    // On a closed stream ReadPacket returns empty, clears both outputs and logs as a Read.
    // Broadcast fails and logs as a Write.
    EXPECT_TRUE(stream.ReadPacket(&peer, &port, false).empty());
    EXPECT_EQ(peer, "");
    EXPECT_EQ(port, 0);
    EXPECT_FALSE(stream.Broadcast(":e1\r"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Write: Disconnected", "Read: Disconnected",
                                                     "PurgeRx: Disconnected", "Read: Disconnected",
                                                     "Write: Disconnected"}));
    std::string got;
    uint16_t from = 0;
    EXPECT_FALSE(tracker.Receive(got, from, 20));
}

TEST_F(UdpStreamTest, ConnectOnOpenStreamKeepsItsSocket)
{
    const uint16_t port = stream.LocalPort();
    ASSERT_NE(port, 0);
    Reply("abc");
    bool ok = false;
    EXPECT_EQ(ReadSome(1, ok), "a");
    // Connect on an open stream keeps the socket, the port and the buffered rest of abc, and logs
    // a second Connect: Done.
    EXPECT_TRUE(stream.Connect());
    EXPECT_EQ(stream.LocalPort(), port);
    EXPECT_EQ(ReadSome(5, ok), "bc");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Connect: Done", "Connect: Done"}));
}

TEST_F(UdpStreamTest, NothingFromBeforeADisconnectIsDelivered)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Reply("abc");
        bool ok = false;
        EXPECT_EQ(ReadSome(1, ok), "a");
        Reply("old");
        // Round 0 reopens the stream; round 1 uses ResetForTransaction, which keeps it open.
        // Either way the rest of abc and the queued old datagram are gone.
        if (round == 0) {
            stream.Disconnect();
            EXPECT_TRUE(stream.Connect());
        } else {
            stream.ResetForTransaction();
            EXPECT_FALSE(stream.IsDisconnected());
        }
        EXPECT_EQ(ReadSome(5, ok), "");
        EXPECT_FALSE(ok);
    }
}

TEST_F(UdpStreamTest, PurgeDropsBufferedAndWaitingDatagrams)
{
    Reply("abc");
    bool ok = false;
    EXPECT_EQ(ReadSome(1, ok), "a");
    Reply("one");
    Reply("two");
    Reply("three");
    // Drops the buffered bc and all three queued datagrams.
    stream.PurgeRx();
    EXPECT_EQ(ReadSome(5, ok), "");
    EXPECT_FALSE(ok);
    // A purge with nothing to drop is harmless, and data sent after it arrives.
    stream.PurgeRx();
    Reply("new");
    EXPECT_EQ(ReadSome(5, ok), "new");
}

TEST_F(UdpStreamTest, ReadPacketTakesAnySenderWithItsAddress)
{
    // ReadPacket, unlike Read, accepts a sender other than the tracker and reports its address and
    // port.
    RawUdpPeer other("127.0.0.2");
    other.SendTo(stream.LocalPort(), "hello");
    std::string peer;
    uint16_t port = 0;
    std::vector<uint8_t> got = stream.ReadPacket(&peer, &port, false);
    EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
    EXPECT_EQ(peer, "127.0.0.2");
    EXPECT_EQ(port, other.Port());
    // Nothing more is queued, so the call returns empty.
    EXPECT_TRUE(stream.ReadPacket(nullptr, nullptr, true).empty());
}

TEST(UdpStreamTimeoutTest, ZeroTimeoutWaitsForReadButNotForReadPacket)
{
    RawUdpPeer tracker;
    CStreamComm_QevUDP stream(SettingsFor(tracker.Port(), 0));
    ASSERT_TRUE(stream.Connect());
    // With timeout 0, ReadPacket returns at once with nothing, while Read waits and so receives
    // the datagram sent afterwards.
    EXPECT_TRUE(stream.ReadPacket(nullptr, nullptr, false).empty());
    tracker.SendTo(stream.LocalPort(), "late");
    uint8_t buf[8];
    uint32_t done = 0;
    EXPECT_TRUE(stream.Read(buf, sizeof buf, &done));
    EXPECT_EQ(done, 4u);
}

TEST(UdpStreamLogTest, LifecycleLinesCarryNoPrefix)
{
    StreamLogCapture log;
    {
        // Nothing listens on port 1, yet Connect succeeds. Destroying the stream adds the
        // Disconnect line.
        CStreamComm_QevUDP stream(SettingsFor(1));
        EXPECT_TRUE(stream.Connect());
    }
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Connect: Done", "Disconnect: Done"}));
}

} // namespace
