// Transactions per second through the compound UDP stream to the fake tracker on loopback,
// next to a raw UDP request/reply ping-pong between two sockets as the baseline. Two more runs
// split the difference: raw requests to the same fake tracker (the fake's own share), and the
// driver over an in-memory stream (the driver's own share of a transaction).

#include "driver/CMC_Quor.h"
#include "support/FakeTracker.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// Used both as the driver's stream timeout and as the poll wait in PingPong, so a reply later than
// 500 ms counts as a failure in every run.
constexpr int kTimeoutMs = 500;

void DriverTransaction(benchmark::State& state)
{
    fake::FakeTrackerOptions options;
    // Port 0 lets the fake take a free port, which is read back through UdpPort below.
    options.udpPort = 0;
    options.manualTime = true;
    fake::FakeTracker tracker(options);

    StreamSettings settings;
    settings.commType = kCommNetwork;
    settings.timeoutMs = kTimeoutMs;
    settings.ip = "127.0.0.1";
    settings.port = static_cast<uint16_t>(tracker.UdpPort());
    CMC_Quor quor;
    quor.Open(settings);
    quor.resends = 0;

    const MotorCommand request(0, 'j');
    int64_t failures = 0;
    for (auto _ : state) {
        // Reset each iteration so that a failed inquiry cannot show an earlier value.
        int64_t value = 0;
        // A failed transaction still costs its wait and still counts as an iteration; only the
        // failures counter tells it apart.
        if (quor.InquireValue(request, value) != kMrOk)
            ++failures;
        benchmark::DoNotOptimize(value);
    }
    // kIsRate divides the iteration count by the elapsed time: for example 20000 iterations in 2 s
    // report 10000 transactions per second.
    state.counters["tx_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
}
// Wall-clock time, because the thread mostly blocks on the socket and its CPU time would overstate
// the rate.
BENCHMARK(DriverTransaction)->UseRealTime();

// Answers every write at once with a position reply, without any system call.
class MemoryStream : public CStreamComm {
public:
    // Default settings suffice, since the stream's connection methods are all overridden below.
    MemoryStream() : CStreamComm(StreamSettings{}) {}
    bool Connect() override { return true; }
    void Disconnect() override {}
    bool IsDisconnected() override { return false; }
    // Hands out the reply from next_ onward, at most count bytes. The size minus one leaves out
    // the terminating NUL, which gives 8 bytes. With count 3, the first call gives "=00" and moves
    // next_ to 3. Once the reply is used up, it reads nothing and returns false.
    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override
    {
        uint32_t n = 0;
        while (n < count && next_ < sizeof kReply - 1)
            buffer[n++] = static_cast<uint8_t>(kReply[next_++]);
        *done = n;
        return n > 0;
    }
    // Ignores the request bytes, reports all of them written and rewinds next_, so the next reads
    // give the whole reply again.
    bool Write(const uint8_t*, uint32_t count, uint32_t* done) override
    {
        next_ = 0;
        *done = count;
        return true;
    }
    void PurgeRx() override {}

private:
    static constexpr char kReply[] = "=000080\r";
    // Starts at the end, so a Read before any Write gets nothing.
    size_t next_ = sizeof kReply - 1;
};

// No real-time mode here: nothing blocks, so CPU time and wall time should agree. The inquiry's
// result is not counted.
void DriverOverMemory(benchmark::State& state)
{
    CMC_Quor quor;
    quor.Open(std::make_unique<MemoryStream>());
    const MotorCommand request(0, 'j');
    for (auto _ : state) {
        int64_t value = 0;
        quor.InquireValue(request, value);
        benchmark::DoNotOptimize(value);
    }
    state.counters["tx_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(DriverOverMemory);

// A responder thread answers every datagram with a fixed position reply.
class RawResponder {
public:
    RawResponder()
    {
        // The zeroed address has port 0, so bind takes a free loopback port, and getsockname reads
        // it back into port_.
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("responder socket");
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, so the thread only sees fd_ and port_ after they are set.
        thread_ = std::thread([this] { Run(); });
    }

    ~RawResponder()
    {
        // Run checks stop_ at least once per 50 ms poll timeout, so join can wait up to about that
        // long. The socket is closed only after the join, so the thread never uses a closed
        // descriptor.
        stop_ = true;
        thread_.join();
        close(fd_);
    }

    uint16_t Port() const { return port_; }

private:
    void Run()
    {
        static const char kReply[] = "=000080\r";
        char buffer[512];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an error just loops back and checks stop_ again.
            if (poll(&p, 1, 50) <= 0)
                continue;
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            // The request's content is ignored. The reply goes to the address the datagram came
            // from, so each client gets its own answer.
            if (recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &len) > 0)
                sendto(fd_, kReply, sizeof kReply - 1, 0, reinterpret_cast<sockaddr*>(&peer), len);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Request/reply round trips of a plain connected UDP socket to a responder port.
void PingPong(benchmark::State& state, uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    // Connecting the UDP socket fixes the destination for send and recv, and limits received
    // datagrams to that peer.
    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);

    static const char kRequest[] = ":j1\r";
    char buffer[512];
    int64_t failures = 0;
    for (auto _ : state) {
        send(fd, kRequest, sizeof kRequest - 1, 0);
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or an empty recv counts as a failure. A reply that arrives after the
        // timeout stays queued and is read by the next iteration's recv.
        if (poll(&p, 1, kTimeoutMs) <= 0 || recv(fd, buffer, sizeof buffer, 0) <= 0)
            ++failures;
    }
    close(fd);
    state.counters["tx_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
}

// The baseline: the same client loop against the minimal responder, which is stopped when the
// function returns.
void RawUdpPingPong(benchmark::State& state)
{
    RawResponder responder;
    PingPong(state, responder.Port());
}
BENCHMARK(RawUdpPingPong)->UseRealTime();

// The same raw loop against the fake tracker, so the difference from RawUdpPingPong is the fake's
// own cost.
void RawUdpToFakeTracker(benchmark::State& state)
{
    fake::FakeTrackerOptions options;
    options.udpPort = 0;
    options.manualTime = true;
    fake::FakeTracker tracker(options);
    PingPong(state, static_cast<uint16_t>(tracker.UdpPort()));
}
BENCHMARK(RawUdpToFakeTracker)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
