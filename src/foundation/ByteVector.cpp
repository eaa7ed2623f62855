/*
 * Converts between byte vectors, integers, floats and upper-case hex text. EncodeBytes serves
 * every integer encoder, with kLE or kBE choosing which byte of the value lands at each position.
 * DecodeLE and DecodeBE are its inverses for the decoders. HexToBytes feeds the hex-to-integer
 * functions through HexToInt, and EscapeBytes reuses IntToHexBE for bytes it cannot print.
 */
#include "ByteVector.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The cast keeps bytes above 0x7F from turning negative where char is signed, which would break
// shifts and table indexes.
uint8_t ByteAt(const ByteVector& v, size_t i)
{
    return static_cast<uint8_t>(v[i]);
}

// Byte i of n carries bits 8 * (shiftIndex(i) mod width) of the value.
template <typename U, typename ShiftIndex>
ByteVector EncodeBytes(U value, int32_t n, ShiftIndex shiftIndex)
{
    // Shift positions wrap at the value's width. For 0x11223344 with n = 6 and kLE, the shifts are
    // 0, 8, 16, 24, 0, 8, giving 44 33 22 11 44 33. The char cast keeps the low eight bits of each
    // shifted value.
    constexpr unsigned kWidth = sizeof(U);
    ByteVector out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(static_cast<char>(value >> (8 * (shiftIndex(i, n) % kWidth))));
    return out;
}

template <typename U>
U DecodeLE(const ByteVector& bytes)
{
    constexpr unsigned kWidth = sizeof(U);
    U v = 0;
    // A byte past the width is ORed onto a wrapped position, so 01 00 00 00 02 decodes to 3.
    for (size_t i = 0; i < bytes.size(); ++i)
        v |= static_cast<U>(ByteAt(bytes, i)) << (8 * (i % kWidth));
    return v;
}

template <typename U>
U DecodeBE(const ByteVector& bytes)
{
    constexpr unsigned kWidth = sizeof(U);
    const size_t m = bytes.size();
    U v = 0;
    // The last byte is the least significant, so 01 02 decodes to 0x0102.
    for (size_t i = 0; i < m; ++i)
        v |= static_cast<U>(ByteAt(bytes, i)) << (8 * ((m - 1 - i) % kWidth));
    return v;
}

const auto kLE = [](int32_t i, int32_t) { return static_cast<unsigned>(i); };
// For n = 2 the first byte takes shift index 1, so 0x1234 becomes 12 34.
const auto kBE = [](int32_t i, int32_t n) { return static_cast<unsigned>(n - 1 - i); };

int HexValue(char c)
{
    // Lower-case digits fall through to -1 and are rejected.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <typename U, typename Decode>
bool HexToInt(const ByteVector& text, U& out, Decode decode)
{
    ByteVector bytes;
    if (!HexToBytes(text, bytes))
        return false;
    // out is assigned only after the whole text has decoded.
    out = decode(bytes);
    return true;
}

} // namespace

ByteVector BytesFromCString(const char* text)
{
    // The terminating NUL is not included.
    return ByteVector(text, text + std::strlen(text));
}

ByteVector BytesFromBuffer(const void* data, int32_t count)
{
    const auto* p = static_cast<const char*>(data);
    // A count of zero or less gives an empty vector without reading data.
    return count > 0 ? ByteVector(p, p + count) : ByteVector();
}

ByteVector SliceBytes(const ByteVector& source, uint32_t start, uint32_t end)
{
    // The range is half-open, so equal start and end give an empty slice.
    if (start > end || end > source.size())
        throw std::out_of_range("SliceBytes: range outside the source");
    return ByteVector(source.begin() + start, source.begin() + end);
}

ByteVector SubBytes(const ByteVector& source, uint32_t pos, uint32_t len)
{
    // Testing len against the size left after pos avoids the wrap that pos + len could cause. pos
    // is checked first so the subtraction itself cannot wrap.
    if (pos > source.size() || len > source.size() - pos)
        throw std::out_of_range("SubBytes: range outside the source");
    return ByteVector(source.begin() + pos, source.begin() + pos + len);
}

ByteVector& AppendBytes(ByteVector& destination, const ByteVector& source)
{
    destination.insert(destination.end(), source.begin(), source.end());
    return destination;
}

ByteVector& AppendCString(ByteVector& destination, const char* text)
{
    destination.insert(destination.end(), text, text + std::strlen(text));
    return destination;
}

ByteVector& AppendBuffer(ByteVector& destination, const void* data, int32_t count)
{
    if (count > 0) {
        const auto* p = static_cast<const char*>(data);
        destination.insert(destination.end(), p, p + count);
    }
    return destination;
}

