/*
 * Tests CStreamComm_QevTCP against a real loopback socket. The fixture connects the stream to a
 * Listener, accepts the server end as peer and clears the log, so each fixture test starts with
 * one open connection and no log lines. Tests send from peer with PeerSend, read through ReadSome
 * and compare the results with the exact lines in StreamLogCapture. kShort keeps the waits short.
 * The standalone tests build their own streams to cover refused, unanswered and never-made
 * connections.
 */
#include "LinkTestUtil.h"

#include "link/CStreamComm_QevTCP.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// Short fixed time-outs keep the tests quick; the real ones are checked separately.
constexpr TcpTimeouts kShort{300, 80};

// A listening socket on loopback with a chosen port.
class Listener {
public:
    // sin_port stays 0 from the value-initialisation, so the kernel picks a free loopback port,
    // which Port reads back.
    explicit Listener(int backlog = 4)
    {
        fd_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_.Get(), backlog);
    }
    uint16_t Port() const { return LocalPortOf(fd_.Get()); }
    UniqueFd Accept() const { return UniqueFd(::accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC)); }
    // Closing frees the port, so a later connect to it is refused.
    void Close() { fd_.Reset(); }

private:
    UniqueFd fd_;
};

// Sets only the fields a TCP connect uses.
StreamSettings To(uint16_t port, const std::string& ip = "127.0.0.1")
{
    StreamSettings s;
    s.commType = kCommTcp;
    s.ip = ip;
    s.port = port;
    return s;
}

