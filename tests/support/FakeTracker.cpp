/*
 * Serves a fake tracker's request-and-reply protocol over UDP, TCP and a pseudo-terminal from one
 * background I/O thread. The nested Io owns every descriptor and the thread. It polls them, splits
 * incoming bytes into requests with a RequestFramer, and passes each request to
 * FakeTracker::Serve. Serve holds the tracker's mutex while it consults the fault plan, asks the
 * device for a reply and logs the entry. It returns an Outcome that Deliver either sends at once
 * or parks in pending until it is due. Test threads share the device, faults and log with the I/O
 * thread only through that mutex. Destruction sets stop, wakes poll through the eventfd, joins the
 * thread and then closes every descriptor.
 */
#include "support/FakeTracker.h"

#include "support/FakeSockets.h"
#include "support/RequestFramer.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fake {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The name is the first field of a DescribeRequest line. "?" is returned for a value outside the
// enum, which no case matches.
const char* TransportName(Transport t)
{
    switch (t) {
    case Transport::Udp: return "udp";
    case Transport::Tcp: return "tcp";
    case Transport::Pty: return "pty";
    }
    return "?";
}

const char* FaultName(FaultKind k)
{
    switch (k) {
    case FaultKind::Drop: return "dropped";
    case FaultKind::Delay: return "delayed";
    case FaultKind::Duplicate: return "duplicated";
    case FaultKind::Garbage: return "after garbage";
    case FaultKind::Refuse: return "refused";
    }
    return "?";
}

// CR becomes "\r". Other control bytes, bytes 0x7F and above, and the backslash become "\x" plus
// two upper-case hex digits, so 0x0A becomes "\x0A". Because the backslash is escaped too, a
// literal backslash in the data cannot be read as the start of an escape.
std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Keeps the frame ("=" / ":" letter axis ... CR) and hides what lies between.
std::string Masked(const std::string& bytes, size_t keepFront)
{
    // With keepFront + 1 bytes or fewer there is nothing between the front and the final byte to
    // hide, so the input comes back whole. With keepFront 3, ":N173\r" becomes ":N1**\r"; with
    // keepFront 1, "=73\r" becomes "=**\r".
    if (bytes.size() <= keepFront + 1)
        return bytes;
    return bytes.substr(0, keepFront) + "**" + bytes.substr(bytes.size() - 1);
}

// Resetting to -1 makes a second call on the same descriptor do nothing.
void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

std::string DescribeRequest(const LoggedRequest& e)
{
    // A request keeps its first three bytes and its last one. A reply keeps its first byte and its
    // last one, so a secret "=\r" is shown unchanged.
    std::string request = e.secret ? Masked(e.request, 3) : e.request;
    std::string reply = e.secret && e.reply.size() > 2 ? Masked(e.reply, 1) : e.reply;
    std::string line = std::string(TransportName(e.transport)) + " " + e.peer + " " + Escaped(request) + " -> " +
                       Escaped(reply);
    if (e.fault)
        line += std::string(" [") + FaultName(*e.fault) + "]";
    return line;
}

// Only the I/O thread touches these members once Open has started it, so they need no lock.
struct FakeTracker::Io {
    // Each accepted connection has its own framer, so a request split across two TCP reads is
    // joined before it is served.
    struct Client {
        int fd = -1;
        std::string peer;
        RequestFramer framer;
    };
    // A Target records where a reply goes: the UDP sender's address, or a client id that Send
    // looks up again at send time.
    struct Target {
        Transport transport = Transport::Udp;
        sockaddr_in udpPeer{};
        int clientId = 0;
    };
    struct Pending {
        SteadyClock::time_point due;
        Target target;
        std::string bytes;
    };

    explicit Io(FakeTracker& owner) : owner(owner) {}

    // stop is set before the eventfd write so the loop sees it as soon as poll returns. Without
    // the wake, a poll with no pending replies waits with timeout -1 and would never return to
    // check stop.
    ~Io()
    {
        if (thread.joinable()) {
            stop = true;
            uint64_t one = 1;
            if (write(wakeFd, &one, sizeof one) < 0)
                std::fprintf(stderr, "FakeTracker: cannot wake the I/O thread\n");
            thread.join();
        }
        for (auto& [id, client] : clients)
            CloseFd(client.fd);
        CloseFd(wakeFd);
        CloseFd(udpFd);
        CloseFd(tcpFd);
        CloseFd(pty.master);
        CloseFd(pty.slave);
    }

