/*
 * Implements the serial-port stream on a POSIX terminal device. Connect accepts only a plain name
 * under /dev that resolves inside /dev, opens it non-blocking and exclusive, configures the line
 * at OpenBaud's rate and sets DTR and RTS off. Read and Write use non-blocking calls against a
 * total deadline derived from the byte count; once data flows, Read also ends on a short gap. The
 * purge, RTS, CTS and baud calls act on the device only while the port is open.
 */
#include "CStreamComm_WinComPort.h"

#include "SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Baud rates that OpenBaud accepts; any other value falls back to kDefaultBaud.
constexpr std::array<int32_t, 15> kSupportedBauds = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Once the first byte of a read has arrived, 30 ms with nothing more ends the read.
constexpr int32_t kReadIntervalMs = 30;
constexpr int32_t kReadPerByteMs = 2;
constexpr int32_t kWritePerByteMs = 2;
constexpr int32_t kWriteConstantMs = 30;

constexpr int kModemRts = TIOCM_RTS;
constexpr int kModemDtr = TIOCM_DTR;
constexpr int kModemCts = TIOCM_CTS;

// Milliseconds as an int32 deadline offset, saturated so that huge counts cannot wrap.
int32_t TotalMs(int64_t constant, int64_t perByte, uint32_t count)
{
    // Example: constant 30, per byte 2 and count 100 give 230. A count near 4e9 would exceed
    // int32, so the total is clamped to INT32_MAX instead of wrapping negative.
    return static_cast<int32_t>(std::clamp<int64_t>(constant + perByte * count, 0, INT32_MAX));
}

} // namespace

CStreamComm_WinComPort::CStreamComm_WinComPort(const StreamSettings& s) : CStreamComm(s) {}

CStreamComm_WinComPort::~CStreamComm_WinComPort()
{
    Disconnect();
}

int32_t CStreamComm_WinComPort::OpenBaud(const StreamSettings& s)
{
    // A baud counts only when hasBaud is set and the value is exactly one of kSupportedBauds.
    if (s.hasBaud && std::find(kSupportedBauds.begin(), kSupportedBauds.end(), s.baud) != kSupportedBauds.end())
        return s.baud;
    return kDefaultBaud;
}

std::string CStreamComm_WinComPort::DevicePath(const std::string& serialName)
{
    // The name must be relative to /dev and made of non-empty parts, none of them "." or "..". For
    // example, "ttyUSB0" and "serial/by-id/x" pass, while "/ttyS0", "a//b" and "../x" give an
    // empty path.
    if (serialName.empty() || serialName.front() == '/' || serialName.back() == '/')
        return {};
    size_t start = 0;
    while (start <= serialName.size()) {
        size_t end = serialName.find('/', start);
        if (end == std::string::npos)
            end = serialName.size();
        const std::string part = serialName.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        start = end + 1;
    }
    const std::string path = "/dev/" + serialName;
    // A link under /dev may still point elsewhere: only what resolves inside /dev is a port.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return {};
    const std::string resolved = real;
    std::free(real);
    // realpath fails for a missing device, so the name must exist. The path returned is the
    // unresolved one under /dev, which Connect opens as given.
    return resolved.rfind("/dev/", 0) == 0 ? path : std::string();
}

bool CStreamComm_WinComPort::Connect()
{
    // An already open port counts as connected. None of the failures below are logged.
    if (fd_.Valid())
        return true;
    const std::string path = DevicePath(settings.serialName);
    if (path.empty())
        return false;
    // O_NOCTTY keeps the device from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open and the later reads and writes from blocking. isatty rejects a device file
    // that is not a terminal.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid() || !::isatty(fd.Get()))
        return false;
    // No sharing: the port is ours while it is open.
    if (::ioctl(fd.Get(), TIOCEXCL) != 0)
        return false;
    ConfigureSerialLine(fd.Get(), OpenBaud(settings));
    // fd_ must be set before the modem lines change, because SetRTS does nothing while fd_ is
    // invalid.
    fd_ = std::move(fd);
    SetModemLine(fd_.Get(), kModemDtr, false);
    SetRTS(false);
    return true;
}

