/*
 * Tests a FakeTracker end to end through real loopback UDP and TCP sockets and its
 * pseudo-terminal, checking both the bytes on the wire and the request log. The fixture serves all
 * three transports on ports the system picks and freezes device time, and a connected UdpClient
 * gives each test its own sender. ReadSome and ReadBytes wait with poll, so a missing reply shows
 * up as an empty string instead of a hang. Some tests build a second tracker of their own to test
 * options the fixture does not set.
 */
#include "support/FakeTracker.h"

#include "foundation/Exception.h"
#include "support/TestTimes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace fake {
namespace {

constexpr int kReplyWaitMs = test_times::kReplyTimeoutMs; // a reply normally comes in microseconds
constexpr int kSilenceWaitMs = 150; // how long "no reply" is watched for

// Reads what arrives on fd within timeoutMs (one datagram, or what a stream has so far).
std::string ReadSome(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return {};
    char buffer[512];
    ssize_t n = read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Reads from a stream until want bytes came or the wait ran out.
std::string ReadBytes(int fd, size_t want)
{
    // It polls in 50 ms slices until want bytes have come or kReplyWaitMs has passed. The result
    // can be longer than want when one read brings more.
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    while (got.size() < want && std::chrono::steady_clock::now() < until)
        got += ReadSome(fd, 50);
    return got;
}

// A UDP socket of the test's own, connected to the fake on loopback.
class UdpClient {
public:
    // Connecting the UDP socket lets Send and Receive work without an address and limits incoming
    // datagrams to those from the fake's port.
    explicit UdpClient(int port)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ~UdpClient() { close(fd_); }

    void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
    std::string Receive(int timeoutMs = kReplyWaitMs) { return ReadSome(fd_, timeoutMs); }
    std::string Ask(const std::string& request)
    {
        Send(request);
        return Receive();
    }
    // The system picked this port at connect. Tests use it to match the peer text in the log.
    int LocalPort() const
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }

private:
    int fd_ = -1;
};

class FakeTrackerTest : public ::testing::Test {
protected:
    static FakeTrackerOptions Options()
    {
        FakeTrackerOptions o;
        o.udpPort = 0;
        o.tcpPort = 0;
        o.pty = true;
        o.manualTime = true;
        return o;
    }

    // Members are initialized in declaration order, so tracker exists before udp reads its port.
    FakeTracker tracker{Options()};
    UdpClient udp{tracker.UdpPort()};
};

TEST_F(FakeTrackerTest, AnswersEachDatagramToItsSender)
{
    EXPECT_EQ(udp.Ask(":e1\r"), "=030A21\r");
    EXPECT_EQ(udp.Ask("noise:a1\r"), "=00F22B\r");
    udp.Send(":j1\r:f1\r"); // two requests, two replies
    EXPECT_EQ(udp.Receive(), "=000080\r");
    EXPECT_EQ(udp.Receive(), "=100\r");
    // Neither half forms a complete request, so neither is logged; this is why the log below holds
    // four entries.
    udp.Send(":e1"); // a request never continues into the next datagram
    udp.Send("\r");
    EXPECT_EQ(udp.Receive(kSilenceWaitMs), "");

    auto log = tracker.Requests();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].transport, Transport::Udp);
    EXPECT_EQ(log[0].peer, "127.0.0.1:" + std::to_string(udp.LocalPort()));
    EXPECT_EQ(log[2].request, ":j1\r");
    EXPECT_EQ(log[2].reply, "=000080\r");
    EXPECT_FALSE(log[2].fault.has_value());
}

TEST_F(FakeTrackerTest, SelectedAddressIsSharedAcrossSourcePorts)
{
    UdpClient other(tracker.UdpPort());
    // The address is selected from one source port and read from another, which shows that both
    // senders share one device state.
    ASSERT_EQ(udp.Ask(":C19000\r"), "=\r"); // 144: the name
    EXPECT_EQ(other.Ask(":n1\r"), "=46\r");  // 'F'
    ASSERT_EQ(other.Ask(":C1C800\r"), "=\r"); // 200
    ASSERT_EQ(udp.Ask(":N17A\r"), "=\r");
    EXPECT_EQ(tracker.WithDevice([](FakeDevice& d) { return d.Memory().Peek(200); }), 0x7A);
}

