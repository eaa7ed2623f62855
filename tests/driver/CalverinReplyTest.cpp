/*
 * Tests reading one framed reply from a stream, and decoding each kind of reply the driver asks
 * for. The reader drops bytes up to a start character, collects through the carriage return within
 * byte caps, and returns true when it fails. The decoders take such a reply and return true on
 * success, writing their outputs only then. ScriptedStream supplies queued inbound bytes and an
 * RTS flag that the reader may clear.
 */
#include "driver/CalverinReply.h"

#include "ScriptedStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ByteVector Bytes(const std::string& text)
{
    return ByteVector(text.begin(), text.end());
}

std::string Text(const ByteVector& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(ReplyReader, DropsWhatComesBeforeTheStartCharacter)
{
    struct Case {
        const char* arriving;
        bool failed;
        const char* reply;
    };
    // Either '=' or '!' starts a reply, and anything before it, such as an echoed request, is
    // discarded. Only one reply is taken per call, so of two queued replies the first is returned.
    const Case cases[] = {
        {"=010A82\r", false, "=010A82\r"},
        {":e1\r=010A82\r", false, "=010A82\r"},  // an echo of the request is dropped
        {"!\r", false, "!\r"},
        {"=\r", false, "=\r"},
        {"=12\r=34\r", false, "=12\r"},           // one reply per read
        {"", true, nullptr},                      // silent
        {"xyz", true, nullptr},                   // no start character before the time-out
        {"=1234", true, nullptr},                 // no carriage return before the time-out
    };
    for (const Case& c : cases) {
        ScriptedStream stream;
        stream.Queue(c.arriving);
        ByteVector reply;
        // The reader returns true on failure, so its result is compared with the failed column.
        EXPECT_EQ(ReadCalverinReply(&stream, reply), c.failed) << c.arriving;
        if (c.reply) {
            EXPECT_EQ(Text(reply), c.reply);
        }
    }
}

TEST(ReplyReader, DropsRtsOnceTheReplyStarts)
{
    ScriptedStream stream;
    // RTS survives a failed read of garbage and is cleared only once a reply starts arriving.
    stream.rts = true;
    stream.Queue("garbage");
    ByteVector reply;
    EXPECT_TRUE(ReadCalverinReply(&stream, reply));
    EXPECT_TRUE(stream.rts);
    stream.Queue("=\r");
    EXPECT_FALSE(ReadCalverinReply(&stream, reply));
    EXPECT_FALSE(stream.rts);
}

TEST(ReplyReader, EndlessPeerCannotHoldTheReader)
{
    ScriptedStream stream;
    stream.Queue("=" + std::string(10000, '7'));  // data without a carriage return
    ByteVector reply;
    // An endless reply fails as soon as it reaches kMaxReplyBytes, leaving unread data queued
    // rather than waiting for the time-out.
    EXPECT_TRUE(ReadCalverinReply(&stream, reply));
    EXPECT_LE(reply.size(), kMaxReplyBytes);
    EXPECT_FALSE(stream.inbound.empty());  // it stopped at the cap, not at the time-out

    ScriptedStream noise;
    // Likewise, more than kMaxDroppedBytes of noise before the start character fails the read,
    // even though a valid reply follows.
    noise.Queue(std::string(kMaxDroppedBytes + 10, 'x') + "=\r");
    EXPECT_TRUE(ReadCalverinReply(&noise, reply));

    ByteVector longest;
    ScriptedStream fits;
    // A reply of exactly kMaxReplyBytes, counting the start character and the carriage return,
    // still succeeds.
    fits.Queue("=" + std::string(kMaxReplyBytes - 2, '0') + "\r");
    EXPECT_FALSE(ReadCalverinReply(&fits, longest));
    EXPECT_EQ(longest.size(), kMaxReplyBytes);
}

TEST(ReplyReader, NoStreamFails)
{
    ByteVector reply;
    EXPECT_TRUE(ReadCalverinReply(nullptr, reply));
}

TEST(ReplyDecoding, InquiryValues)
{
    struct Case {
        const char* reply;
        bool ok;
        int64_t value;
    };
    // Inquiry payloads are 2, 4 or 6 upper-case hex digits read as bytes, low byte first, so
    // 563412 becomes 0x123456. Other lengths, lower case and non-hex digits are refused, and value
    // keeps its seed.
    const Case cases[] = {
        {"=7F\r", true, 0x7F},
        {"=3412\r", true, 0x1234},
        {"=563412\r", true, 0x123456},
        {"=0001\r", true, 256},
        {"=000080\r", true, 0x800000},
        {"=\r", false, 0},        // 2 bytes
        {"=123\r", false, 0},     // 5 bytes
        {"=12345678\r", false, 0},  // 10 bytes
        {"=1\r", false, 0},       // 3 bytes
        {"=3a12\r", false, 0},    // lower case
        {"=3G12\r", false, 0},
    };
    for (const Case& c : cases) {
        int64_t value = -7;
        EXPECT_EQ(DecodeInquiryReply(Bytes(c.reply), value), c.ok) << c.reply;
        EXPECT_EQ(value, c.ok ? c.value : -7) << c.reply;
    }
}

TEST(ReplyDecoding, Version)
{
    int32_t v = -1;
    // Unlike inquiries, the six version digits are read in their written order, so 010A82 gives
    // 0x010A82; five or seven digits, or lower case, are refused.
    ASSERT_TRUE(DecodeVersionReply(Bytes("=010A82\r"), v));
    EXPECT_EQ(v, 0x010A82);
    v = -1;
    EXPECT_FALSE(DecodeVersionReply(Bytes("=010A8\r"), v));
    EXPECT_FALSE(DecodeVersionReply(Bytes("=010A822\r"), v));
    EXPECT_FALSE(DecodeVersionReply(Bytes("=010a82\r"), v));
    EXPECT_EQ(v, -1);
}

TEST(ReplyDecoding, StatusBitsComeFromCharacterCodes)
{
    struct Case {
        const char* reply;
        bool ok;
        int32_t status;
    };
    // Status uses the first three payload characters and reads bits of their character codes, not
    // hex values. So 'A' (0x41) reads like '1' (0x31), and anything after the third character is
    // ignored.
    const Case cases[] = {
        {"=101\r", true, 0x09},   // stopped, positive
        {"=010\r", true, 0x2C},   // goto, positive, not initialised
        {"=111\r", true, 0x0A},   // running at a rate, positive
        {"=311\r", true, 0x02},   // rate, negative
        {"=511\r", true, 0x1A},   // rate, positive, high speed
        {"=A11\r", true, 0x0A},   // "A" is 0x41: bit 0 set, bits 1 and 2 clear, unlike 10
        {"=C01\r", true, 0x01},   // "C" is 0x43: bit 1 set, so not positive
        {"=101xyz\r", true, 0x09},  // longer replies keep the first three
        {"=10\r", false, 0},      // too short to hold three characters
        {"=\r", false, 0},
        {"!\r", false, 0},
    };
    for (const Case& c : cases) {
        int32_t status = -1;
        EXPECT_EQ(DecodeStatusReply(Bytes(c.reply), status), c.ok) << c.reply;
        EXPECT_EQ(status, c.ok ? c.status : -1) << c.reply;
    }
}

TEST(ReplyDecoding, FeatureFlags)
{
    // The flags keep their bit 7 and take their low seven bits from the reply. From 2F7000 that is
    // 0x0F from the first byte and 0x70 from the second. From 111000 it is bits 0 and 4, so 0x7F
    // becomes 0x11.
    uint8_t flags = 0x80;
    bool nonZero = false;
    bool aboveOne = false;
    ASSERT_TRUE(DecodeFeatureReply(Bytes("=2F7000\r"), flags, nonZero, aboveOne));
    EXPECT_EQ(flags, 0x80 | 0x0F | 0x70);
    EXPECT_TRUE(nonZero);
    EXPECT_TRUE(aboveOne);

    flags = 0x7F;
    ASSERT_TRUE(DecodeFeatureReply(Bytes("=111000\r"), flags, nonZero, aboveOne));
    EXPECT_EQ(flags, 0x11);  // bit 0 option, bit 4 level
    EXPECT_TRUE(nonZero);
    EXPECT_FALSE(aboveOne);

    // A refused reply leaves the flags exactly as they were.
    for (const char* bad : {"=10100\r", "=10100g\r", "=1010a0\r", "!\r"}) {
        flags = 0x55;
        EXPECT_FALSE(DecodeFeatureReply(Bytes(bad), flags, nonZero, aboveOne)) << bad;
        EXPECT_EQ(flags, 0x55);
    }
}

TEST(ReplyDecoding, DormantInquiries)
{
    uint8_t bytes[3] = {};
    // The three bytes come out in reverse of their written order, as with inquiry values.
    ASSERT_TRUE(DecodeQ45Reply(Bytes("=0A0B0C\r"), bytes));
    EXPECT_EQ(bytes[0], 0x0C);
    EXPECT_EQ(bytes[1], 0x0B);
    EXPECT_EQ(bytes[2], 0x0A);
    EXPECT_FALSE(DecodeQ45Reply(Bytes("=0A0B0\r"), bytes));

    double fields[4] = {};
    // Q6 reads four three-byte fields, low byte first, and divides each by 1000: E80300 is 1000,
    // giving 1.0, and 0A0000 is 10, giving 0.01. A reply one digit short is refused.
    ASSERT_TRUE(DecodeQ6Reply(Bytes("=E80300D007000A0000000000\r"), fields));
    EXPECT_DOUBLE_EQ(fields[0], 1.0);
    EXPECT_DOUBLE_EQ(fields[1], 2.0);
    EXPECT_DOUBLE_EQ(fields[2], 0.01);
    EXPECT_DOUBLE_EQ(fields[3], 0.0);
    EXPECT_FALSE(DecodeQ6Reply(Bytes("=E80300D007000A000000000\r"), fields));
}

}  // namespace
