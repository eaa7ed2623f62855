/*
 * Implements a stream that rotates over three UDP sub-streams built from the same settings.
 * ResetForTransaction advances current_, and Read, Write, IsDisconnected and Broadcast act on the
 * sub-stream it selects. Connect, Disconnect and PurgeRx act on every sub-stream.
 */
#include "CStreamComm_QevCompoundUDP.h"

#include <poll.h>

CStreamComm_QevCompoundUDP::CStreamComm_QevCompoundUDP(const StreamSettings& s) : CStreamComm(s)
{
    for (auto& sub : subStreams_)
        sub = std::make_unique<CStreamComm_QevUDP>(s);
}

bool CStreamComm_QevCompoundUDP::Connect()
{
    for (auto& sub : subStreams_) {
        if (!sub->Connect())
            return false;
    }
    return true;
}

void CStreamComm_QevCompoundUDP::Disconnect()
{
    for (auto& sub : subStreams_)
        sub->Disconnect();
}

bool CStreamComm_QevCompoundUDP::IsDisconnected()
{
    return Current().IsDisconnected();
}

bool CStreamComm_QevCompoundUDP::Read(uint8_t* buffer, uint32_t count, uint32_t* done)
{
    return Current().Read(buffer, count, done);
}

bool CStreamComm_QevCompoundUDP::Write(const uint8_t* buffer, uint32_t count, uint32_t* done)
{
    return Current().Write(buffer, count, done);
}

void CStreamComm_QevCompoundUDP::ResetForTransaction()
{
    // Rotates 0, 1, 2, 0. Only the index moves: the sub-streams' own ResetForTransaction is not
    // called here, so each keeps its socket and local port.
    current_ = (current_ + 1) % kSubStreams;
}

void CStreamComm_QevCompoundUDP::PurgeRx()
{
    // Every transaction starts with a purge, and mostly nothing is waiting: one poll over
    // the three sockets spares a receive call on each idle one.
    std::array<pollfd, kSubStreams> fds{};
    for (int i = 0; i < kSubStreams; ++i)
        fds[i] = {subStreams_[i]->Socket(), POLLIN, 0};
    // A zero time-out makes poll only report what is already waiting. If poll itself fails, every
    // sub-stream gets the full purge.
    const bool polled = ::poll(fds.data(), fds.size(), 0) >= 0;
    for (int i = 0; i < kSubStreams; ++i) {
        // A closed sub-stream, or one with any event pending, gets the full purge. An idle open
        // one only drops its buffered datagram.
        if (!polled || fds[i].fd < 0 || fds[i].revents != 0)
            subStreams_[i]->PurgeRx();
        else
            subStreams_[i]->DropBuffered();
    }
}

bool CStreamComm_QevCompoundUDP::Broadcast(const std::string& text)
{
    return Current().Broadcast(text);
}