TEST_F(FakeTrackerTest, ServesTcpAndThePty)
{
    int tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(tracker.TcpPort()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(tcp, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // ":g" and "1\r" arrive in separate writes, and the client's framer joins them into one
    // request.
    ASSERT_EQ(write(tcp, ":e1\r:g", 6), 6);
    ASSERT_EQ(write(tcp, "1\r", 2), 2);
    EXPECT_EQ(ReadBytes(tcp, 16), "=030A21\r=100000\r");
    close(tcp);

    // rfind with a start position of 0 succeeds only when the path starts with that prefix.
    ASSERT_EQ(tracker.PtyPath().rfind("/dev/pts/", 0), 0u);
    int serial = open(tracker.PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(serial, 0);
    termios t{};
    tcgetattr(serial, &t);
    // Raw mode stops the terminal from translating CR or echoing bytes back, so the bytes read are
    // exactly the reply.
    cfmakeraw(&t);
    tcsetattr(serial, TCSANOW, &t);
    ASSERT_EQ(write(serial, ":s1\r", 4), 4);
    EXPECT_EQ(ReadBytes(serial, 8), "=204E00\r");
    close(serial);

    auto log = tracker.Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].transport, Transport::Tcp);
    EXPECT_EQ(log[2].transport, Transport::Pty);
    EXPECT_EQ(log[2].peer, tracker.PtyPath());
}

TEST_F(FakeTrackerTest, EachFaultSwitchActsOnTheWire)
{
    tracker.AddFault(Fault::Drop("e1"));
    udp.Send(":e1\r");
    EXPECT_EQ(udp.Receive(kSilenceWaitMs), "");
    EXPECT_EQ(udp.Ask(":e1\r"), "=030A21\r"); // used up after one

    tracker.AddFault(Fault::Delay(300, "g1"));
    auto sent = std::chrono::steady_clock::now();
    udp.Send(":g1\r");
    // Nothing arrives within the first 150 ms; the delayed reply then comes, at least 300 ms after
    // the send.
    EXPECT_EQ(udp.Receive(kSilenceWaitMs), "");
    EXPECT_EQ(udp.Receive(), "=100000\r");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));

    tracker.AddFault(Fault::Duplicate("a1"));
    EXPECT_EQ(udp.Ask(":a1\r"), "=00F22B\r");
    EXPECT_EQ(udp.Receive(), "=00F22B\r");

    tracker.AddFault(Fault::Garbage("s1"));
    EXPECT_EQ(udp.Ask(":s1\r"), "#?~x\n=204E00\r");

    // This Refuse has no count, so it refuses both ":f2\r" requests, while axis 1 is still
    // answered.
    tracker.AddFault(Fault::Refuse("f2"));
    EXPECT_EQ(udp.Ask(":f2\r"), "!\r");
    EXPECT_EQ(udp.Ask(":f2\r"), "!\r");
    EXPECT_EQ(udp.Ask(":f1\r"), "=100\r");

    tracker.AddFault(Fault::Refuse("F1", 1)); // a refused request is not carried out
    EXPECT_EQ(udp.Ask(":F1\r"), "!\r");
    EXPECT_EQ(udp.Ask(":f1\r"), "=100\r");

    tracker.ClearFaults();
    // Both requests are logged but neither gets a reply.
    tracker.AddFault(Fault::Silent());
    udp.Send(":e1\r");
    udp.Send(":f1\r");
    EXPECT_EQ(udp.Receive(kSilenceWaitMs), "");
    tracker.ClearFaults();
    EXPECT_EQ(udp.Ask(":f2\r"), "=100\r");

    auto log = tracker.Requests();
    // There are 13 entries: two "e1", "g1", "a1", "s1", three "f", "F1" and "f1", then the silent
    // "e1" and "f1" and the last "f2". Index 5 is the first refused "f2".
    ASSERT_EQ(log.size(), 13u);
    EXPECT_EQ(log[0].fault, FaultKind::Drop);
    EXPECT_EQ(log[0].reply, "=030A21\r"); // what the controller answered, then lost
    EXPECT_EQ(log[2].fault, FaultKind::Delay);
    EXPECT_EQ(log[5].fault, FaultKind::Refuse);
    EXPECT_EQ(log[5].reply, "!\r");
}

