/*
 * Implements a UDP stream to a single peer on one socket. Connect opens the socket and reuses it
 * if it is already open. The peer address is resolved on the first send or receive and cached in
 * peer_. Read refills rxBuffer_ from the peer's next datagram only when the buffer is empty, then
 * hands its bytes out over one or more reads. SendPacket serves both Write and Broadcast.
 * ReadPacket receives from any sender for callers that need the sender's address, and PurgeRx uses
 * it to drain the socket.
 */
#include "CStreamComm_QevUDP.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

// The limited broadcast address; Broadcast sends to it on the peer's port.
constexpr const char* kBroadcastAddress = "255.255.255.255";

} // namespace

// The host, port and receive time-out are copied from the settings once and are not changed
// afterwards.
CStreamComm_QevUDP::CStreamComm_QevUDP(const StreamSettings& s)
    : CStreamComm(s), host_(s.ip), port_(s.port), receiveTimeoutMs_(s.timeoutMs)
{
}

CStreamComm_QevUDP::~CStreamComm_QevUDP()
{
    Disconnect();
    Log("Disconnect: Done");
}

bool CStreamComm_QevUDP::Connect()
{
    // A socket is opened only when none is open, so a repeated Connect keeps the same socket and
    // local port.
    if (!fd_.Valid()) {
        std::string error;
        UniqueFd fd = OpenUdpSocket("", true, error);
        if (!fd.Valid()) {
            LogException("Connect", error);
            return false;
        }
        fd_ = std::move(fd);
    }
    Log("Connect: Done");
    return true;
}

void CStreamComm_QevUDP::Disconnect()
{
    // Buffered bytes belong to the old socket, so they are dropped together with it.
    DropBuffered();
    fd_.Reset();
}

bool CStreamComm_QevUDP::IsDisconnected()
{
    return !fd_.Valid();
}

bool CStreamComm_QevUDP::PeerAddress(sockaddr_in& out, std::string& error)
{
    // The address is resolved on first use and then reused. A failed resolution is not cached, so
    // the next call tries again.
    if (!peer_) {
        sockaddr_in resolved{};
        if (!ResolveIPv4(host_, port_, resolved, error))
            return false;
        peer_ = resolved;
    }
    out = *peer_;
    return true;
}

// Waits for the next datagram from the peer and buffers it; false (with the reason
// logged when it is a fault) when none comes in time.
bool CStreamComm_QevUDP::ReceiveFromPeer(const std::string& label)
{
    std::string error;
    sockaddr_in peer{};
    if (!PeerAddress(peer, error)) {
        LogException(label, error);
        return false;
    }
    // A time-out of 0 or less means waiting without limit. Otherwise one deadline covers every
    // datagram skipped below, so stray senders cannot stretch the wait.
    const Deadline deadline = receiveTimeoutMs_ > 0 ? Deadline::In(receiveTimeoutMs_) : Deadline::Never();
    for (;;) {
        WaitResult w = WaitFor(fd_.Get(), POLLIN, deadline.Remaining(), error);
        if (w == WaitResult::TimedOut)
            return false;
        if (w == WaitResult::Failed) {
            LogException(label, error);
            return false;
        }
        uint8_t buf[kBufferSize];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // MSG_TRUNC makes recvfrom report the datagram's full length even when it exceeded buf.
        // That is how an oversized datagram is told apart from one that just fits.
        ssize_t n = ::recvfrom(fd_.Get(), buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            LogException(label, ErrnoText(errno));
            return false;
        }
        // A datagram from any other address or port is discarded, and the wait goes on.
        if (!SameEndpoint(from, peer))
            continue;
        if (n > static_cast<ssize_t>(kBufferSize)) {
            LogException(label, ErrnoText(EMSGSIZE));
            return false;
        }
        // An empty datagram from the peer ends the read with false and nothing logged.
        if (n == 0)
            return false;
        rxBuffer_.assign(buf, buf + n);
        return true;
    }
}

bool CStreamComm_QevUDP::Read(uint8_t* buffer, uint32_t count, uint32_t* done)
{
    // A new datagram is fetched only when the previous one is used up, which keeps two datagrams
    // from mixing in one read.
    if (rxBuffer_.empty()) {
        if (IsDisconnected()) {
            Log("Read: Disconnected");
            SetDone(done, 0);
            return false;
        }
        if (!ReceiveFromPeer("Read")) {
            SetDone(done, 0);
            return false;
        }
    }
    // Example: a 10-byte datagram read with count 4 gives 4 bytes and keeps 6. A following read
    // with count 8 returns those 6 with done 6 and true, without waiting for more.
    const uint32_t k = std::min<uint32_t>(count, static_cast<uint32_t>(rxBuffer_.size()));
    std::copy_n(rxBuffer_.begin(), k, buffer);
    rxBuffer_.erase(rxBuffer_.begin(), rxBuffer_.begin() + k);
    SetDone(done, k);
    return true;
}