    void Open(const FakeTrackerOptions& o)
    {
        // The eventfd is non-blocking, so the loop that drains it ends when the count reaches zero
        // instead of blocking.
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd < 0)
            throw Exception("FakeTracker: eventfd failed");
        // If any opener throws, the thread has not started yet. ~Io then runs as the tracker's
        // constructor unwinds and closes whatever was already opened.
        if (o.udpPort != kOff) {
            udpFd = OpenUdp(o.bindAddress, o.udpPort);
            // The port is read back from the socket, so a requested port of 0 reports the port the
            // system chose.
            udpPort = BoundPort(udpFd);
        }
        if (o.tcpPort != kOff) {
            tcpFd = OpenTcpListener(o.bindAddress, o.tcpPort);
            tcpPort = BoundPort(tcpFd);
        }
        if (o.pty)
            pty = OpenPty();
        // The thread starts last because Loop reads the descriptors without any lock.
        thread = std::thread([this] { Run(); });
    }

    void Run()
    {
        // Catching here keeps an exception from leaving the thread function, which would call
        // std::terminate.
        try {
            Loop();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "FakeTracker: I/O thread stopped: %s\n", e.what());
        }
    }

    void Loop()
    {
        std::vector<pollfd> fds;
        std::vector<int> clientIds;
        while (!stop) {
            fds.clear();
            clientIds.clear();
            // These four entries stay at indexes 0 to 3 even when a transport is off, and the
            // dispatch below depends on those positions.
            for (int fd : {wakeFd, udpFd, tcpFd, pty.master})
                fds.push_back({fd, POLLIN, 0}); // a negative fd is skipped by poll
            // clientIds maps each poll entry from index 4 on back to its client id, because map
            // iterators are not stable across erase.
            for (auto& [id, client] : clients) {
                fds.push_back({client.fd, POLLIN, 0});
                clientIds.push_back(id);
            }
            // An interrupted poll just starts another pass.
            if (poll(fds.data(), fds.size(), PollTimeoutMs()) < 0) {
                if (errno == EINTR)
                    continue;
                throw Exception(std::string("poll: ") + std::strerror(errno));
            }
            // Draining the eventfd clears its count; otherwise it would stay readable and poll
            // would return at once forever.
            if (fds[0].revents) {
                uint64_t count;
                while (read(wakeFd, &count, sizeof count) > 0) {
                }
            }
            if (fds[1].revents)
                ReadUdp();
            if (fds[2].revents)
                Accept();
            if (fds[3].revents)
                ReadPty();
            for (size_t i = 0; i < clientIds.size(); ++i) {
                if (fds[4 + i].revents)
                    ReadClient(clientIds[i]);
            }
            // SendDue runs on every pass, including one where poll only timed out because the
            // earliest delayed reply came due.
            SendDue();
        }
    }

    // With no pending replies, poll waits without limit. Otherwise it waits until the earliest due
    // time, rounded up so it does not wake early and spin, and clamped to between 0 and 60000 ms.
    // A reply due in 2.3 ms gives 3; one already late gives 0.
    int PollTimeoutMs() const
    {
        if (pending.empty())
            return -1;
        auto first = std::min_element(pending.begin(), pending.end(),
                                      [](const Pending& a, const Pending& b) { return a.due < b.due; });
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(first->due - SteadyClock::now()).count();
        return static_cast<int>(std::clamp<int64_t>(wait, 0, 60000));
    }

    void ReadUdp()
    {
        // Room for the largest datagram: a point upload's raw block can fill one.
        std::vector<char>& buffer = udpBuffer;
        // The loop reads until recvfrom fails, which on this non-blocking socket happens once the
        // queue is empty, so one wake drains every waiting datagram.
        for (;;) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            ssize_t n = recvfrom(udpFd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&peer), &len);
            if (n < 0)
                return;
            Target target{Transport::Udp, peer, 0};
            // RawBlockWanted is checked again for each datagram, after the previous one was
            // served. A datagram that follows a request asking for a raw block therefore reaches
            // the device whole.
            if (owner.RawBlockWanted() > 0) {
                // The raw block of a point upload: the whole datagram, unframed.
                Deliver(target,
                        owner.Serve(Transport::Udp, PeerText(peer), std::string(buffer.data(), static_cast<size_t>(n))));
                continue;
            }
            // Each datagram stands alone: a request never continues in the next one.
            RequestFramer framer;
            for (const std::string& request : framer.Feed({buffer.data(), static_cast<size_t>(n)}))
                Deliver(target, owner.Serve(Transport::Udp, PeerText(peer), request));
        }
    }

    // Only one connection is accepted per pass. Any others keep the listener readable and are
    // taken on the next poll.
    void Accept()
    {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = accept4(tcpFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        int one = 1;
        // TCP_NODELAY sends each short reply at once instead of holding it back to join later
        // bytes.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Ids start at 1 and only grow, so a closed client's id is never reused.
        Client& client = clients[++lastClientId];
        client.fd = fd;
        client.peer = PeerText(peer);
    }

    void ReadClient(int id)
    {
        Client& client = clients.at(id);
        char buffer[1024];
        ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
        // A read of 0 means the peer closed; any error other than EAGAIN or EINTR also ends the
        // client. After erase, replies still aimed at that id are dropped by Send.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            CloseFd(client.fd);
            clients.erase(id);
            return;
        }
        if (n < 0)
            return;
        Target target{Transport::Tcp, {}, id};
        for (const std::string& request : client.framer.Feed({buffer, static_cast<size_t>(n)})) {
            Deliver(target, owner.Serve(Transport::Tcp, client.peer, request));
            // After each request, if the device now wants a raw block of that size, the framer is
            // told so before it handles the rest of the same read.
            if (const size_t raw = owner.RawBlockWanted())
                client.framer.ExpectRaw(raw);
        }
    }

    void ReadPty()
    {
        char buffer[1024];
        ssize_t n = read(pty.master, buffer, sizeof buffer);
        // An empty read or a failed one is ignored and the pty stays in the poll set.
        if (n <= 0)
            return;
        Target target{Transport::Pty, {}, 0};
        for (const std::string& request : ptyFramer.Feed({buffer, static_cast<size_t>(n)})) {
            Deliver(target, owner.Serve(Transport::Pty, pty.path, request));
            if (const size_t raw = owner.RawBlockWanted())
                ptyFramer.ExpectRaw(raw);
        }
    }

    void Deliver(const Target& target, const Outcome& outcome)
    {
        // Every send of one outcome gets the same due time, and SendDue's stable sort keeps them
        // in the order they were queued.
        for (const std::string& bytes : outcome.sends) {
            if (outcome.delayMs > 0)
                pending.push_back({SteadyClock::now() + std::chrono::milliseconds(outcome.delayMs), target, bytes});
            else
                Send(target, bytes);
        }
    }

    void SendDue()
    {
        auto now = SteadyClock::now();
        // The sort is stable so that replies with the same due time, such as a duplicated pair,
        // keep their order. Due entries are copied out and erased before sending, so each one is
        // sent exactly once.
        std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
        auto firstLater = std::find_if(pending.begin(), pending.end(), [now](const Pending& p) { return p.due > now; });
        std::vector<Pending> due(pending.begin(), firstLater);
        pending.erase(pending.begin(), firstLater);
        for (const Pending& p : due)
            Send(p.target, p.bytes);
    }

    // Sends without blocking the I/O thread; a peer that cannot take the bytes loses them.
    void Send(const Target& target, const std::string& bytes)
    {
        switch (target.transport) {
        case Transport::Udp:
            // The UDP reply goes to the address the request came from, which was captured at
            // receive time.
            sendto(udpFd, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&target.udpPeer),
                   sizeof target.udpPeer);
            break;
        case Transport::Tcp: {
            auto it = clients.find(target.clientId);
            if (it != clients.end())
                send(it->second.fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            break;
        }
        case Transport::Pty:
            // A full pty buffer (EAGAIN) loses the reply without a message; any other failure is
            // printed.
            if (write(pty.master, bytes.data(), bytes.size()) < 0 && errno != EAGAIN)
                std::fprintf(stderr, "FakeTracker: pty write failed: %s\n", std::strerror(errno));
            break;
        }
    }

    FakeTracker& owner;
    std::thread thread;
    // stop is atomic because the destructor writes it on another thread while Loop reads it.
    std::atomic<bool> stop{false};
    int wakeFd = -1;
    int udpFd = -1;
    int tcpFd = -1;
    Pty pty;
    int udpPort = kOff;
    int tcpPort = kOff;
    std::map<int, Client> clients;
    int lastClientId = 0;
    RequestFramer ptyFramer;
    std::vector<char> udpBuffer = std::vector<char>(65536);
    std::vector<Pending> pending;
};

