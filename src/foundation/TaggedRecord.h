#pragma once

#include "ByteVector.h"
#include "Nullable.h"

#include <cstdint>
#include <string>
#include <vector>

// A small self-describing binary container: items of {tag, type code, payload}, each
// stored as tag (4 bytes LE), type (1 byte), payload length (3 bytes LE) and payload.

using TaggedItemType = int32_t;
inline constexpr TaggedItemType kTaggedRaw = 0;
inline constexpr TaggedItemType kTaggedInt32 = 1;
inline constexpr TaggedItemType kTaggedInt64 = 2;
inline constexpr TaggedItemType kTaggedFloat = 3;
inline constexpr TaggedItemType kTaggedDouble = 4;
inline constexpr TaggedItemType kTaggedList = 5;
inline constexpr TaggedItemType kTaggedString = 6;
inline constexpr TaggedItemType kTaggedWString = 7;

// An item without a tag; any number of them may stand in one list.
inline constexpr int32_t kUntagged = -1;

// The tag of a four-character code: "name" is 0x6E616D65.
constexpr int32_t TagOf(const char (&code)[5])
{
    return static_cast<int32_t>((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                                (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

struct TaggedItem {
    int32_t tag = kUntagged;
    TaggedItemType type = kTaggedRaw;
    ByteVector payload;

    friend bool operator==(const TaggedItem&, const TaggedItem&) = default;
};

// Each tag other than kUntagged occurs at most once in a list.
using TaggedItemList = std::vector<TaggedItem>;

// The items of a record, or empty when the bytes are not a whole valid record.
Nullable<TaggedItemList> ParseTaggedItems(const ByteVector& bytes);
// Raises Exception for a payload longer than 16,777,215 bytes, which the format cannot hold.
ByteVector SerializeTaggedItems(const TaggedItemList& items);

Nullable<ByteVector> GetTaggedPayloadAt(const TaggedItemList& items, int32_t index, TaggedItemType type,
                                        Nullable<int32_t> size);
Nullable<ByteVector> GetTaggedRawAt(const TaggedItemList& items, int32_t index);
Nullable<int32_t> GetTaggedInt32At(const TaggedItemList& items, int32_t index);
Nullable<int64_t> GetTaggedInt64At(const TaggedItemList& items, int32_t index);
Nullable<float> GetTaggedFloatAt(const TaggedItemList& items, int32_t index);
Nullable<double> GetTaggedDoubleAt(const TaggedItemList& items, int32_t index);
Nullable<TaggedItemList> GetTaggedListAt(const TaggedItemList& items, int32_t index);
Nullable<std::string> GetTaggedStringAt(const TaggedItemList& items, int32_t index);
Nullable<std::u16string> GetTaggedWStringAt(const TaggedItemList& items, int32_t index);

// Reads of the first item with the tag; the default when it is missing or does not match.
ByteVector GetTaggedRaw(const TaggedItemList& items, int32_t tag, const ByteVector& def);
double GetTaggedDouble(const TaggedItemList& items, int32_t tag, double def);
TaggedItemList GetTaggedList(const TaggedItemList& items, int32_t tag, const TaggedItemList& def);
std::string GetTaggedString(const TaggedItemList& items, int32_t tag, const std::string& def);
std::u16string GetTaggedWString(const TaggedItemList& items, int32_t tag, const std::u16string& def);

// Replaces the payload of the item with the tag (its type code stays), or appends a new
// item; a write under kUntagged always appends.
void SetTaggedItem(TaggedItemList& items, int32_t tag, TaggedItemType type, const ByteVector& payload);
void SetTaggedInt32(TaggedItemList& items, int32_t tag, int32_t value);
void SetTaggedInt64(TaggedItemList& items, int32_t tag, int64_t value);
void SetTaggedFloat(TaggedItemList& items, int32_t tag, float value);
void SetTaggedDouble(TaggedItemList& items, int32_t tag, double value);
void SetTaggedList(TaggedItemList& items, int32_t tag, const TaggedItemList& value);
void SetTaggedString(TaggedItemList& items, int32_t tag, const std::string& value);
void SetTaggedWString(TaggedItemList& items, int32_t tag, const std::u16string& value);
