#pragma once

#include "CStreamComm.h"
#include "SocketUtil.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One UDP socket to one peer, read as a byte stream: each datagram is buffered and
// handed out over as many reads as the reader needs; a read never mixes two datagrams.
// Only datagrams from the peer's address and port are taken; others are dropped, so no
// other host can answer for the tracker.
class CStreamComm_QevUDP : public CStreamComm {
public:
    // Size of the receive array; a longer datagram fails the read.
    static constexpr uint32_t kBufferSize = 128;

    explicit CStreamComm_QevUDP(const StreamSettings& s);
    ~CStreamComm_QevUDP() override;

    bool Connect() override;
    void Disconnect() override;
    bool IsDisconnected() override;
    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override;
    bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) override;
    // A fresh socket on a new local port with nothing buffered.
    void ResetForTransaction() override;
    // Empties the buffer and drops the datagrams already waiting, without waiting.
    void PurgeRx() override;

    // The common send step: `count` bytes at `data` to the peer, or, when `broadcast` is
    // set, `text` to the limited broadcast address on the peer's port.
    bool SendPacket(bool broadcast, const uint8_t* data, uint32_t count, uint32_t* done,
                    const std::string& text);
    // One datagram from any sender, or an empty array; waits the receive time-out unless
    // `noWait` (a time-out of 0 also takes only what is waiting).
    std::vector<uint8_t> ReadPacket(std::string* peerAddress, uint16_t* peerPort, bool noWait);
    bool Broadcast(const std::string& text);

    // The socket for a caller that waits on several streams at once; -1 while closed.
    int Socket() const { return fd_.Get(); }
    // Forgets the buffered datagram; for a caller that already knows none is waiting.
    void DropBuffered();

    // The socket's local port; 0 while closed.
    uint16_t LocalPort() const { return LocalPortOf(fd_.Get()); }

private:
    bool ReceiveFromPeer(const std::string& label);
    // The peer's address, resolved once and kept: the host text never changes.
    bool PeerAddress(sockaddr_in& out, std::string& error);

    UniqueFd fd_;
    std::string host_;
    uint16_t port_;
    int32_t receiveTimeoutMs_;
    std::vector<uint8_t> rxBuffer_;
    std::optional<sockaddr_in> peer_;
};
