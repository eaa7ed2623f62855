/*
 * Checks the tagged record format: a TaggedItemList of tag, type and payload items serializes to
 * bytes and parses back to an equal list. ParseTaggedItems returns an empty Nullable for
 * truncated, trailing or repeated-tag input. Getters by tag fall back to a default, getters by
 * position return empty on a type or size mismatch, and setters replace an existing tag's payload
 * while keeping its type.
 */
#include "foundation/TaggedRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ByteVector Hex(const char* hex)
{
    ByteVector out;
    // A bad hex literal records a gtest failure but still returns out, so a typo shows up as a
    // failed expectation instead of stopping the test.
    EXPECT_TRUE(HexToBytes(BytesFromCString(hex), out));
    return out;
}

const int32_t kName = TagOf("name");

} // namespace

TEST(TaggedRecord, ExactBytesOfTheWorkedExamples)
{
    TaggedItemList items;
    SetTaggedDouble(items, kName, 1.0);
    // The expected bytes are spelled out in full, so any change to field order, widths or byte
    // order in the encoding fails here.
    const ByteVector doubleRecord = Hex("656D616E04080000000000000000F03F");
    EXPECT_EQ(SerializeTaggedItems(items), doubleRecord);

    const auto parsed = ParseTaggedItems(doubleRecord);
    ASSERT_TRUE(parsed.HasValue());
    EXPECT_EQ(parsed.Value(), items);
    EXPECT_EQ(GetTaggedDouble(parsed.Value(), kName, 9.0), 1.0);

    TaggedItemList text;
    SetTaggedWString(text, kName, u"ab");
    EXPECT_EQ(SerializeTaggedItems(text), Hex("656D616E0704000061006200"));
}

TEST(TaggedRecord, RejectsIncompleteTrailingAndRepeatedItems)
{
    const ByteVector one = Hex("656D616E0704000061620063");
    ASSERT_TRUE(ParseTaggedItems(one).HasValue());
    // An empty buffer is a valid list with no items, unlike the 1 to 7 zero bytes below, which are
    // fewer than the 8 bytes that even the empty-payload item appended further down needs.
    EXPECT_TRUE(ParseTaggedItems({}).HasValue());
    EXPECT_TRUE(ParseTaggedItems({}).Value().empty());

    for (size_t extra = 1; extra <= 7; ++extra) {
        ByteVector bytes = one;
        bytes.resize(one.size() + extra, 0);
        EXPECT_FALSE(ParseTaggedItems(bytes).HasValue()) << extra << " trailing bytes";
        EXPECT_FALSE(ParseTaggedItems(ByteVector(extra, 0)).HasValue()) << extra << " bytes alone";
    }
    ByteVector shortPayload = one;
    shortPayload.pop_back();
    EXPECT_FALSE(ParseTaggedItems(shortPayload).HasValue());

    ByteVector repeated = one;
    AppendBytes(repeated, Hex("656D616E01000000"));
    EXPECT_FALSE(ParseTaggedItems(repeated).HasValue()) << "same tag, other type";

    // Items tagged kUntagged may repeat: the by-tag getter returns the first one and the
    // by-position getter reaches the rest.
    ByteVector untagged = Hex("FFFFFFFF06010000" "41" "FFFFFFFF06010000" "42");
    const auto list = ParseTaggedItems(untagged);
    ASSERT_TRUE(list.HasValue());
    EXPECT_EQ(GetTaggedString(list.Value(), kUntagged, ""), "A");
    EXPECT_EQ(GetTaggedStringAt(list.Value(), 1).Value(), "B");
}

TEST(TaggedRecord, ReadsByPositionCheckTypeAndSize)
{
    // Type 200 (unknown), type 1 with 3 bytes, empty type 6, type 7 with 5 bytes.
    const ByteVector bytes = Hex("01000000C8020000AABB"
                                 "0200000001030000010203"
                                 "0300000006000000"
                                 "040000000705000061006200FF");
    const auto parsed = ParseTaggedItems(bytes);
    ASSERT_TRUE(parsed.HasValue());
    const TaggedItemList& items = parsed.Value();
    // Reserializing reproduces the input exactly, so unknown types and odd payload sizes survive a
    // round trip.
    EXPECT_EQ(SerializeTaggedItems(items), bytes);

    EXPECT_FALSE(GetTaggedRawAt(items, 0).HasValue());
    EXPECT_EQ(GetTaggedPayloadAt(items, 0, 200, {}).Value(), Hex("AABB"));
    EXPECT_FALSE(GetTaggedInt32At(items, 1).HasValue());
    EXPECT_FALSE(GetTaggedRawAt(items, 1).HasValue());
    EXPECT_EQ(GetTaggedPayloadAt(items, 1, kTaggedInt32, {}).Value().size(), 3u);
    // Passing an expected size of 4 makes the read fail on this 3-byte payload; passing {} skips
    // the size check.
    EXPECT_FALSE(GetTaggedPayloadAt(items, 1, kTaggedInt32, 4).HasValue());
    EXPECT_EQ(GetTaggedStringAt(items, 2).Value(), "");
    EXPECT_EQ(GetTaggedWStringAt(items, 3).Value(), u"ab");
    EXPECT_FALSE(GetTaggedDoubleAt(items, -1).HasValue());
    EXPECT_FALSE(GetTaggedDoubleAt(items, 4).HasValue());
}

TEST(TaggedRecord, WritesReplaceKeepTypeOrAppend)
{
    TaggedItemList items;
    SetTaggedWString(items, kName, u"x");
    // The double replaces the payload but the item keeps its wide-string type, so the double
    // getter misses and returns 5.0, while the wide-string getter reads the eight bytes as four
    // UTF-16 units.
    SetTaggedDouble(items, kName, 1.0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, kTaggedWString);
    EXPECT_EQ(GetTaggedDouble(items, kName, 5.0), 5.0);
    EXPECT_EQ(GetTaggedWString(items, kName, u""), std::u16string({0, 0, 0, 0x3FF0}));

    SetTaggedWString(items, kUntagged, u"first");
    SetTaggedWString(items, kUntagged, u"second");
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(GetTaggedWString(items, kUntagged, u""), u"first");

    SetTaggedInt32(items, TagOf("i32 "), -5);
    SetTaggedInt64(items, TagOf("i64 "), -1234567890123LL);
    SetTaggedFloat(items, TagOf("flt "), 2.5f);
    SetTaggedString(items, TagOf("str "), std::string("a\0b", 3));
    const int32_t n = static_cast<int32_t>(items.size());
    EXPECT_EQ(GetTaggedInt32At(items, n - 4).Value(), -5);
    EXPECT_EQ(GetTaggedInt64At(items, n - 3).Value(), -1234567890123LL);
    EXPECT_EQ(GetTaggedFloatAt(items, n - 2).Value(), 2.5f);
    EXPECT_EQ(GetTaggedString(items, TagOf("str "), "").size(), 3u);

    TaggedItemList outer;
    SetTaggedList(outer, TagOf("sub "), items);
    EXPECT_EQ(GetTaggedList(outer, TagOf("sub "), {}), items);
    const auto reparsed = ParseTaggedItems(SerializeTaggedItems(outer));
    ASSERT_TRUE(reparsed.HasValue());
    EXPECT_EQ(reparsed.Value(), outer);

    // A nested payload that repeats a tag reads as the default.
    TaggedItemList bad{{kName, kTaggedList, Hex("656D616E0000000" "0656D616E00000000")}};
    const TaggedItemList def{{1, kTaggedRaw, {}}};
    EXPECT_EQ(GetTaggedList(bad, kName, def), def);
}
