/*
 * Tests CStreamComm_WinComPort on a pseudo-terminal pair. The stream opens the slave end by its
 * name under /dev, while the test plays the tracker on the master and reads the line settings
 * there with TCGETS2. The fixture connects with a 40 ms timeout. The tests cover baud selection,
 * framing, which names may be opened, raw byte transfer, timeouts, purging, speed changes,
 * reconnecting and closing, and hang-up.
 */
#include "LinkTestUtil.h"

#include "link/CStreamComm_WinComPort.h"

#include <asm/termbits.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

constexpr int32_t kTimeoutMs = 40;

// The port's line settings as the master end of the pair sees them.
termios2 LineOf(const PtyPair& pty)
{
    // termios2 carries exact c_ispeed and c_ospeed values, so non-standard rates such as 56000 or
    // 250000 can be compared directly.
    termios2 t{};
    EXPECT_EQ(::ioctl(pty.Master(), TCGETS2, &t), 0);
    return t;
}

StreamSettings PortSettings(const std::string& name, bool hasBaud = false, int32_t baud = 0)
{
    StreamSettings s;
    s.commType = kCommSerial;
    s.serialName = name;
    s.hasBaud = hasBaud;
    s.baud = baud;
    s.timeoutMs = kTimeoutMs;
    return s;
}

class SerialStreamTest : public ::testing::Test {
protected:
    SerialStreamTest() : stream(PortSettings(pty.SlaveName())) { EXPECT_TRUE(stream.Connect()); }

    void TrackerSends(const std::string& bytes)
    {
        ASSERT_EQ(::write(pty.Master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::string ReadSome(uint32_t count, bool& ok)
    {
        std::string buf(count, '\0');
        // Preset to 999 so the test sees Read overwrite it; the substring then keeps only the
        // bytes that were actually read.
        uint32_t done = 999;
        ok = stream.Read(reinterpret_cast<uint8_t*>(buf.data()), count, &done);
        return buf.substr(0, done);
    }

    PtyPair pty;
    CStreamComm_WinComPort stream;
};

TEST(SerialStreamOpenTest, OpensAtARequestedSupportedRateElse9600)
{
    struct Case {
        bool hasBaud;
        int32_t baud;
        speed_t expected;
    };
    // Supported rates, non-standard ones included, are set as requested; an unsupported rate such
    // as 12345, a zero rate, or no rate at all falls back to 9600.
    const Case cases[] = {
        {true, 57600, 57600}, {true, 56000, 56000}, {true, 256000, 256000}, {true, 12345, 9600},
        {true, 0, 9600},      {false, 57600, 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        PtyPair pty;
        CStreamComm_WinComPort stream(PortSettings(pty.SlaveName(), c.hasBaud, c.baud));
        ASSERT_TRUE(stream.Connect());
        EXPECT_EQ(LineOf(pty).c_ospeed, c.expected);
        EXPECT_EQ(LineOf(pty).c_ispeed, c.expected);
    }
}

TEST(SerialStreamOpenTest, FramingIsEightBitsOneStopNoFlowControlParityKept)
{
    PtyPair pty;
    termios2 before = LineOf(pty);
    // Sets parity, two stop bits, hardware and software flow control, seven data bits and input
    // translation, so the test can see which of these Connect clears.
    before.c_cflag |= PARENB | PARODD | CSTOPB | CRTSCTS;
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7;
    before.c_iflag |= IXON | IXOFF | ICRNL | INPCK;
    ASSERT_EQ(::ioctl(pty.Master(), TCSETS2, &before), 0);
    // The pseudo-terminal keeps only some of these (it has no parity generator).
    const tcflag_t parity = LineOf(pty).c_cflag & (PARENB | PARODD | CMSPAR);
    // If no parity bit survived, "parity kept" could not be told apart from "parity cleared".
    ASSERT_NE(parity, 0u);

    CStreamComm_WinComPort stream(PortSettings(pty.SlaveName()));
    ASSERT_TRUE(stream.Connect());
    const termios2 line = LineOf(pty);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CMSPAR), parity);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL | INPCK), 0u);
    // The line must be raw, with no canonical line buffering and no echo.
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_FALSE(stream.IsDisconnected());
}

