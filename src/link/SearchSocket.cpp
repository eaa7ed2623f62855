/*
 * Runs one UDP socket of the LAN search together with a listener thread that waits in poll on the
 * socket and on an eventfd. Stop writes to the eventfd to wake the listener, joins the thread and
 * then closes the socket. Only after that may the collected replies be read.
 */
#include "SearchSocket.h"

#include "foundation/Exception.h"
#include "foundation/TimeUtil.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

void CollectReply(ReplyList& list, std::vector<uint8_t> bytes, std::string senderIp)
{
    list.push_back(BroadcastReply{std::move(bytes), std::move(senderIp)});
}

SearchSocket::SearchSocket(const std::string& localAddress) : localAddress_(localAddress)
{
    std::string error;
    fd_ = OpenUdpSocket(localAddress, true, error);
    if (!fd_.Valid())
        throw Exception("Broadcast: cannot open a socket on " + localAddress + ": " + error);
    // The eventfd exists only to wake the poll in Listen, and it is made before the thread starts.
    wake_.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.Valid())
        throw Exception("Broadcast: " + ErrnoText(errno));
    // Started last: if anything above throws, no thread is running and the members close their
    // descriptors.
    listener_ = std::thread([this] { Listen(); });
}

SearchSocket::~SearchSocket()
{
    Stop();
}

void SearchSocket::Listen()
{
    try {
        std::vector<uint8_t> buf(kBufferSize);
        pollfd fds[2] = {{fd_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}};
        for (;;) {
            // Waits with no time-out; only a wake, a datagram or a poll error moves the loop on.
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // A wake ends the loop even when datagrams are still queued; those are not collected.
            if (fds[1].revents != 0)
                return;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // MSG_DONTWAIT keeps the thread from blocking on a false readiness. A failed receive
            // is skipped. A datagram longer than kBufferSize keeps only its first 8192 bytes.
            ssize_t n = ::recvfrom(fd_.Get(), buf.data(), buf.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &len);
            if (n >= 0)
                CollectReply(replies_, std::vector<uint8_t>(buf.begin(), buf.begin() + n), AddressText(from));
        }
    } catch (...) {
        // The search reads what was collected so far; a failing listener only stops early.
        ExceptionHook();
    }
}

void SearchSocket::Send(const std::string& text, const std::string& target, uint16_t port) const
{
    std::string error;
    sockaddr_in to{};
    if (!ResolveIPv4(target, port, to, error))
        throw Exception("Broadcast: " + error);
    if (::sendto(fd_.Get(), text.data(), text.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) < 0)
        throw Exception("Broadcast: cannot send from " + localAddress_ + ": " + ErrnoText(errno));
}

void SearchSocket::Stop()
{
    if (!listener_.joinable())
        return;
    const uint64_t one = 1;
    // The eventfd is non-blocking and never full here, so the write cannot fail.
    (void)!::write(wake_.Get(), &one, sizeof one);
    listener_.join();
    // The socket closes only after the join, so the listener never polls a closed descriptor.
    fd_.Reset();
}
