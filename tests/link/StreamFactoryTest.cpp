/*
 * Checks that CreateStream builds the concrete CStreamComm class for each of the three handled
 * CommType values and gives nullptr for any other value. It also checks that a new stream starts
 * disconnected and holds its own copy of the settings. Sample fills every field that SameSettings
 * compares, so a field the stream fails to keep shows up as a mismatch. The last test connects a
 * UDP and a TCP stream to a loopback RawUdpPeer, then checks that serial-only controls send
 * nothing and report no CTS.
 */
#include "LinkTestUtil.h"

#include "link/CStreamComm_QevCompoundUDP.h"
#include "link/CStreamComm_QevTCP.h"
#include "link/CStreamComm_WinComPort.h"
#include "link/StreamFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Sets every field SameSettings compares, so a field the stream does not keep changes the
// comparison.
StreamSettings Sample(CommType type)
{
    StreamSettings s;
    s.commType = type;
    s.timeoutMs = 250;
    s.serialName = "ttyUSB0";
    s.baud = 57600;
    s.hasBaud = true;
    s.ip = "192.168.4.1";
    s.port = 11880;
    s.secondAddress = "second";
    return s;
}

bool SameSettings(const StreamSettings& a, const StreamSettings& b)
{
    return a.commType == b.commType && a.timeoutMs == b.timeoutMs && a.serialName == b.serialName &&
           a.baud == b.baud && a.hasBaud == b.hasBaud && a.ip == b.ip && a.port == b.port &&
           a.secondAddress == b.secondAddress;
}

TEST(StreamFactoryTest, EachTypeMakesItsStreamUnopenedWithAnOwnCopy)
{
    struct Case {
        CommType type;
        const std::type_info& cls;
    };
    const Case cases[] = {
        {kCommNetwork, typeid(CStreamComm_QevCompoundUDP)},
        {kCommSerial, typeid(CStreamComm_WinComPort)},
        {kCommTcp, typeid(CStreamComm_QevTCP)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        StreamSettings s = Sample(c.type);
        std::unique_ptr<CStreamComm> stream = CreateStream(s);
        ASSERT_NE(stream, nullptr);
        const CStreamComm& made = *stream;
        // CreateStream hands back a CStreamComm pointer, so typeid of the dereferenced object
        // gives its dynamic class rather than the base.
        EXPECT_EQ(typeid(made), c.cls);
        EXPECT_TRUE(stream->IsDisconnected());
        // The snapshot is taken before the caller's copy is edited; Settings() must still equal
        // it, which shows the stream did not keep a reference to s.
        const StreamSettings original = s;
        s.ip = "10.0.0.9";
        s.serialName = "ttyS1";
        s.secondAddress.clear();
        EXPECT_TRUE(SameSettings(stream->Settings(), original));
    }
}

TEST(StreamFactoryTest, OtherTypesMakeNoStream)
{
    // None of these values is one of the three types handled above, and each must give nullptr;
    // the value is printed on failure.
    for (CommType type : {3, -1, 1000})
        EXPECT_EQ(CreateStream(Sample(type)), nullptr) << type;
}

TEST(StreamFactoryTest, SocketStreamsHaveNoModemLinesOrLineSpeed)
{
    RawUdpPeer peer;
    StreamSettings udp = Sample(kCommNetwork);
    udp.ip = "127.0.0.1";
    udp.port = peer.Port();
    StreamSettings tcp = udp;  // loopback only; the connect is refused or answered locally
    tcp.commType = kCommTcp;
    for (const StreamSettings& s : {udp, tcp}) {
        SCOPED_TRACE(s.commType);
        std::unique_ptr<CStreamComm> stream = CreateStream(s);
        ASSERT_NE(stream, nullptr);
        // Connect's result is ignored: the serial-only calls must be harmless whether or not the
        // socket opened.
        stream->Connect();
        stream->SetRTS(true);
        stream->SetBaud(115200);
        stream->PurgeTx();
        EXPECT_FALSE(stream->GetCTS());
    }
    // And none of these calls sent anything.
    std::string got;
    uint16_t from = 0;
    // Any datagram from SetRTS, SetBaud or PurgeTx on the UDP stream would reach the peer within
    // this short wait.
    EXPECT_FALSE(peer.Receive(got, from, 20));
}

} // namespace
