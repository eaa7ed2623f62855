/*
 * Drives a CStreamComm_QevCompoundUDP against a RawUdpPeer that plays the tracker on loopback. The
 * fixture connects the stream to the tracker's port with a 60 ms timeout, and each transaction is
 * framed by ResetForTransaction and then PurgeRx before anything is written. The tests check that
 * transactions rotate through three sub-stream sockets and that resends within a transaction stay
 * on one socket. They also check that replies to an old socket are purged rather than read, and
 * that disconnecting or destroying the stream releases all three sockets.
 */
#include "LinkTestUtil.h"

#include "link/CStreamComm_QevCompoundUDP.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

namespace {

class CompoundUdpStreamTest : public ::testing::Test {
protected:
    CompoundUdpStreamTest()
        : stream([this] {
              StreamSettings s;
              s.ip = "127.0.0.1";
              s.port = tracker.Port();
              // A short timeout keeps the unanswered read in
              // LateReplyNeverReachesTheNextTransaction quick; ReadReply then returns whatever
              // arrived, here nothing.
              s.timeoutMs = 60;
              return s;
          }())
    {
        EXPECT_TRUE(stream.Connect());
    }

    void Send(const std::string& bytes)
    {
        uint32_t done = 0;
        ASSERT_TRUE(stream.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &done));
    }

    // Receives one request at the tracker and returns the local port it came from.
    uint16_t TrackerTakesRequest()
    {
        std::string got;
        uint16_t from = 0;
        EXPECT_TRUE(tracker.Receive(got, from));
        return from;
    }

    // Reads the reply byte by byte up to the carriage return, as the driver does.
    std::string ReadReply()
    {
        std::string reply;
        uint8_t byte = 0;
        uint32_t done = 0;
        // Stops on a failed read or a zero-byte read, so a timeout ends the loop with the bytes
        // received so far.
        while (stream.Read(&byte, 1, &done) && done == 1) {
            reply += static_cast<char>(byte);
            if (byte == '\r')
                break;
        }
        return reply;
    }

    RawUdpPeer tracker;
    CStreamComm_QevCompoundUDP stream;
};

TEST_F(CompoundUdpStreamTest, TransactionsRotateThroughTheThreeSockets)
{
    // Each ResetForTransaction advances the index by one modulo 3, starting here at 1; the fourth
    // transaction therefore reuses the first socket, which is why ports[3] must equal ports[0].
    const int expectedIndex[] = {1, 2, 0, 1};
    uint16_t ports[4] = {};
    for (int t = 0; t < 4; ++t) {
        stream.ResetForTransaction();
        stream.PurgeRx();
        EXPECT_EQ(stream.CurrentIndex(), expectedIndex[t]);
        Send(":e1\r");
        ports[t] = TrackerTakesRequest();
        EXPECT_EQ(ports[t], stream.SubStream(expectedIndex[t]).LocalPort());
        // A resend within the transaction leaves from the same socket.
        Send(":e1\r");
        EXPECT_EQ(TrackerTakesRequest(), ports[t]);
        // The reply goes to the socket the request left from; the digit t makes each transaction's
        // reply distinct, so a reply that leaked across transactions would show.
        tracker.SendTo(ports[t], "=00000" + std::to_string(t) + "\r");
        EXPECT_EQ(ReadReply(), "=00000" + std::to_string(t) + "\r");
    }
    EXPECT_NE(ports[0], ports[1]);
    EXPECT_NE(ports[1], ports[2]);
    EXPECT_NE(ports[0], ports[2]);
    EXPECT_EQ(ports[3], ports[0]);
}

TEST_F(CompoundUdpStreamTest, LateReplyNeverReachesTheNextTransaction)
{
    stream.ResetForTransaction();
    stream.PurgeRx();
    Send(":e1\r");
    const uint16_t first = TrackerTakesRequest();
    EXPECT_EQ(ReadReply(), "");  // no answer in time

    // LATE01 arrives before the purge and LATE02 after it, both on the first socket; the read that
    // follows happens on the second socket and must see only its own reply.
    tracker.SendTo(first, "=LATE01\r");
    stream.ResetForTransaction();
    stream.PurgeRx();
    tracker.SendTo(first, "=LATE02\r");  // after the purge, on the old socket
    Send(":e1\r");
    const uint16_t second = TrackerTakesRequest();
    ASSERT_NE(second, first);
    tracker.SendTo(second, "=000002\r");
    EXPECT_EQ(ReadReply(), "=000002\r");

    // The next purge drains the old socket too.
    stream.ResetForTransaction();
    // Two more resets bring the three-socket rotation back round to the first socket, which still
    // holds what arrived late; the purge must drop it so the read comes back empty.
    stream.ResetForTransaction();
    EXPECT_EQ(stream.SubStream(stream.CurrentIndex()).LocalPort(), first);
    stream.PurgeRx();
    EXPECT_EQ(ReadReply(), "");
}

// Reports whether a fresh UDP socket can bind the port on the wildcard address; while another
// socket still holds the port, bind fails.
bool PortIsFree(uint16_t port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    return ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

TEST_F(CompoundUdpStreamTest, DisconnectClosesAllThreeSockets)
{
    stream.Disconnect();
    // A sub-stream reports LocalPort 0 once its socket is closed.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stream.SubStream(i).LocalPort(), 0);
    EXPECT_TRUE(stream.IsDisconnected());
}

TEST(CompoundUdpStreamLifeTest, DestructionClosesAllThreeSockets)
{
    StreamLogCapture log;
    uint16_t ports[3] = {};
    {
        StreamSettings s;
        s.ip = "127.0.0.1";
        // Port 1 is never contacted; the test only opens and closes the sockets.
        s.port = 1;
        CStreamComm_QevCompoundUDP stream(s);
        ASSERT_TRUE(stream.Connect());
        for (int i = 0; i < 3; ++i) {
            ports[i] = stream.SubStream(i).LocalPort();
            EXPECT_FALSE(PortIsFree(ports[i]));
        }
    }
    // Once the stream's scope has ended, its destructor must have released every port.
    for (uint16_t port : ports)
        EXPECT_TRUE(PortIsFree(port)) << port;
    // The compound stream logs nothing of its own; each sub-stream logs its open and close.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Connect: Done", "Connect: Done", "Connect: Done",
                                                     "Disconnect: Done", "Disconnect: Done", "Disconnect: Done"}));
}

} // namespace
