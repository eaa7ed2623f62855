/*
 * Implements the test peers declared in LinkTestUtil.h. StreamLogCapture is a static capture of
 * stream log lines, installed through StreamLogHook. RawUdpPeer is a bound UDP socket that sends
 * datagrams and receives them with a poll timeout. PtyPair opens a pseudo-terminal pair, and
 * SearchResponder runs a thread that answers search requests until its destructor signals an
 * eventfd.
 */
#include "LinkTestUtil.h"

#include "link/CStreamComm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

// Hook is a static function with no object, so the lines it appends live in static storage shared
// by every capture.
std::mutex StreamLogCapture::mutex_;
std::vector<std::string> StreamLogCapture::lines_;

StreamLogCapture::StreamLogCapture()
{
    // Clearing first drops lines left behind by an earlier capture, since the storage is shared.
    Clear();
    StreamLogHook = &Hook;
}

StreamLogCapture::~StreamLogCapture()
{
    StreamLogHook = nullptr;
}

void StreamLogCapture::Hook(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> StreamLogCapture::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void StreamLogCapture::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

RawUdpPeer::RawUdpPeer(const std::string& ip, uint16_t port)
{
    // Port 0 lets the kernel choose a free port, which Port() then reads back from the socket.
    fd_.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &local.sin_addr);
    if (!fd_.Valid() || ::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        throw std::runtime_error("RawUdpPeer: cannot bind " + ip);
}

void RawUdpPeer::SendTo(uint16_t port, const std::string& bytes, const std::string& ip) const
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
    if (::sendto(fd_.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        throw std::runtime_error("RawUdpPeer: send failed");
}

bool RawUdpPeer::Receive(std::string& bytes, uint16_t& fromPort, int timeoutMs) const
{
    std::string ip;
    return Receive(bytes, fromPort, ip, timeoutMs);
}

bool RawUdpPeer::Receive(std::string& bytes, uint16_t& fromPort, std::string& fromIp, int timeoutMs) const
{
    pollfd p{fd_.Get(), POLLIN, 0};
    // A timeout (0) and a poll error (-1) both report that no datagram came.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    // The 9000-byte buffer holds any datagram these tests send; recvfrom would truncate a longer
    // one.
    char buf[9000];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_.Get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0)
        return false;
    bytes.assign(buf, static_cast<size_t>(n));
    fromPort = ntohs(from.sin_port);
    fromIp = AddressText(from);
    return true;
}

PtyPair::PtyPair()
{
    master_.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master_.Valid() || ::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0)
        throw std::runtime_error("PtyPair: no pseudo-terminal");
    const std::string full = ::ptsname(master_.Get());
    // ptsname gives "/dev/pts/N"; stripping "/dev/" leaves the relative name the serial stream
    // expects, such as "pts/3".
    slaveName_ = full.substr(std::string("/dev/").size());
}

SearchResponder::SearchResponder(const std::vector<std::string>& voices, Answer answer) : answer_(std::move(answer))
{
    for (const std::string& ip : voices)
        voices_.emplace_back(ip, std::make_unique<RawUdpPeer>(ip));
    // The eventfd is the stop signal, so it is created before the thread starts polling it.
    wake_.Reset(::eventfd(0, EFD_CLOEXEC));
    thread_ = std::thread([this] { Run(); });
}

SearchResponder::~SearchResponder()
{
    const uint64_t one = 1;
    (void)!::write(wake_.Get(), &one, sizeof one);
    thread_.join();
}

std::vector<std::string> SearchResponder::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void SearchResponder::Run()
{
    std::map<std::string, int> counts;
    for (;;) {
        pollfd wake{wake_.Get(), POLLIN, 0};
        // A zero timeout only checks for the stop signal, without blocking.
        if (::poll(&wake, 1, 0) > 0)
            return;
        std::string bytes, fromIp;
        uint16_t fromPort = 0;
        // Requests are read only on the first voice's socket; the 5 ms wait keeps the stop check
        // frequent.
        if (!voices_.front().second->Receive(bytes, fromPort, fromIp, 5))
            continue;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(fromIp + ":" + bytes);
        }
        // counts[fromIp]++ passes 0 for a sender's first request, then 1, 2 and so on. Each
        // datagram is sent from every voice whose address matches d.voice, back to the requester's
        // address and port.
        for (const Datagram& d : answer_(fromIp, counts[fromIp]++)) {
            for (const auto& [ip, peer] : voices_) {
                if (ip == d.voice)
                    peer->SendTo(fromPort, d.bytes, fromIp);
            }
        }
    }
}
