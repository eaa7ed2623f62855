/*
 * Copies into a fresh StreamSettings only the request fields that its connection type uses,
 * turning each text field into a std::string with ToStdString.
 */
#include "ConnectionInfo.h"

#include "foundation/RtlUtil.h"

StreamSettings ToStreamSettings(const ConnectionInfo& info)
{
    StreamSettings s;
    s.commType = info.commType;
    s.timeoutMs = info.timeoutMs;
    if (info.commType == kCommNetwork || info.commType == kCommTcp) {
        s.ip = ToStdString(info.ip);
        s.secondAddress = ToStdString(info.secondAddress);
        s.port = kTrackerPort;
    } else if (info.commType == kCommSerial) {
        s.serialName = ToStdString(info.serialName);
        // hasBaud records whether a rate was asked for, so the serial stream can tell a missing
        // rate from a given one.
        s.hasBaud = info.baud.HasValue();
        if (s.hasBaud)
            s.baud = info.baud.Value();
    }
    return s;
}
