/*
 * Wraps the termios2 ioctls of the serial stream. Line setup and speed changes read the port's
 * current settings, edit them and write them back, so any bits not touched keep the port's values.
 */
#include "SerialLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

void SetSpeedFields(termios2& t, int32_t baud)
{
    // BOTHER in both the output field and the input field (shifted by IBSHIFT) makes the driver
    // take the exact numbers in c_ispeed and c_ospeed, such as 250000, instead of a fixed-rate
    // constant.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
}

} // namespace

bool ConfigureSerialLine(int fd, int32_t baud)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    // VMIN and VTIME at zero make a read return at once with whatever bytes are buffered, possibly
    // none.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    SetSpeedFields(t, baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool SetSerialSpeed(int fd, int32_t baud)
{
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    SetSpeedFields(t, baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool SetModemLine(int fd, int line, bool on)
{
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

int ModemLines(int fd)
{
    int bits = 0;
    return ::ioctl(fd, TIOCMGET, &bits) == 0 ? bits : 0;
}

void FlushSerial(int fd, bool input)
{
    ::ioctl(fd, TCFLSH, input ? TCIFLUSH : TCOFLUSH);
}
