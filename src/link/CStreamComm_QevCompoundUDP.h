#pragma once

#include "CStreamComm_QevUDP.h"

#include <array>
#include <memory>

// The network connection's stream: three UDP streams to the same peer, one per
// transaction in turn, so consecutive transactions leave from three local ports and a
// late reply to one transaction never reaches the next.
class CStreamComm_QevCompoundUDP : public CStreamComm {
public:
    static constexpr int kSubStreams = 3;

    explicit CStreamComm_QevCompoundUDP(const StreamSettings& s);

    // Connects the sub-streams in order and stops at the first that fails.
    bool Connect() override;
    void Disconnect() override;
    bool IsDisconnected() override;
    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override;
    bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) override;
    // Moves to the next sub-stream.
    void ResetForTransaction() override;
    // Drains all three sub-streams.
    void PurgeRx() override;

    // Sends `text` as a broadcast through the current sub-stream.
    bool Broadcast(const std::string& text);

    int CurrentIndex() const { return current_; }
    const CStreamComm_QevUDP& SubStream(int index) const { return *subStreams_.at(index); }

private:
    CStreamComm_QevUDP& Current() { return *subStreams_[current_]; }

    std::array<std::unique_ptr<CStreamComm_QevUDP>, kSubStreams> subStreams_;
    int current_ = 0;
};
