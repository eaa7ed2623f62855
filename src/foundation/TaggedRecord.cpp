/*
 * Reads and writes records of tagged, typed items. ParseTaggedItems walks the 8-byte headers and
 * slices out each payload, and SerializeTaggedItems writes them back. The At readers check an
 * item's type code and payload size by position; the by-tag readers find the first item with the
 * tag and fall back to a default. The Set writers encode a value and replace or append an item
 * through SetTaggedItem. Nested lists are stored as serialized bytes inside a kTaggedList payload
 * and are parsed again on each read.
 */
#include "TaggedRecord.h"

#include "Exception.h"

#include <bit>
#include <set>

namespace {

constexpr size_t kHeaderSize = 8;
// The largest length a 3-byte field can hold.
constexpr size_t kMaxPayload = 0xFFFFFF;

// Index of the first item with the tag, or -1, which the At readers treat as out of range.
int32_t FindTag(const TaggedItemList& items, int32_t tag)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].tag == tag)
            return static_cast<int32_t>(i);
    return -1;
}

template <typename T>
T ValueOr(const Nullable<T>& v, const T& def)
{
    return v.HasValue() ? v.Value() : def;
}

} // namespace

Nullable<TaggedItemList> ParseTaggedItems(const ByteVector& bytes)
{
    const size_t s = bytes.size();
    TaggedItemList items;
    std::set<int32_t> seen;
    size_t p = 0;
    // Any overrun of the remaining bytes or any repeated tag rejects the whole record, rather than
    // returning the items read so far.
    while (p < s) {
        if (p + kHeaderSize > s)
            return {};
        const ByteVector header = SubBytes(bytes, static_cast<uint32_t>(p), kHeaderSize);
        const int32_t tag = BytesToIntLE(SliceBytes(header, 0, 4));
        // The type byte is taken as 0 to 255 and kept even when it matches no kTagged code; only
        // the readers compare it.
        const auto type = static_cast<TaggedItemType>(static_cast<uint8_t>(header[4]));
        const auto n = static_cast<size_t>(BytesToIntLE(SliceBytes(header, 5, 8)));
        // kUntagged items are not entered in the set, so any number of them pass.
        if (tag != kUntagged && !seen.insert(tag).second)
            return {};
        // Example: at p = 0 in a 12-byte record, a length of 4 ends exactly at 12 and is accepted,
        // while a length of 5 is rejected.
        if (p + kHeaderSize + n > s)
            return {};
        items.push_back({tag, type, SubBytes(bytes, static_cast<uint32_t>(p + kHeaderSize), static_cast<uint32_t>(n))});
        p += kHeaderSize + n;
    }
    return items;
}

ByteVector SerializeTaggedItems(const TaggedItemList& items)
{
    ByteVector out;
    for (const TaggedItem& item : items) {
        if (item.payload.size() > kMaxPayload)
            throw Exception("SerializeTaggedItems: payload too large");
        AppendBytes(out, IntToBytesLE(item.tag, 4));
        out.push_back(static_cast<char>(item.type));
        AppendBytes(out, IntToBytesLE(static_cast<int32_t>(item.payload.size()), 3));
        AppendBytes(out, item.payload);
    }
    return out;
}

Nullable<ByteVector> GetTaggedPayloadAt(const TaggedItemList& items, int32_t index, TaggedItemType type,
                                        Nullable<int32_t> size)
{
    // The negative case covers FindTag's -1, so a missing tag reads as empty.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return {};
    const TaggedItem& item = items[index];
    if (item.type != type)
        return {};
    // An empty size accepts any length; the numeric readers pass 4 or 8, so a payload of the wrong
    // width reads as empty instead of being decoded.
    if (size.HasValue() && item.payload.size() != static_cast<size_t>(size.Value()))
        return {};
    return item.payload;
}

Nullable<ByteVector> GetTaggedRawAt(const TaggedItemList& items, int32_t index)
{
    return GetTaggedPayloadAt(items, index, kTaggedRaw, {});
}

Nullable<int32_t> GetTaggedInt32At(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedInt32, 4);
    return p.HasValue() ? Nullable<int32_t>(BytesToIntLE(p.Value())) : Nullable<int32_t>();
}

Nullable<int64_t> GetTaggedInt64At(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedInt64, 8);
    return p.HasValue() ? Nullable<int64_t>(BytesToInt64LE(p.Value())) : Nullable<int64_t>();
}

