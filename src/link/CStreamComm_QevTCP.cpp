/*
 * Implements the TCP client stream on a non-blocking socket. Connect resolves the settings'
 * address and opens the socket within the connect time-out. Every read and write first runs
 * IsDisconnected, which pulls whatever has arrived into input_ through TakeAvailable and
 * ReceiveSome. Read waits until input_ holds the full count and then hands it out, so partial data
 * stays buffered for the next read. The socket is closed as soon as the peer ends the connection,
 * while bytes already buffered stay readable.
 */
#include "CStreamComm_QevTCP.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

// Error text used both when recv reports the peer's orderly close and when a read or write finds
// the socket already closed.
constexpr const char* kClosedGracefully = "Connection Closed Gracefully.";

// Opens a connection to `to` within `timeoutMs`; invalid with `error` set on failure.
UniqueFd ConnectWithin(const sockaddr_in& to, int32_t timeoutMs, std::string& error)
{
    // The socket is non-blocking from the start, so connect returns at once with EINPROGRESS and
    // the deadline below bounds the wait. The same flag keeps the later recv and send calls from
    // blocking.
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        error = ErrnoText(errno);
        return fd;
    }
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) {
            error = ErrnoText(errno);
            return UniqueFd();
        }
        const Deadline deadline = Deadline::In(timeoutMs);
        WaitResult w;
        // Writable means the handshake has finished one way or another, and SO_ERROR tells which.
        // The loop continues only while the pending error is still EINPROGRESS, each time with
        // what is left of the same deadline.
        while ((w = WaitFor(fd.Get(), POLLOUT, deadline.Remaining(), error)) == WaitResult::Ready) {
            int soError = 0;
            socklen_t len = sizeof soError;
            if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
                soError = errno;
            if (soError == 0)
                break;
            if (soError != EINPROGRESS) {
                error = ErrnoText(soError);
                return UniqueFd();
            }
        }
        // A time-out gets the ETIMEDOUT text; a failed wait keeps the text WaitFor wrote into
        // error.
        if (w == WaitResult::TimedOut)
            error = ErrnoText(ETIMEDOUT);
        if (w != WaitResult::Ready)
            return UniqueFd();
    }
    // Nagle is turned off so that short request frames leave at once instead of being held back to
    // merge with later data.
    int on = 1;
    if (::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
        error = ErrnoText(errno);
        return UniqueFd();
    }
    return fd;
}

} // namespace

CStreamComm_QevTCP::CStreamComm_QevTCP(const StreamSettings& s, TcpTimeouts timeouts)
    : CStreamComm(s), timeouts_(timeouts)
{
}

CStreamComm_QevTCP::~CStreamComm_QevTCP()
{
    Disconnect();
    Log("Disconnect: Done");
}

bool CStreamComm_QevTCP::Connect()
{
    // Unlike the UDP stream, a second Connect on an open connection is refused rather than reused.
    if (fd_.Valid()) {
        LogException("Connect", "Already connected.");
        return false;
    }
    // Port 0 cannot be dialled, so it is rejected before any address resolution.
    if (settings.port == 0) {
        LogException("Connect", "A port number is required.");
        return false;
    }
    std::string error;
    sockaddr_in to{};
    if (!ResolveIPv4(settings.ip, settings.port, to, error)) {
        LogException("Connect", error);
        return false;
    }
    UniqueFd fd = ConnectWithin(to, timeouts_.connectMs, error);
    if (!fd.Valid()) {
        LogException("Connect", error);
        return false;
    }
    fd_ = std::move(fd);
    // Otherwise bytes left from an earlier connection would be read as the start of this
    // connection's replies.
    input_.clear();
    Log("Connect: Done");
    return true;
}

void CStreamComm_QevTCP::Disconnect()
{
    fd_.Reset();
}

