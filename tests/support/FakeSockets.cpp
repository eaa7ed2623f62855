/*
 * Provides POSIX helpers for the fake tracker: bound non-blocking IPv4 UDP and TCP sockets, a
 * query for the bound port, a raw pseudo-terminal pair, and formatting of peer addresses. Each
 * failure throws Exception with the text of errno. Every error path closes the descriptors it
 * opened before throwing.
 */
#include "support/FakeSockets.h"

#include "foundation/Exception.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fake {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    // The message reads errno at throw time, so callers that close a descriptor first must save
    // errno and restore it.
    throw Exception("FakeTracker: " + what + ": " + std::strerror(errno));
}

sockaddr_in MakeAddress(const std::string& address, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // A port outside 0 to 65535, or text that is not a dotted IPv4 address, is refused here,
    // before any socket exists.
    if (port < 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1)
        throw Exception("FakeTracker: bad address " + address + ":" + std::to_string(port));
    return a;
}

int BoundSocket(int type, const std::string& address, int port)
{
    sockaddr_in a = MakeAddress(address, port);
    int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("socket");
    int one = 1;
    // A TCP port left in TIME_WAIT by the previous run must not block the next one.
    if (type == SOCK_STREAM)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the system choose, and BoundPort reports the port it chose.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        Fail("bind " + address + ":" + std::to_string(port));
    }
    return fd;
}

} // namespace

int OpenUdp(const std::string& address, int port)
{
    return BoundSocket(SOCK_DGRAM, address, port);
}

int OpenTcpListener(const std::string& address, int port)
{
    int fd = BoundSocket(SOCK_STREAM, address, port);
    // The backlog is 8 pending connections.
    if (listen(fd, 8) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        Fail("listen");
    }
    return fd;
}

int BoundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        Fail("getsockname");
    return ntohs(a.sin_port);
}

Pty OpenPty()
{
    Pty pty;
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0)
        Fail("posix_openpt");
    char name[128];
    // grantpt and unlockpt must succeed before the slave can be opened by the name from ptsname_r.
    if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 || ptsname_r(pty.master, name, sizeof name) != 0) {
        int saved = errno;
        close(pty.master);
        errno = saved;
        Fail("pseudo-terminal set-up");
    }
    pty.path = name;
    pty.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (pty.slave < 0 || tcgetattr(pty.slave, &t) != 0) {
        int saved = errno;
        if (pty.slave >= 0)
            close(pty.slave);
        close(pty.master);
        errno = saved;
        Fail("open " + pty.path);
    }
    // Raw: no echo of replies back into the fake, no CR to NL translation.
    cfmakeraw(&t);
    // Only the slave side gets raw mode. The master is made non-blocking so polling it does not
    // stall.
    tcsetattr(pty.slave, TCSANOW, &t);
    SetNonBlocking(pty.master);
    return pty;
}

void SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    // If reading the flags fails, the descriptor is left as it was, without an error.
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::string PeerText(const sockaddr_in& peer)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

} // namespace fake
