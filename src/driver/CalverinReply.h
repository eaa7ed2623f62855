#pragma once

#include "foundation/ByteVector.h"

#include <cstddef>
#include <cstdint>

class CStreamComm;

// Reading and decoding of the controller's replies: a start character ("=" accepted, "!" refused),
// data characters and a carriage return. Decoders answer false for a reply of the wrong form.

// Longest reply accepted, start character and carriage return included: well above the longest
// reply of the protocol (26 bytes), so that a peer streaming bytes without a carriage return
// cannot hold the transaction for ever.
inline constexpr size_t kMaxReplyBytes = 64;
// Bytes dropped before the start character at most: above the echo of the largest request.
inline constexpr size_t kMaxDroppedBytes = 128 * 1024;

// Reads one reply byte by byte; bytes before the first "=" or "!" are dropped, and RTS is dropped
// once the reply starts. True on failure: a read that delivers nothing, no stream, or a reply
// longer than the caps above.
bool ReadCalverinReply(CStreamComm* stream, ByteVector& reply);

// A numeric inquiry reply: 4, 6 or 8 bytes, data read least significant byte first.
bool DecodeInquiryReply(const ByteVector& reply, int64_t& value);

// The version reply: exactly "=" + six hex digits + CR, read most significant byte first.
bool DecodeVersionReply(const ByteVector& reply, int32_t& version);

// The status reply "f": three status characters after the start character. Bits are tested on
// the characters' codes. A reply too short to hold them is of the wrong form.
bool DecodeStatusReply(const ByteVector& reply, int32_t& status);

// The feature reply of "q" 1: at least six hex digits after "=". Bits 0 to 6 of flags are
// replaced (bit 7 kept); the two flags of the first digit go to firstNonZero and firstAboveOne.
bool DecodeFeatureReply(const ByteVector& reply, uint8_t& flags, bool& firstNonZero,
                        bool& firstAboveOne);

// The reply of "q" 4 or 5: exactly 8 bytes; out receives the three bytes in reverse order.
bool DecodeQ45Reply(const ByteVector& reply, uint8_t out[3]);

// The reply of "q" 6: exactly 26 bytes, four 3-byte little-endian fields divided by 1000.
bool DecodeQ6Reply(const ByteVector& reply, double out[4]);