bool CStreamComm_QevTCP::ReceiveSome(std::string& error)
{
    uint8_t buf[4096];
    for (;;) {
        // One non-blocking receive of up to 4096 bytes. Callers wait for readiness first, so
        // EAGAIN here only means the readiness was spurious; it counts as success with nothing
        // added.
        ssize_t n = ::recv(fd_.Get(), buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            input_.insert(input_.end(), buf, buf + n);
            return true;
        }
        // A return of 0 is the peer's orderly close. The socket is closed, but input_ keeps its
        // bytes so they can still be read.
        if (n == 0) {
            error = kClosedGracefully;
            fd_.Reset();
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return true;
        error = ErrnoText(errno);
        fd_.Reset();
        return false;
    }
}

void CStreamComm_QevTCP::TakeAvailable()
{
    std::string error;
    // Polls with a zero time-out and keeps receiving while data is ready. It stops when a receive
    // adds nothing or the connection ended. Errors are dropped because the closed socket itself
    // shows the outcome to IsDisconnected.
    while (fd_.Valid() && WaitFor(fd_.Get(), POLLIN, 0, error) == WaitResult::Ready) {
        const size_t before = input_.size();
        if (!ReceiveSome(error) || input_.size() == before)
            break;
    }
}

bool CStreamComm_QevTCP::IsDisconnected()
{
    TakeAvailable();
    // Both conditions are needed: a closed connection that still has unread bytes counts as
    // connected until they are read.
    return !fd_.Valid() && input_.empty();
}

bool CStreamComm_QevTCP::Read(uint8_t* buffer, uint32_t count, uint32_t* done)
{
    if (IsDisconnected()) {
        Log("Read: Disconnected");
        SetDone(done, 0);
        return false;
    }
    // Each wait allows readMs of silence, and the limit starts again after every arrival. Example:
    // count 10 with 4 bytes buffered; an arrival of 3 bytes and then another of 3 end the loop,
    // and all 10 go out at once.
    while (input_.size() < count) {
        std::string error;
        // The peer closed partway through the read. The partial bytes stay in input_, and the read
        // fails with done 0.
        if (!fd_.Valid()) {
            LogException("Read", kClosedGracefully);
            SetDone(done, 0);
            return false;
        }
        WaitResult w = WaitFor(fd_.Get(), POLLIN, timeouts_.readMs, error);
        if (w == WaitResult::TimedOut) {
            Log("Read: Timeout");
            SetDone(done, 0);
            return false;
        }
        if (w == WaitResult::Failed || !ReceiveSome(error)) {
            LogException("Read", error);
            SetDone(done, 0);
            return false;
        }
    }
    // All or nothing: exactly count bytes leave the buffer, and any extra bytes wait for the next
    // read.
    std::copy_n(input_.begin(), count, buffer);
    input_.erase(input_.begin(), input_.begin() + count);
    SetDone(done, count);
    return true;
}

bool CStreamComm_QevTCP::Write(const uint8_t* buffer, uint32_t count, uint32_t* done)
{
    if (IsDisconnected()) {
        Log("Write: Disconnected");
        SetDone(done, 0);
        return false;
    }
    uint32_t sent = 0;
    std::string error;
    while (sent < count) {
        if (!fd_.Valid()) {
            error = kClosedGracefully;
            break;
        }
        // MSG_NOSIGNAL keeps a send on a connection the peer has reset from raising SIGPIPE. A
        // partial send just advances sent, and the loop sends the rest.
        ssize_t n = ::send(fd_.Get(), buffer + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            error = ErrnoText(errno);
            break;
        }
        // With -1, the wait for send space has no time limit; only a failed wait ends it.
        if (WaitFor(fd_.Get(), POLLOUT, -1, error) == WaitResult::Failed)
            break;
    }
    // Even when some bytes went out, a failure reports done 0, as the base contract requires for a
    // false result.
    if (sent < count) {
        LogException("Write", error);
        SetDone(done, 0);
        return false;
    }
    SetDone(done, count);
    return true;
}

void CStreamComm_QevTCP::PurgeRx()
{
    // Only the user-space buffer is cleared; nothing is received here.
    input_.clear();
}