ByteVector IntToBytesLE(int32_t value, int32_t n)
{
    // The cast keeps the two's-complement bits, so -1 with n = 2 gives FF FF.
    return EncodeBytes(static_cast<uint32_t>(value), n, kLE);
}

ByteVector Int64ToBytesLE(int64_t value, int32_t n)
{
    return EncodeBytes(static_cast<uint64_t>(value), n, kLE);
}

ByteVector Bytes4LE(uint32_t value)
{
    return EncodeBytes(value, 4, kLE);
}

ByteVector Bytes8LE(uint64_t value)
{
    return EncodeBytes(value, 8, kLE);
}

int32_t BytesToIntLE(const ByteVector& bytes)
{
    return static_cast<int32_t>(DecodeLE<uint32_t>(bytes));
}

int64_t BytesToInt64LE(const ByteVector& bytes)
{
    return static_cast<int64_t>(DecodeLE<uint64_t>(bytes));
}

float BytesToFloatLE(const ByteVector& bytes)
{
    // The bits are reinterpreted as an IEEE float; fewer than four bytes leave the high bits zero.
    return std::bit_cast<float>(DecodeLE<uint32_t>(bytes));
}

double BytesToDoubleLE(const ByteVector& bytes)
{
    return std::bit_cast<double>(DecodeLE<uint64_t>(bytes));
}

ByteVector BytesToHex(const ByteVector& bytes)
{
    ByteVector out;
    out.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The high nibble comes first, so 0x0F becomes "0F".
        out.push_back(kHexDigits[ByteAt(bytes, i) >> 4]);
        out.push_back(kHexDigits[ByteAt(bytes, i) & 0x0F]);
    }
    return out;
}

bool HexToBytes(const ByteVector& text, ByteVector& out)
{
    if (text.size() % 2 != 0)
        return false;
    // Decoded into a local so out stays untouched on failure. Empty text gives true and an empty
    // out.
    ByteVector bytes(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For "1F" this is 1 * 16 + 15 = 31.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    out = std::move(bytes);
    return true;
}

ByteVector IntToHexLE(int32_t value, int32_t n)
{
    return BytesToHex(EncodeBytes(static_cast<uint32_t>(value), n, kLE));
}

ByteVector IntToHexBE(int32_t value, int32_t n)
{
    return BytesToHex(EncodeBytes(static_cast<uint32_t>(value), n, kBE));
}

ByteVector Int64ToHexLE(int64_t value, int32_t n)
{
    return BytesToHex(EncodeBytes(static_cast<uint64_t>(value), n, kLE));
}

ByteVector Int64ToHexBE(int64_t value, int32_t n)
{
    return BytesToHex(EncodeBytes(static_cast<uint64_t>(value), n, kBE));
}

bool HexLEToInt(const ByteVector& text, int32_t& out)
{
    // "3412" gives 0x1234, while HexBEToInt would give 0x3412 for the same text.
    return HexToInt(text, out, [](const ByteVector& b) { return static_cast<int32_t>(DecodeLE<uint32_t>(b)); });
}

bool HexLEToInt64(const ByteVector& text, int64_t& out)
{
    return HexToInt(text, out, [](const ByteVector& b) { return static_cast<int64_t>(DecodeLE<uint64_t>(b)); });
}

bool HexBEToInt(const ByteVector& text, int32_t& out)
{
    return HexToInt(text, out, [](const ByteVector& b) { return static_cast<int32_t>(DecodeBE<uint32_t>(b)); });
}

bool HexBEToInt64(const ByteVector& text, int64_t& out)
{
    return HexToInt(text, out, [](const ByteVector& b) { return static_cast<int64_t>(DecodeBE<uint64_t>(b)); });
}

ByteVector EscapeBytes(const ByteVector& bytes)
{
    // Letter escapes for 0x07..0x0D, in byte order.
    static const char kLetters[] = "abtnvfr";
    ByteVector out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = ByteAt(bytes, i);
        if (b >= 0x20 && b <= 0x7E) {
            out.push_back(static_cast<char>(b));
        } else if (b >= 0x07 && b <= 0x0D) {
            out.push_back('\\');
            // For example, 0x0A maps to 'n' and 0x0D to 'r'.
            out.push_back(kLetters[b - 0x07]);
        } else {
            AppendCString(out, "\\x");
            // One byte becomes two digits, so 0x1B becomes "\x1B".
            AppendBytes(out, IntToHexBE(b, 1));
        }
    }
    return out;
}
