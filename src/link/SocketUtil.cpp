/*
 * Implements the shared socket helpers: descriptor ownership, errno and address text, IPv4
 * resolution, a bound UDP socket that can broadcast, and a steady-clock deadline whose remainder
 * feeds poll time-outs in WaitFor.
 */
#include "SocketUtil.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // The self-check keeps x = std::move(x) from closing the descriptor that x still owns.
    if (this != &other) {
        // Reset closes the old descriptor first and then takes other's; other is emptied so it
        // does not close that descriptor again.
        Reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

void UniqueFd::Reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

std::string ErrnoText(int err)
{
    char buf[256];
    // This is the GNU strerror_r, which returns a pointer into buf or to a static string; either
    // one is copied into the result.
    return strerror_r(err, buf, sizeof buf);
}

bool ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out, std::string& error)
{
    if (host.empty()) {
        error = "Host name is empty";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // No service is given, so only the first IPv4 result's address is used, and the port is set
    // afterwards.
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        // EAI_SYSTEM means the cause is in errno; every other code has its own text from
        // gai_strerror.
        error = rc == EAI_SYSTEM ? ErrnoText(errno) : gai_strerror(rc);
        return false;
    }
    std::memcpy(&out, found->ai_addr, sizeof out);
    ::freeaddrinfo(found);
    // The port is stored in network byte order: for example, 11880 becomes the bytes 0x2E 0x68.
    out.sin_port = htons(port);
    return true;
}

std::string AddressText(const sockaddr_in& addr)
{
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, buf, sizeof buf);
    return buf;
}

bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

UniqueFd OpenUdpSocket(const std::string& localIp, bool broadcast, std::string& error)
{
    // The UniqueFd closes the socket on every early return below.
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        error = ErrnoText(errno);
        return fd;
    }
    int on = broadcast ? 1 : 0;
    if (::setsockopt(fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        error = ErrnoText(errno);
        return UniqueFd();
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // INADDR_ANY stays when localIp is empty, and port 0 lets bind choose a free port.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!localIp.empty() && ::inet_pton(AF_INET, localIp.c_str(), &local.sin_addr) != 1) {
        error = "Invalid local address " + localIp;
        return UniqueFd();
    }
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error = ErrnoText(errno);
        return UniqueFd();
    }
    return fd;
}

uint16_t LocalPortOf(int fd)
{
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    return ntohs(local.sin_port);
}

Deadline Deadline::In(int32_t ms)
{
    Deadline d;
    d.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return d;
}

int Deadline::Remaining() const
{
    if (!at_)
        return -1;
    // Rounds up, so 0.3 ms left gives 1 rather than an early 0. Once the deadline has passed it
    // gives 0, which makes poll return at once.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*at_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

WaitResult WaitFor(int fd, short events, int timeoutMs, std::string& error)
{
    pollfd p{fd, events, 0};
    for (;;) {
        // A retry after EINTR waits the full timeoutMs again, so interrupted waits can last longer
        // in total.
        int rc = ::poll(&p, 1, timeoutMs);
        if (rc > 0)
            return WaitResult::Ready;
        if (rc == 0)
            return WaitResult::TimedOut;
        if (errno != EINTR) {
            error = ErrnoText(errno);
            return WaitResult::Failed;
        }
    }
}
