#pragma once

// Small POSIX socket helpers shared by the socket streams and the LAN search.

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Owns one file descriptor and closes it when replaced or destroyed.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// The system's text for an errno value.
std::string ErrnoText(int err);

// Resolves an IPv4 host text and port into an address; on failure returns false and a
// reason in `error`.
bool ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& out, std::string& error);

// Dotted-decimal text of an IPv4 address.
std::string AddressText(const sockaddr_in& addr);

// Same address and port.
bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b);

// A non-blocking IPv4 datagram socket bound to `localIp` (empty: every address) and a port
// the system chooses; invalid with a reason in `error` on failure.
UniqueFd OpenUdpSocket(const std::string& localIp, bool broadcast, std::string& error);

// Local port of a bound socket, 0 when it has none.
uint16_t LocalPortOf(int fd);

// A deadline on the steady clock; none means wait without limit.
class Deadline {
public:
    static Deadline Never() { return Deadline(); }
    static Deadline In(int32_t ms);
    // Milliseconds left for poll(): -1 without limit, else 0 or more.
    int Remaining() const;

private:
    std::optional<std::chrono::steady_clock::time_point> at_;
};

enum class WaitResult { Ready, TimedOut, Failed };

// Waits until `fd` shows one of `events` (or an error or hang-up), at most `timeoutMs`
// (-1 without limit). On Failed, `error` holds the reason.
WaitResult WaitFor(int fd, short events, int timeoutMs, std::string& error);