TEST_F(FakeTrackerTest, ProgramRunsToItsCountOverTheWire)
{
    // The lambda shadows ::write inside this test. The address goes low byte first, so 48 is sent
    // as ":C13000\r".
    auto write = [this](int address, int value) {
        char c[16], n[16];
        std::snprintf(c, sizeof c, ":C1%02X%02X\r", address & 0xFF, address >> 8);
        std::snprintf(n, sizeof n, ":N1%02X\r", value);
        ASSERT_EQ(udp.Ask(c), "=\r");
        ASSERT_EQ(udp.Ask(n), "=\r");
    };
    write(48, 0x10); // 10000 ms = 0x2710
    write(49, 0x27);
    write(52, 5);
    write(32, 1);
    // The count read back rises until 60 s and then stays at 5, the value written to address 52.
    tracker.AdvanceTime(30000);
    EXPECT_EQ(udp.Ask(":C11000\r"), "=\r");
    EXPECT_EQ(udp.Ask(":n1\r"), "=03\r");
    tracker.AdvanceTime(30000);
    EXPECT_EQ(udp.Ask(":n1\r"), "=05\r");
    tracker.AdvanceTime(30000);
    EXPECT_EQ(udp.Ask(":n1\r"), "=05\r");
    // The finished program's kind stays.
    EXPECT_EQ(udp.Ask(":C10000\r"), "=\r");
    EXPECT_EQ(udp.Ask(":n1\r"), "=01\r");

    tracker.WithDevice([](FakeDevice& d) { d.SetVoltage(7.41); });
    EXPECT_EQ(udp.Ask(":C10400\r"), "=\r");
    EXPECT_EQ(udp.Ask(":n1\r"), "=E5\r"); // 741 = 0x02E5
}

TEST_F(FakeTrackerTest, LogsHidePasswordBytes)
{
    std::vector<std::string> lines;
    FakeTrackerOptions o;
    o.udpPort = 0;
    // A separate tracker without a pty or TCP is used, so its log holds only these three requests.
    FakeTracker logged(o);
    UdpClient client(logged.UdpPort());
    ASSERT_EQ(client.Ask(":C1B000\r"), "=\r"); // 176: access-point password
    ASSERT_EQ(client.Ask(":N173\r"), "=\r");   // 's'
    ASSERT_EQ(client.Ask(":n1\r"), "=73\r");
    for (const LoggedRequest& e : logged.Requests())
        lines.push_back(DescribeRequest(e));
    ASSERT_EQ(lines.size(), 3u);
    std::string port = std::to_string(client.LocalPort());
    // Selecting the address is not masked, but writing the password byte and reading it back are.
    EXPECT_EQ(lines[0], "udp 127.0.0.1:" + port + " :C1B000\\r -> =\\r");
    EXPECT_EQ(lines[1], "udp 127.0.0.1:" + port + " :N1**\\r -> =\\r");
    EXPECT_EQ(lines[2], "udp 127.0.0.1:" + port + " :n1\\r -> =**\\r");
}

TEST_F(FakeTrackerTest, CallbackSeesEveryRequestAndWaitingWorks)
{
    std::vector<std::string> seen; // written on the I/O thread, read after WaitForRequests
    std::mutex m;
    FakeTrackerOptions o;
    o.udpPort = 0;
    o.onRequest = [&](const LoggedRequest& e) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(e.request);
    };
    FakeTracker observed(o);
    observed.AddFault(Fault::Silent());
    UdpClient client(observed.UdpPort());
    client.Send(":e1\r");
    client.Send(":a1\r");
    // The wait for a third request must time out, because only two were sent.
    EXPECT_TRUE(observed.WaitForRequests(2, kReplyWaitMs));
    EXPECT_FALSE(observed.WaitForRequests(3, 20));
    EXPECT_EQ(observed.RequestTexts(), (std::vector<std::string>{":e1\r", ":a1\r"}));
    observed.ClearRequests();
    EXPECT_TRUE(observed.RequestTexts().empty());
    // m is locked before seen is read, because the callback writes seen on the I/O thread.
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(seen, (std::vector<std::string>{":e1\r", ":a1\r"}));
}

TEST_F(FakeTrackerTest, PortInUseIsReportedAndTimeCanRunFaster)
{
    FakeTrackerOptions o;
    o.udpPort = FakeTracker::kOff;
    o.tcpPort = tracker.TcpPort();
    // The second tracker asks for the fixture's TCP port, which is already bound, so its
    // constructor throws.
    EXPECT_THROW(FakeTracker clash(o), Exception);
    EXPECT_THROW(tracker.SetTimeSpeed(-1.0), Exception);

    tracker.SetTimeSpeed(1000.0);
    // After SetTimeSpeed the clock is no longer manual, so AdvanceTime throws.
    EXPECT_THROW(tracker.AdvanceTime(1), Exception);
    int64_t before = tracker.WithDevice([](FakeDevice& d) { return d.Clock().NowMs(); });
    usleep(20000);
    int64_t after = tracker.WithDevice([](FakeDevice& d) { return d.Clock().NowMs(); });
    // At 1000 times real speed, the 20 ms sleep is at least 20000 ms of device time.
    EXPECT_GE(after - before, 20000);
}

} // namespace
} // namespace fake
