#pragma once

#include "CStreamComm.h"
#include "SocketUtil.h"

#include <cstdint>
#include <string>

// The serial-port stream: `serialName` is a device under /dev. A read returns when all
// bytes came, when 30 ms pass between two bytes after the first, or at the latest
// timeoutMs + 2 ms per byte asked; a time-out is a true result with fewer bytes.
class CStreamComm_WinComPort : public CStreamComm {
public:
    static constexpr int32_t kDefaultBaud = 9600;

    explicit CStreamComm_WinComPort(const StreamSettings& s);
    ~CStreamComm_WinComPort() override;

    // Opens and configures the port; an open port is kept as it is.
    bool Connect() override;
    void Disconnect() override;
    bool IsDisconnected() override;
    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override;
    // Fails (done 0) when the bytes cannot all be sent within 30 ms + 2 ms per byte.
    bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) override;
    void PurgeRx() override;
    void PurgeTx() override;
    void SetRTS(bool on) override;
    bool GetCTS() override;
    // Changes only the line speed; the rate goes to the system unchanged.
    void SetBaud(int32_t baud) override;

    // The rate a port opens at: `baud` when requested and supported, else 9600.
    static int32_t OpenBaud(const StreamSettings& s);
    // The device path for a port name, or empty when the name would leave /dev.
    static std::string DevicePath(const std::string& serialName);

private:
    UniqueFd fd_;
};