// The clock mode is set before Open, so the I/O thread never serves a request while the clock is
// still in its default mode.
FakeTracker::FakeTracker(const FakeTrackerOptions& options)
    : device_(options.device), onRequest_(options.onRequest), io_(std::make_unique<Io>(*this))
{
    if (options.manualTime)
        device_.Clock().SetManual(true);
    else
        device_.Clock().SetSpeed(options.timeSpeed);
    io_->Open(options);
}

FakeTracker::~FakeTracker()
{
    // The explicit reset joins the I/O thread before any other member is destroyed.
    io_.reset();
}

int FakeTracker::UdpPort() const
{
    // This is read without the lock: Open sets the port before the thread starts, and nothing
    // changes it afterwards.
    return io_->udpPort;
}

int FakeTracker::TcpPort() const
{
    return io_->tcpPort;
}

std::string FakeTracker::PtyPath() const
{
    return io_->pty.path;
}

void FakeTracker::AddFault(const Fault& fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.Add(fault);
}

void FakeTracker::ClearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.Clear();
}

std::vector<LoggedRequest> FakeTracker::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<std::string> FakeTracker::RequestTexts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> texts;
    for (const LoggedRequest& e : log_)
        texts.push_back(e.request);
    return texts;
}

void FakeTracker::ClearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

