/*
 * Reads one controller reply from the stream byte by byte and decodes the reply forms into numbers
 * and flags. ReadCalverinReply first skips noise up to a start character, then collects bytes
 * through the carriage return. The decoders check the exact length, or the minimum length, of the
 * whole reply before they touch a character. Hex fields are read at fixed positions after the
 * start character, through HexLEAt or the shared hex helpers.
 */
#include "driver/CalverinReply.h"

#include "link/CStreamComm.h"

namespace {

// Decodes count hex digits of the reply from position start, least significant byte first.
bool HexLEAt(const ByteVector& reply, size_t start, size_t count, int64_t& value)
{
    // The bounds check lets the callers pass positions without checking the length themselves.
    if (start + count > reply.size())
        return false;
    return HexLEToInt64(SubBytes(reply, static_cast<uint32_t>(start), static_cast<uint32_t>(count)),
                        value);
}

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(char c)
{
    // Only valid after IsUpperHex has accepted the character; lower-case digits would decode
    // wrongly.
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

}  // namespace

bool ReadCalverinReply(CStreamComm* stream, ByteVector& reply)
{
    // On every failure path the reply holds this single byte or a partial reply, never stale data
    // from an earlier call.
    reply.assign(1, 0);
    if (!stream)
        return true;
    uint8_t byte = 0;
    uint32_t done = 0;
    for (size_t dropped = 0;; ++dropped) {
        // Up to kMaxDroppedBytes + 1 bytes are read before the search gives up.
        if (dropped > kMaxDroppedBytes)
            return true;
        done = 0;
        stream->Read(&byte, 1, &done);
        if (done == 0)
            return true;
        if (byte == '=' || byte == '!')
            break;
    }
    // A "!" reply is still read to its carriage return and returned as success; telling "=" and
    // "!" apart is left to the caller.
    reply[0] = static_cast<char>(byte);
    stream->SetRTS(false);
    while (reply.size() < kMaxReplyBytes) {
        done = 0;
        stream->Read(&byte, 1, &done);
        if (done == 0)
            return true;
        reply.push_back(static_cast<char>(byte));
        // The carriage return is kept as the last byte, so the decoders' lengths include both
        // framing bytes.
        if (byte == '\r')
            return false;
    }
    return true;
}

bool DecodeInquiryReply(const ByteVector& reply, int64_t& value)
{
    const size_t length = reply.size();
    // The digits lie between "=" and the carriage return: an 8-byte reply carries 6 digits from
    // index 1.
    if (length % 2 != 0 || length < 4 || length > 8)
        return false;
    return HexLEAt(reply, 1, length - 2, value);
}

bool DecodeVersionReply(const ByteVector& reply, int32_t& version)
{
    if (reply.size() != 8)
        return false;
    return HexBEToInt(SubBytes(reply, 1, 6), version);
}

bool DecodeStatusReply(const ByteVector& reply, int32_t& status)
{
    // "=", three status characters, carriage return.
    if (reply.size() < 5)
        return false;
    // Bits are tested on the character codes ("A" has bit 0 set, unlike its value 10).
    const auto d1 = static_cast<uint8_t>(reply[1]);
    const auto d2 = static_cast<uint8_t>(reply[2]);
    const auto d3 = static_cast<uint8_t>(reply[3]);
    int32_t word = 0;
    if ((d2 & 0x01) == 0)
        word = 0x01;
    else
        word = (d1 & 0x01) ? 0x02 : 0x04;
    if ((d1 & 0x02) == 0)
        word |= 0x08;
    if (d1 & 0x04)
        word |= 0x10;
    if ((d3 & 0x01) == 0)
        word |= 0x20;
    status = word;
    return true;
}

bool DecodeFeatureReply(const ByteVector& reply, uint8_t& flags, bool& firstNonZero,
                        bool& firstAboveOne)
{
    if (reply.size() < 7 || reply[0] != '=')
        return false;
    for (size_t i = 1; i <= 6; ++i) {
        if (!IsUpperHex(reply[i]))
            return false;
    }
    const int d1 = HexDigitValue(reply[1]);
    const int d2 = HexDigitValue(reply[2]);
    const int d3 = HexDigitValue(reply[3]);
    // Example: with digits "1A3", d2 = 10 and d3 = 3 give 0x0A | 0x30 = 0x3A plus the old bit 7.
    // In that case d1 = 1 sets firstNonZero and clears firstAboveOne.
    flags = static_cast<uint8_t>((flags & 0x80) | (d2 & 0x0F) | ((d3 & 0x07) << 4));
    firstNonZero = d1 != 0;
    firstAboveOne = d1 > 1;
    return true;
}

bool DecodeQ45Reply(const ByteVector& reply, uint8_t out[3])
{
    if (reply.size() != 8)
        return false;
    int64_t b[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The three 2-digit fields start at indices 1, 3 and 5, each one byte.
        if (!HexLEAt(reply, 1 + 2 * i, 2, b[i]))
            return false;
    }
    out[0] = static_cast<uint8_t>(b[2]);
    out[1] = static_cast<uint8_t>(b[1]);
    out[2] = static_cast<uint8_t>(b[0]);
    return true;
}

bool DecodeQ6Reply(const ByteVector& reply, double out[4])
{
    if (reply.size() != 26)
        return false;
    int64_t fields[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Fields start at 1, 7, 13 and 19; 1 + 4 x 6 + 1 = 26 bytes.
        if (!HexLEAt(reply, 1 + 6 * i, 6, fields[i]))
            return false;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = fields[i] / 1000.0;
    return true;
}
