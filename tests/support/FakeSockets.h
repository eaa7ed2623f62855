#pragma once

#include <netinet/in.h>

#include <string>

namespace fake {

// The POSIX edge of the fake tracker. Each opener returns a non-blocking descriptor and
// raises Exception with the system's reason when it fails.

// A UDP socket bound to address:port (port 0: the system picks one).
int OpenUdp(const std::string& address, int port);
// A listening TCP socket bound to address:port.
int OpenTcpListener(const std::string& address, int port);
// The port a socket is bound to.
int BoundPort(int fd);
// A pseudo-terminal: the master descriptor, the slave's path, and a slave descriptor in
// raw mode that the fake keeps open so the line exists while no client has it open.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
};
Pty OpenPty();
// Makes a descriptor non-blocking.
void SetNonBlocking(int fd);
// "a.b.c.d:port".
std::string PeerText(const sockaddr_in& peer);

} // namespace fake