void PeerSend(const UniqueFd& peer, const std::string& bytes)
{
    // MSG_NOSIGNAL stops a send to a closed socket from raising SIGPIPE. The assertion fails the
    // test unless every byte goes out in one call; being inside a helper, it returns only from the
    // helper.
    ASSERT_EQ(::send(peer.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    // rfind starting at position 0 can only match there, which makes this a prefix test.
    return s.rfind(prefix, 0) == 0;
}

class TcpStreamTest : public ::testing::Test {
protected:
    // Members are built in declaration order: log first, so setup lines are captured; then
    // listener, whose Port the stream's initializer reads; then stream.
    TcpStreamTest() : stream(To(listener.Port()), kShort)
    {
        EXPECT_TRUE(stream.Connect());
        peer = listener.Accept();
        EXPECT_TRUE(peer.Valid());
        // Drops the setup's lines, so each test sees only the lines it causes.
        log.Clear();
    }

    std::string ReadSome(uint32_t count, bool& ok)
    {
        std::string buf(count, '\0');
        // A value Read must overwrite. substr clamps to the buffer, so an untouched 999 would
        // return all count bytes.
        uint32_t done = 999;
        ok = stream.Read(reinterpret_cast<uint8_t*>(buf.data()), count, &done);
        return buf.substr(0, done);
    }

    StreamLogCapture log;
    Listener listener;
    CStreamComm_QevTCP stream;
    UniqueFd peer;
};

TEST_F(TcpStreamTest, ReadDeliversAllOrNothingAndKeepsWhatCame)
{
    PeerSend(peer, "abc");
    bool ok = true;
    // Only 3 of the 5 bytes arrive, so Read waits out its timeout, delivers nothing and logs the
    // timeout. The three bytes stay buffered and satisfy the next Read of 3.
    EXPECT_EQ(ReadSome(5, ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Read: Timeout"});
    EXPECT_EQ(ReadSome(3, ok), "abc");
    EXPECT_TRUE(ok);
    // A zero-byte Read succeeds with nothing delivered.
    EXPECT_EQ(ReadSome(0, ok), "");
    EXPECT_TRUE(ok);
}

TEST_F(TcpStreamTest, PurgeDropsBytesOfATimedOutRead)
{
    PeerSend(peer, "abc");
    bool ok = true;
    EXPECT_EQ(ReadSome(5, ok), "");
    // Discards the three bytes held from the timed-out Read, so the next one-byte Read times out.
    stream.PurgeRx();
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_FALSE(ok);
    // Bytes sent after the purge arrive normally.
    PeerSend(peer, "z");
    EXPECT_EQ(ReadSome(1, ok), "z");
}

TEST_F(TcpStreamTest, WriteSendsEverythingAtOnce)
{
    const std::string request = ":e1\r";
    uint32_t done = 0;
    EXPECT_TRUE(stream.Write(reinterpret_cast<const uint8_t*>(request.data()), 4, &done));
    EXPECT_EQ(done, 4u);
    char buf[8];
    EXPECT_EQ(::recv(peer.Get(), buf, sizeof buf, 0), 4);
    EXPECT_EQ(std::string(buf, 4), request);
    done = 9;
    // A null buffer of length zero succeeds and sets done from 9 to 0.
    EXPECT_TRUE(stream.Write(nullptr, 0, &done));
    EXPECT_EQ(done, 0u);
}

TEST_F(TcpStreamTest, UnreadBytesOutliveThePeersClose)
{
    PeerSend(peer, "=1");
    // The peer has closed, but the stream counts as connected while the two received bytes are
    // unread.
    peer.Reset();
    EXPECT_FALSE(stream.IsDisconnected());
    // Sending fails while the unread bytes keep the stream counted as connected.
    uint8_t byte = ':';
    uint32_t done = 9;
    // The failed send clears done and logs an exception line, not a Disconnected line.
    EXPECT_FALSE(stream.Write(&byte, 1, &done));
    EXPECT_EQ(done, 0u);
    bool ok = false;
    EXPECT_EQ(ReadSome(2, ok), "=1");
    EXPECT_TRUE(ok);
    // Reading the last buffered bytes makes the stream disconnected. After that, Read and Write
    // fail with plain Disconnected lines.
    EXPECT_TRUE(stream.IsDisconnected());
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_FALSE(ok);
    EXPECT_FALSE(stream.Write(&byte, 1, &done));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(StartsWith(lines[0], "Write: Exception: ")) << lines[0];
    EXPECT_EQ(lines[1], "Read: Disconnected");
    EXPECT_EQ(lines[2], "Write: Disconnected");
}

TEST_F(TcpStreamTest, PeerCloseDuringAReadFailsAtOnce)
{
    PeerSend(peer, "=");
    peer.Reset();
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadSome(5, ok), "");
    EXPECT_FALSE(ok);
    // Failing well before the read timeout shows that the peer's close ends the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShort.readMs));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Lines()[0], "Read: Exception: ")) << log.Lines()[0];
}

TEST_F(TcpStreamTest, SecondConnectIsRefusedAndTheFirstKeepsWorking)
{
    // Connecting an already open stream fails with an exception line; the data read afterwards
    // shows that the first connection still works.
    EXPECT_FALSE(stream.Connect());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(StartsWith(log.Lines()[0], "Connect: Exception: "));
    PeerSend(peer, "ok");
    bool ok = false;
    EXPECT_EQ(ReadSome(2, ok), "ok");
}

TEST_F(TcpStreamTest, DisconnectClosesTheConnection)
{
    // The second Disconnect must be harmless.
    stream.Disconnect();
    stream.Disconnect();
    EXPECT_TRUE(stream.IsDisconnected());
    char buf[4];
    // recv returning 0 means end-of-file, so the stream closed its side.
    EXPECT_EQ(::recv(peer.Get(), buf, sizeof buf, 0), 0);
}

TEST(TcpStreamConnectTest, FailedConnectsReportFalseAndLogTheReason)
{
    // Takes a free port and closes its listener, so a connect there is refused.
    Listener closed;
    const uint16_t refusedPort = closed.Port();
    closed.Close();
    struct Case {
        const char* what;
        StreamSettings settings;
    };
    const Case cases[] = {
        {"refused", To(refusedPort)},
        {"empty host", To(11880, "")},
        {"port 0", To(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamLogCapture log;
        CStreamComm_QevTCP stream(c.settings, kShort);
        // PurgeRx before any Connect adds no log line, since only the Connect line is counted
        // below.
        stream.PurgeRx();
        EXPECT_FALSE(stream.Connect());
        EXPECT_TRUE(stream.IsDisconnected());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(StartsWith(log.Lines()[0], "Connect: Exception: ")) << log.Lines()[0];
        uint8_t byte = 0;
        uint32_t done = 5;
        EXPECT_FALSE(stream.Read(&byte, 1, &done));
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(log.Lines().back(), "Read: Disconnected");
    }
}

TEST(TcpStreamConnectTest, UnansweredConnectGivesUpAfterItsTimeOut)
{
    // A listener whose queue is full leaves further connection attempts unanswered.
    Listener full(0);
    StreamLogCapture log;
    // With backlog 0 the first connection fills the queue, so at least one of the next two stays
    // unanswered until its connect timeout.
    CStreamComm_QevTCP first(To(full.Port()), kShort);
    ASSERT_TRUE(first.Connect());
    CStreamComm_QevTCP second(To(full.Port()), kShort);
    CStreamComm_QevTCP third(To(full.Port()), kShort);
    const bool secondOk = second.Connect();
    const bool thirdOk = third.Connect();
    // Only one failure is required, not which one; the last line logged must be the timeout.
    EXPECT_FALSE(secondOk && thirdOk);
    EXPECT_EQ(log.Lines().back(), "Connect: Exception: Connection timed out");
}

TEST(TcpStreamConnectTest, NeverConnectedStreamOnlyLogsItsEnd)
{
    StreamLogCapture log;
    {
        // The constructor without timeouts uses the defaults checked here. Destruction logs only
        // Disconnect: Done, because Connect was never called.
        CStreamComm_QevTCP stream(To(11880));
        EXPECT_EQ(stream.Timeouts().connectMs, 2000);
        EXPECT_EQ(stream.Timeouts().readMs, 3000);
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Disconnect: Done"});
}

} // namespace
