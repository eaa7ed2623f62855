#pragma once

#include "CStreamComm.h"
#include "SocketUtil.h"

#include <cstdint>
#include <deque>

// Fixed time-outs of the TCP stream; tests may shorten them.
struct TcpTimeouts {
    int32_t connectMs = 2000;
    int32_t readMs = 3000; // silence allowed between two arrivals during one read
};

// One TCP client connection (Nagle off). A read delivers all bytes asked for or none;
// bytes received but not yet read wait in an input buffer that survives failed reads.
// Writes never raise SIGPIPE.
class CStreamComm_QevTCP : public CStreamComm {
public:
    explicit CStreamComm_QevTCP(const StreamSettings& s, TcpTimeouts timeouts = {});
    ~CStreamComm_QevTCP() override;

    bool Connect() override;
    void Disconnect() override;
    // False while the connection is open or unread bytes remain in the input buffer.
    bool IsDisconnected() override;
    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override;
    bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) override;
    // Drops the input buffer; bytes still in the socket come with the next reads.
    void PurgeRx() override;

    const TcpTimeouts& Timeouts() const { return timeouts_; }

private:
    // Takes what has reached the socket into the input buffer without waiting; closes the
    // socket when the peer has closed the connection.
    void TakeAvailable();
    // Receives once into the input buffer; false with `error` set when the connection ended.
    bool ReceiveSome(std::string& error);

    TcpTimeouts timeouts_;
    UniqueFd fd_;
    std::deque<uint8_t> input_;
};