void CStreamComm_WinComPort::Disconnect()
{
    fd_.Reset();
}

bool CStreamComm_WinComPort::IsDisconnected()
{
    return !fd_.Valid();
}

bool CStreamComm_WinComPort::Read(uint8_t* buffer, uint32_t count, uint32_t* done)
{
    // done starts at 0, so every early return reports no bytes.
    SetDone(done, 0);
    if (!fd_.Valid())
        return false;
    // The overall limit is the settings' time-out plus 2 ms per byte; for example, 500 ms and 10
    // bytes give 520 ms.
    const Deadline total = Deadline::In(TotalMs(settings.timeoutMs, kReadPerByteMs, count));
    uint32_t got = 0;
    while (got < count) {
        int wait = total.Remaining();
        // After the first byte, each wait is at most 30 ms, so a pause in the incoming data ends
        // the read early with what has arrived.
        if (got > 0)
            wait = std::min(wait, kReadIntervalMs);
        std::string error;
        WaitResult w = WaitFor(fd_.Get(), POLLIN, wait, error);
        // A time-out is not a failure: the read returns true with the bytes so far, possibly none.
        if (w == WaitResult::TimedOut)
            break;
        // A failed wait skips the read and is treated like a hang-up below, as is a read that
        // returns 0.
        ssize_t n = w == WaitResult::Ready ? ::read(fd_.Get(), buffer + got, count - got) : -1;
        if (n > 0) {
            got += static_cast<uint32_t>(n);
            continue;
        }
        // EAGAIN and EINTR after a ready wait just retry, within the same deadline.
        if (n < 0 && w == WaitResult::Ready && (errno == EAGAIN || errno == EINTR))
            continue;
        // Hang-up or a line error: what came before it is still delivered.
        if (got == 0)
            return false;
        break;
    }
    SetDone(done, got);
    return true;
}

bool CStreamComm_WinComPort::Write(const uint8_t* buffer, uint32_t count, uint32_t* done)
{
    SetDone(done, 0);
    if (!fd_.Valid())
        return false;
    // The write deadline is 30 ms plus 2 ms per byte; for example, 64 bytes give 158 ms.
    const Deadline total = Deadline::In(TotalMs(kWriteConstantMs, kWritePerByteMs, count));
    uint32_t sent = 0;
    while (sent < count) {
        ssize_t n = ::write(fd_.Get(), buffer + sent, count - sent);
        if (n > 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        // A real error or a used-up deadline fails the write with done 0, even if some bytes
        // already went out.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || total.Remaining() == 0)
            return false;
        std::string error;
        // Waits for room in the output queue for at most what is left of the deadline.
        if (WaitFor(fd_.Get(), POLLOUT, total.Remaining(), error) != WaitResult::Ready)
            return false;
    }
    SetDone(done, count);
    return true;
}

void CStreamComm_WinComPort::PurgeRx()
{
    if (fd_.Valid())
        FlushSerial(fd_.Get(), true);
}

void CStreamComm_WinComPort::PurgeTx()
{
    if (fd_.Valid())
        FlushSerial(fd_.Get(), false);
}

void CStreamComm_WinComPort::SetRTS(bool on)
{
    if (fd_.Valid())
        SetModemLine(fd_.Get(), kModemRts, on);
}

bool CStreamComm_WinComPort::GetCTS()
{
    return fd_.Valid() && (ModemLines(fd_.Get()) & kModemCts) != 0;
}

void CStreamComm_WinComPort::SetBaud(int32_t baud)
{
    // The new rate is not stored in settings, so a later Connect opens at OpenBaud's rate again.
    if (fd_.Valid())
        SetSerialSpeed(fd_.Get(), baud);
}