Nullable<float> GetTaggedFloatAt(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedFloat, 4);
    return p.HasValue() ? Nullable<float>(BytesToFloatLE(p.Value())) : Nullable<float>();
}

Nullable<double> GetTaggedDoubleAt(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedDouble, 8);
    return p.HasValue() ? Nullable<double>(BytesToDoubleLE(p.Value())) : Nullable<double>();
}

Nullable<TaggedItemList> GetTaggedListAt(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedList, {});
    return p.HasValue() ? ParseTaggedItems(p.Value()) : Nullable<TaggedItemList>();
}

Nullable<std::string> GetTaggedStringAt(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedString, {});
    if (!p.HasValue())
        return {};
    return std::string(p.Value().begin(), p.Value().end());
}

Nullable<std::u16string> GetTaggedWStringAt(const TaggedItemList& items, int32_t index)
{
    const auto p = GetTaggedPayloadAt(items, index, kTaggedWString, {});
    if (!p.HasValue())
        return {};
    const ByteVector& b = p.Value();
    std::u16string s;
    // Each pair of bytes is one little-endian code unit (41 00 is 'A'); an odd last byte is
    // ignored.
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        s.push_back(static_cast<char16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8)));
    return s;
}

ByteVector GetTaggedRaw(const TaggedItemList& items, int32_t tag, const ByteVector& def)
{
    return ValueOr(GetTaggedRawAt(items, FindTag(items, tag)), def);
}

double GetTaggedDouble(const TaggedItemList& items, int32_t tag, double def)
{
    return ValueOr(GetTaggedDoubleAt(items, FindTag(items, tag)), def);
}

TaggedItemList GetTaggedList(const TaggedItemList& items, int32_t tag, const TaggedItemList& def)
{
    // A list payload that fails to parse also yields def.
    return ValueOr(GetTaggedListAt(items, FindTag(items, tag)), def);
}

std::string GetTaggedString(const TaggedItemList& items, int32_t tag, const std::string& def)
{
    return ValueOr(GetTaggedStringAt(items, FindTag(items, tag)), def);
}

std::u16string GetTaggedWString(const TaggedItemList& items, int32_t tag, const std::u16string& def)
{
    return ValueOr(GetTaggedWStringAt(items, FindTag(items, tag)), def);
}

void SetTaggedItem(TaggedItemList& items, int32_t tag, TaggedItemType type, const ByteVector& payload)
{
    // Only tagged items are looked up; with kUntagged the search is skipped, so untagged items
    // accumulate.
    if (tag != kUntagged) {
        const int32_t i = FindTag(items, tag);
        if (i >= 0) {
            items[i].payload = payload;
            return;
        }
    }
    items.push_back({tag, type, payload});
}

void SetTaggedInt32(TaggedItemList& items, int32_t tag, int32_t value)
{
    SetTaggedItem(items, tag, kTaggedInt32, IntToBytesLE(value, 4));
}

void SetTaggedInt64(TaggedItemList& items, int32_t tag, int64_t value)
{
    SetTaggedItem(items, tag, kTaggedInt64, Int64ToBytesLE(value, 8));
}

void SetTaggedFloat(TaggedItemList& items, int32_t tag, float value)
{
    // bit_cast stores the float's bit pattern unchanged, rather than a converted integer value.
    SetTaggedItem(items, tag, kTaggedFloat, Bytes4LE(std::bit_cast<uint32_t>(value)));
}

void SetTaggedDouble(TaggedItemList& items, int32_t tag, double value)
{
    SetTaggedItem(items, tag, kTaggedDouble, Bytes8LE(std::bit_cast<uint64_t>(value)));
}

void SetTaggedList(TaggedItemList& items, int32_t tag, const TaggedItemList& value)
{
    // The nested list is serialized now, so later edits to value do not reach this copy, and a
    // payload over the limit throws here.
    SetTaggedItem(items, tag, kTaggedList, SerializeTaggedItems(value));
}

void SetTaggedString(TaggedItemList& items, int32_t tag, const std::string& value)
{
    SetTaggedItem(items, tag, kTaggedString, ByteVector(value.begin(), value.end()));
}

void SetTaggedWString(TaggedItemList& items, int32_t tag, const std::u16string& value)
{
    ByteVector payload;
    for (char16_t u : value) {
        // Low byte first, matching the reader: u'A' becomes 41 00.
        payload.push_back(static_cast<char>(u & 0xFF));
        payload.push_back(static_cast<char>(u >> 8));
    }
    SetTaggedItem(items, tag, kTaggedWString, payload);
}