TEST(SerialStreamOpenTest, OnlyDevicesUnderDevAreOpened)
{
    // Every name here, from path tricks to entries that are not plain device names, must yield an
    // empty DevicePath and a failed Connect that leaves the stream disconnected.
    const char* outside[] = {"", "/etc/passwd", "../etc/passwd", "pts/../../etc/passwd", "pts//0", "pts/",
                             "./null", "fd", "no-such-port"};
    for (const char* name : outside) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CStreamComm_WinComPort::DevicePath(name), "");
        CStreamComm_WinComPort stream(PortSettings(name));
        EXPECT_FALSE(stream.Connect());
        EXPECT_TRUE(stream.IsDisconnected());
    }
    EXPECT_EQ(CStreamComm_WinComPort::DevicePath("null"), "/dev/null");
    // A device that is not a serial line is refused too.
    CStreamComm_WinComPort notATty(PortSettings("null"));
    EXPECT_FALSE(notATty.Connect());
}

TEST_F(SerialStreamTest, BytesPassUnchangedBothWays)
{
    // Control bytes that flow control or line processing would consume or translate must pass
    // unchanged in both directions.
    const std::string raw = "=\r\n\x11\x13\x03\xff";
    TrackerSends(raw);
    bool ok = false;
    EXPECT_EQ(ReadSome(raw.size(), ok), raw);
    EXPECT_TRUE(ok);

    uint32_t done = 0;
    ASSERT_TRUE(stream.Write(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), &done));
    EXPECT_EQ(done, raw.size());
    std::string got(16, '\0');
    ssize_t n = ::read(pty.Master(), got.data(), got.size());
    EXPECT_EQ(got.substr(0, n > 0 ? n : 0), raw);
}

TEST_F(SerialStreamTest, TimeOutIsATrueResultWithFewerBytes)
{
    bool ok = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_TRUE(ok);
    // An empty read still returns true, but only after waiting at least the whole timeout.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs));
    // A gap after the first bytes ends the read with what came.
    TrackerSends("=1");
    EXPECT_EQ(ReadSome(8, ok), "=1");
    EXPECT_TRUE(ok);
}

TEST_F(SerialStreamTest, PurgeDropsInputAlreadyReceived)
{
    TrackerSends("stale");
    // PurgeRx must drop "stale", which is already queued on the slave, so the next read times out
    // empty.
    stream.PurgeRx();
    stream.PurgeTx();
    bool ok = false;
    EXPECT_EQ(ReadSome(5, ok), "");
    TrackerSends("=\r");
    EXPECT_EQ(ReadSome(2, ok), "=\r");
}

TEST_F(SerialStreamTest, SetBaudChangesOnlyTheSpeed)
{
    const termios2 before = LineOf(pty);
    for (int32_t baud : {115200, 250000}) {
        stream.SetBaud(baud);
        const termios2 after = LineOf(pty);
        EXPECT_EQ(after.c_ospeed, static_cast<speed_t>(baud));
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        // Compares c_cflag with both the output speed field CBAUD and the input speed field (CBAUD
        // shifted by IBSHIFT) masked out.
        EXPECT_EQ(after.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT)), before.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT)));
    }
}

TEST_F(SerialStreamTest, ReopenKeepsThePortAndCloseIsFinal)
{
    stream.SetBaud(115200);
    EXPECT_TRUE(stream.Connect());
    // A second Connect on an open port leaves it as it is, so the 115200 set by SetBaud remains.
    EXPECT_EQ(LineOf(pty).c_ospeed, 115200u);  // not configured again
    EXPECT_FALSE(stream.GetCTS());             // a pseudo-terminal has no modem lines
    stream.SetRTS(true);

    stream.Disconnect();
    // Calling Disconnect twice must be harmless; afterwards Read and Write fail and set done to 0.
    stream.Disconnect();
    EXPECT_TRUE(stream.IsDisconnected());
    uint8_t byte = 0;
    // Preset to 3 so the test sees the failed call clear it.
    uint32_t done = 3;
    EXPECT_FALSE(stream.Read(&byte, 1, &done));
    EXPECT_EQ(done, 0u);
    done = 3;
    EXPECT_FALSE(stream.Write(&byte, 1, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(stream.GetCTS());
}

TEST_F(SerialStreamTest, HangUpFailsTheReadAtOnce)
{
    TrackerSends("=");
    bool ok = false;
    EXPECT_EQ(ReadSome(1, ok), "=");
    pty.CloseMaster();
    // Closing the master hangs up the slave, so the read must fail at once instead of timing out
    // and returning true.
    EXPECT_EQ(ReadSome(1, ok), "");
    EXPECT_FALSE(ok);
}

} // namespace