bool FakeTracker::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is rechecked after every notification, so spurious wakeups are ignored. The
    // count is measured against the log as it stands, so entries removed by ClearRequests do not
    // count.
    return logged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return log_.size() >= count; });
}

size_t FakeTracker::RawBlockWanted() const
{
    // The I/O thread calls this while not holding the mutex, because Serve has already released
    // it.
    std::lock_guard<std::mutex> lock(mutex_);
    return device_.RawBlockWanted();
}

void FakeTracker::AdvanceTime(int64_t ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    device_.Clock().Advance(ms);
}

void FakeTracker::SetTimeSpeed(double factor)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The speed is set first, so if SetSpeed throws, as the tests expect for a negative factor,
    // manual mode stays as it was.
    device_.Clock().SetSpeed(factor);
    device_.Clock().SetManual(false);
}

FakeTracker::Outcome FakeTracker::Serve(Transport transport, const std::string& peer, const std::string& request)
{
    LoggedRequest entry{transport, peer, request, {}, std::nullopt, false};
    Outcome outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entry.secret = device_.CarriesSecret(request);
        // Take is called for every request, so a fault with a limited count is used up only by
        // requests it matches.
        std::optional<Fault> fault = faults_.Take(request);
        bool refused = fault && fault->kind == FaultKind::Refuse;
        // A refused request never reaches the device, so it is logged and answered with "!\r"
        // without being carried out.
        entry.reply = refused ? "!\r" : device_.Handle(request);
        outcome.sends = {entry.reply};
        if (fault) {
            entry.fault = fault->kind;
            Distort(*fault, outcome);
        }
        // The log keeps the controller's reply from before any distortion, so a dropped reply
        // still shows what would have been sent.
        log_.push_back(entry);
    }
    // The notify and the callback run after the lock is released, so the callback may call public
    // methods without deadlocking.
    logged_.notify_all();
    if (onRequest_)
        onRequest_(entry);
    return outcome;
}

void FakeTracker::Distort(const Fault& fault, Outcome& outcome)
{
    // The reply is copied before sends changes, because Garbage replaces the whole vector.
    std::string reply = outcome.sends.front();
    switch (fault.kind) {
    case FaultKind::Drop:
        outcome.sends.clear();
        break;
    case FaultKind::Delay:
        outcome.delayMs = fault.delayMs;
        break;
    case FaultKind::Duplicate:
        outcome.sends.push_back(reply);
        break;
    case FaultKind::Garbage:
        // The garbage bytes are placed in front of the reply in a single send, so they reach the
        // client in one datagram with the reply.
        outcome.sends = {fault.garbage + reply};
        break;
    case FaultKind::Refuse: // already answered "!"
        break;
    }
}

} // namespace fake
