/*
 * Chooses the stream class for a connection type and builds it from a copy of the settings,
 * without opening it.
 */
#include "StreamFactory.h"

#include "CStreamComm_QevCompoundUDP.h"
#include "CStreamComm_QevTCP.h"
#include "CStreamComm_WinComPort.h"

std::unique_ptr<CStreamComm> CreateStream(const StreamSettings& settings)
{
    switch (settings.commType) {
    case kCommNetwork:
        return std::make_unique<CStreamComm_QevCompoundUDP>(settings);
    case kCommSerial:
        return std::make_unique<CStreamComm_WinComPort>(settings);
    case kCommTcp:
        return std::make_unique<CStreamComm_QevTCP>(settings);
    // Any other type, such as an out-of-range stored value, yields null.
    default:
        return nullptr;
    }
}
