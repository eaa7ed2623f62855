#pragma once

#include <cstdint>
#include <vector>

// A growable array of bytes with value semantics; also holds the protocol's hex text
// (ASCII, two upper-case digits per byte, high nibble first). Every operation below
// treats a byte as an unsigned value 0..255.
class ByteVector : public std::vector<char> {
public:
    using std::vector<char>::vector;
};

ByteVector BytesFromCString(const char* text);
ByteVector BytesFromBuffer(const void* data, int32_t count);

// Ranges must lie inside the source; a range that does not raises std::out_of_range.
ByteVector SliceBytes(const ByteVector& source, uint32_t start, uint32_t end);
ByteVector SubBytes(const ByteVector& source, uint32_t pos, uint32_t len);

ByteVector& AppendBytes(ByteVector& destination, const ByteVector& source);
ByteVector& AppendCString(ByteVector& destination, const char* text);
ByteVector& AppendBuffer(ByteVector& destination, const void* data, int32_t count);

// Little-endian bytes. Beyond the value's width the bytes repeat (bit positions wrap
// modulo 32 or 64); a count of 0 or less gives no bytes.
ByteVector IntToBytesLE(int32_t value, int32_t n);
ByteVector Int64ToBytesLE(int64_t value, int32_t n);
ByteVector Bytes4LE(uint32_t value);
ByteVector Bytes8LE(uint64_t value);

// Decoders OR each byte onto its (wrapped) position; no bytes give 0.
int32_t BytesToIntLE(const ByteVector& bytes);
int64_t BytesToInt64LE(const ByteVector& bytes);
float BytesToFloatLE(const ByteVector& bytes);
double BytesToDoubleLE(const ByteVector& bytes);

ByteVector BytesToHex(const ByteVector& bytes);
// Upper-case digits only; false on odd length or any other character, out untouched.
bool HexToBytes(const ByteVector& text, ByteVector& out);

// The low n bytes of a value as hex text, least (LE) or most (BE) significant first.
ByteVector IntToHexLE(int32_t value, int32_t n);
ByteVector IntToHexBE(int32_t value, int32_t n);
ByteVector Int64ToHexLE(int64_t value, int32_t n);
ByteVector Int64ToHexBE(int64_t value, int32_t n);

// Hex text to integers; false (out untouched) when the text is not valid hex.
bool HexLEToInt(const ByteVector& text, int32_t& out);
bool HexLEToInt64(const ByteVector& text, int64_t& out);
bool HexBEToInt(const ByteVector& text, int32_t& out);
bool HexBEToInt64(const ByteVector& text, int64_t& out);

// Printable rendering: 0x20..0x7E as is, C letter escapes for 0x07..0x0D, "\xHH" otherwise.
ByteVector EscapeBytes(const ByteVector& bytes);
