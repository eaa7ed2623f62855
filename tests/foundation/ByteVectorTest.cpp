/*
 * Checks the free ByteVector helpers that convert integers to hex digit pairs and raw bytes in
 * either byte order, and back. The cases pin down truncation and wrap-around when the byte count
 * is not the value's width. Decoders accept only upper-case digit pairs and leave their output
 * untouched on failure. Slicing is bounds-checked. B and S copy bytes one to one between
 * std::string and ByteVector, so expectations can be written as text.
 */
#include "foundation/ByteVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ByteVector B(const std::string& s)
{
    return ByteVector(s.begin(), s.end());
}

std::string S(const ByteVector& v)
{
    return std::string(v.begin(), v.end());
}

} // namespace

TEST(ByteVector, IntegerEncodersWidthsAndWrap)
{
    // encode takes a value and a byte count n. hex is the expected output, two upper-case
    // characters per byte.
    struct Case {
        ByteVector (*encode)(int32_t, int32_t);
        int32_t value, n;
        const char* hex;
    } cases[] = {
        {IntToHexLE, 0x123456, 3, "563412"},
        {IntToHexBE, 0x123456, 3, "123456"},
        {IntToHexLE, 0x1234, 4, "34120000"},
        {IntToHexLE, 0x123456, 2, "5634"},
        {IntToHexLE, 0x123456, 0, ""},
        {IntToHexLE, -1, 2, "FFFF"},
        {IntToHexLE, 0x12345678, 6, "785634127856"},
        {IntToHexBE, 0x12345678, 6, "567812345678"},
        {IntToHexLE, 384, 2, "8001"},
    };
    // Per the cases, an n below the width drops high bytes (0x123456 with n=2 gives 5634), n=4
    // pads with zeros, and an n above 4 wraps to the low bytes again (0x12345678 with n=6 gives 78
    // 56 34 12 78 56).
    for (const Case& c : cases)
        EXPECT_EQ(S(c.encode(c.value, c.n)), c.hex) << c.value << " n=" << c.n;

    // The 64-bit encoder wraps the same way after eight bytes, so the ninth byte is 08 again.
    EXPECT_EQ(S(Int64ToHexLE(0x0102030405060708LL, 9)), "080706050403020108");
    EXPECT_EQ(S(Int64ToHexBE(0x0102030405060708LL, 8)), "0102030405060708");
    // IntToBytesLE wraps like its hex twin, so the fifth byte repeats 0x78.
    EXPECT_EQ(S(BytesToHex(IntToBytesLE(0x12345678, 5))), "7856341278");
    // 0x3FF0000000000000 is the IEEE bit pattern of 1.0, written low byte first.
    EXPECT_EQ(S(BytesToHex(Bytes8LE(0x3FF0000000000000ULL))), "000000000000F03F");
}

TEST(ByteVector, HexDecodersAcceptOnlyUpperCaseDigitPairs)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t le, be;
    } cases[] = {
        {"563412", true, 0x123456, 0x563412},
        {"0102", true, 0x0201, 258},
        {"FFFFFFFF", true, -1, -1},
        {"", true, 0, 0},
        {"0102030405", true, 0x04030205, 0x02030405},
        {"0a1b", false, 0, 0},
        {"ABC", false, 0, 0},
        {"0G", false, 0, 0},
        {" 1", false, 0, 0},
    };
    // For "0102030405", little-endian puts the fifth byte back on the lowest byte (01 becomes 05,
    // giving 0x04030205), while big-endian shifts left eight bits per byte, so the leading 01
    // falls off (0x02030405).
    for (const Case& c : cases) {
        // 77 marks an untouched output, because a failed decode must not write.
        int32_t le = 77, be = 77;
        EXPECT_EQ(HexLEToInt(B(c.text), le), c.ok) << c.text;
        EXPECT_EQ(HexBEToInt(B(c.text), be), c.ok) << c.text;
        EXPECT_EQ(le, c.ok ? c.le : 77) << c.text;
        EXPECT_EQ(be, c.ok ? c.be : 77) << c.text;
    }

    // HexToBytes replaces the output on success, keeps it on failure, and empties it for empty
    // input.
    ByteVector out = B("keep");
    EXPECT_TRUE(HexToBytes(B("0A1B"), out));
    EXPECT_EQ(out, B("\x0A\x1B"));
    out = B("keep");
    EXPECT_FALSE(HexToBytes(B("0a1b"), out));
    EXPECT_EQ(S(out), "keep");
    EXPECT_TRUE(HexToBytes(B(""), out));
    EXPECT_TRUE(out.empty());

    int64_t v64 = 0;
    EXPECT_TRUE(HexLEToInt64(B("08070605040302010A"), v64));
    EXPECT_EQ(v64, 0x010203040506070ALL); // the ninth byte ORs onto the first
    EXPECT_TRUE(HexBEToInt64(B("0000000100000002"), v64));
    EXPECT_EQ(v64, 0x0000000100000002LL);
}

TEST(ByteVector, BytesToNumbersAndBack)
{
    EXPECT_EQ(S(BytesToHex(B(std::string("\x00\xAB\xFF", 3)))), "00ABFF");
    EXPECT_EQ(BytesToFloatLE(B(std::string("\x00\x00\x80\x3F", 4))), 1.0f);
    EXPECT_EQ(BytesToDoubleLE(B(std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8))), 1.0);
    // Empty input gives zero rather than throwing.
    EXPECT_EQ(BytesToFloatLE({}), 0.0f);
    EXPECT_EQ(BytesToDoubleLE({}), 0.0);
    EXPECT_EQ(BytesToIntLE({}), 0);
    EXPECT_EQ(BytesToIntLE(IntToBytesLE(-123456, 4)), -123456);
    EXPECT_EQ(BytesToInt64LE(Int64ToBytesLE(-1234567890123LL, 8)), -1234567890123LL);
    // The fifth byte folds onto the lowest one, so 01 and 02 combine to 3.
    EXPECT_EQ(BytesToIntLE(B(std::string("\x01\x00\x00\x00\x02", 5))), 3);
}

TEST(ByteVector, BuildingAndSlicing)
{
    ByteVector v = BytesFromCString(":e1");
    AppendCString(v, "\r");
    AppendBytes(v, BytesFromBuffer("AB", 2));
    AppendBuffer(v, "C", 1);
    EXPECT_EQ(S(v), ":e1\rABC");
    // SliceBytes takes a start and an end index, SubBytes a start and a length: (1,3) gives two
    // bytes and (4,3) three.
    EXPECT_EQ(S(SliceBytes(v, 1, 3)), "e1");
    EXPECT_EQ(S(SubBytes(v, 4, 3)), "ABC");
    EXPECT_TRUE(SliceBytes(v, 2, 2).empty());
    EXPECT_TRUE(BytesFromCString("").empty());
    // Both throw out_of_range: start 5 plus length 3 runs past the seven bytes, and the end 2 lies
    // before the start 3.
    EXPECT_THROW(SubBytes(v, 5, 3), std::out_of_range);
    EXPECT_THROW(SliceBytes(v, 3, 2), std::out_of_range);
}

TEST(ByteVector, EscapeBytesRendersEveryByteClass)
{
    // One byte of each class: printable, named control, NUL, backslash, DEL, high byte and two
    // more named controls.
    const ByteVector in = B(std::string("A\n\0\\\x7F\xFF\a\t", 8));
    EXPECT_EQ(S(EscapeBytes(in)), "A\\n\\x00\\\\x7F\\xFF\\a\\t");
}
