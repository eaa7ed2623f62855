#include "CStreamComm_QevCompoundUDP.h"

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
    current_ = (current_ + 1) % kSubStreams;
}

void CStreamComm_QevCompoundUDP::PurgeRx()
{
    for (auto& sub : subStreams_)
        sub->PurgeRx();
}

bool CStreamComm_QevCompoundUDP::Broadcast(const std::string& text)
{
    return Current().Broadcast(text);
}
