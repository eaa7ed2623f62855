#pragma once

// termios2 calls of the serial stream, kept in one file because the kernel's termios2
// header cannot be included beside <termios.h>.

#include <cstdint>
#include <string>

// Raw 8-bit line: 8 data bits, 1 stop bit, parity as the port had it but not checked,
// no hardware or software flow control, no input or output processing, the given rate.
bool ConfigureSerialLine(int fd, int32_t baud);

// Changes only the line speed; any rate the driver accepts.
bool SetSerialSpeed(int fd, int32_t baud);

// Raises or drops one modem control line (TIOCM_RTS, TIOCM_DTR).
bool SetModemLine(int fd, int line, bool on);

// The modem status bits, or 0 when they cannot be read.
int ModemLines(int fd);

// Discards received input (`input`) or unsent output.
void FlushSerial(int fd, bool input);