bool CStreamComm_QevUDP::Write(const uint8_t* buffer, uint32_t count, uint32_t* done)
{
    return SendPacket(false, buffer, count, done, std::string());
}

bool CStreamComm_QevUDP::SendPacket(bool broadcast, const uint8_t* data, uint32_t count, uint32_t* done,
                                    const std::string& text)
{
    // For a write, the bytes are copied up front. For a broadcast, they are taken from text only
    // after the address has resolved.
    std::vector<uint8_t> bytes;
    if (!broadcast)
        bytes.assign(data, data + count);
    if (IsDisconnected()) {
        Log("Write: Disconnected");
        SetDone(done, 0);
        return false;
    }
    const std::string label = broadcast ? "Broadcast" : "Write";
    std::string error;
    sockaddr_in to{};
    // A broadcast resolves the fixed address each time, while a write uses the cached peer
    // address.
    const bool resolved = broadcast ? ResolveIPv4(kBroadcastAddress, port_, to, error) : PeerAddress(to, error);
    if (!resolved) {
        LogException(label, error);
        SetDone(done, 0);
        return false;
    }
    if (broadcast)
        bytes.assign(text.begin(), text.end());
    if (::sendto(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) < 0) {
        LogException(label, ErrnoText(errno));
        SetDone(done, 0);
        return false;
    }
    // For a broadcast, count is 0 and done is null, so nothing is reported.
    SetDone(done, count);
    return true;
}

bool CStreamComm_QevUDP::Broadcast(const std::string& text)
{
    return SendPacket(true, nullptr, 0, nullptr, text);
}

void CStreamComm_QevUDP::ResetForTransaction()
{
    // Closing and reopening gives the next transaction a new socket, so replies sent to the old
    // local port are not received. If the reopen fails, the stream stays disconnected, which the
    // next read or write reports.
    Disconnect();
    Connect();
}

void CStreamComm_QevUDP::DropBuffered()
{
    rxBuffer_.clear();
    // shrink_to_fit also gives up the buffer's capacity, not just its contents.
    rxBuffer_.shrink_to_fit();
}

void CStreamComm_QevUDP::PurgeRx()
{
    DropBuffered();
    if (IsDisconnected()) {
        Log("PurgeRx: Disconnected");
        return;
    }
    // Drains without waiting: each pass takes one datagram from any sender, and the loop ends once
    // nothing is returned.
    while (!ReadPacket(nullptr, nullptr, true).empty()) {
    }
}

std::vector<uint8_t> CStreamComm_QevUDP::ReadPacket(std::string* peerAddress, uint16_t* peerPort, bool noWait)
{
    auto nothing = [&] {
        if (peerAddress != nullptr)
            peerAddress->clear();
        if (peerPort != nullptr)
            *peerPort = 0;
        return std::vector<uint8_t>();
    };
    if (IsDisconnected()) {
        Log("Read: Disconnected");
        return nothing();
    }
    // Without waiting, the non-blocking receive below says by itself whether anything is there.
    if (!noWait) {
        std::string error;
        // A negative time-out is treated as 0, so the poll returns at once instead of waiting
        // without limit.
        WaitResult w = WaitFor(fd_.Get(), POLLIN, std::max<int32_t>(receiveTimeoutMs_, 0), error);
        if (w == WaitResult::TimedOut)
            return nothing();
        if (w == WaitResult::Failed) {
            LogException("ReadPacket", error);
            return nothing();
        }
    }
    std::vector<uint8_t> bytes(kBufferSize);
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = ::recvfrom(fd_.Get(), bytes.data(), bytes.size(), MSG_TRUNC | MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&from), &fromLen);
    // Errors other than EAGAIN and EINTR are logged, as are oversized datagrams. Every failure,
    // including an empty datagram, returns an empty array with the out-parameters cleared.
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        LogException("ReadPacket", ErrnoText(errno));
    else if (n > static_cast<ssize_t>(kBufferSize))
        LogException("ReadPacket", ErrnoText(EMSGSIZE));
    if (n <= 0 || n > static_cast<ssize_t>(kBufferSize))
        return nothing();
    // Trims the kBufferSize array down to the datagram's length.
    bytes.resize(static_cast<size_t>(n));
    if (peerAddress != nullptr)
        *peerAddress = AddressText(from);
    if (peerPort != nullptr)
        *peerPort = ntohs(from.sin_port);
    return bytes;
}
