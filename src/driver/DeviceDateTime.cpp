/*
 * Converts between milliseconds since the epoch and the controller's UTC clock. One direction
 * formats twelve digits with the year counted from 2000; the other turns six clock fields back
 * into milliseconds through timegm.
 */
#include "DeviceDateTime.h"

#include <cstdio>
#include <ctime>

Nullable<ByteVector> FormatDeviceDateTime(int64_t utcMs)
{
    // Division truncates, so any fraction of a second is dropped.
    const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm t{};
    if (!gmtime_r(&seconds, &t))
        return {};
    const int year = t.tm_year + 1900;
    // This range keeps year - 2000 to two digits, so the text is always twelve characters.
    if (year < 2000 || year > 2099)
        return {};
    char text[80];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", year - 2000, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return BytesFromCString(text);
}

bool DeviceClockToUtcMs(const int fields[6], int64_t& utcMs)
{
    std::tm t{};
    // tm_year counts from 1900, so field 0 maps to the year 2000.
    t.tm_year = fields[0] + 100;
    t.tm_mon = fields[1] - 1;
    t.tm_mday = fields[2];
    t.tm_hour = fields[3];
    t.tm_min = fields[4];
    t.tm_sec = fields[5];
    const std::time_t seconds = timegm(&t);
    // The fields are bytes: a valid time lies near 2000..2255, never at the -1 of a failure.
    if (seconds == static_cast<std::time_t>(-1))
        return false;
    utcMs = static_cast<int64_t>(seconds) * 1000;
    return true;
}
