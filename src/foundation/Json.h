#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The JSON tree of the settings file. It keeps what a general JSON library would not:
// member order with repeated keys, number literals exactly as read or written, and
// strings as UTF-16 code units so that any escape (a lone surrogate too) survives a
// read and write unchanged.

struct JsonMember;

// JsonMember is incomplete until after this class: every member function that builds or
// destroys a JsonValue (and with it a vector of members) is defined in Json.cpp.
struct JsonValue {
    enum class Kind { Null, True, False, Number, String, Array, Object };

    JsonValue();
    explicit JsonValue(Kind k);

    Kind kind = Kind::Null;
    std::string literal;             // Number: the literal text (ASCII)
    std::u16string text;             // String
    std::vector<JsonValue> elements; // Array
    std::vector<JsonMember> members; // Object, in order; a key may repeat

    static JsonValue Object();
    static JsonValue Array();
    static JsonValue String(std::u16string s);
    static JsonValue Number(std::string literal);

    bool Is(Kind k) const { return kind == k; }

    // Object operations act on the first member with the key.
    JsonValue* Find(std::u16string_view key);
    const JsonValue* Find(std::u16string_view key) const;
    bool Remove(std::u16string_view key);
    JsonValue& Append(std::u16string key, JsonValue value);
};

struct JsonMember {
    std::u16string key;
    JsonValue value;
};

// Parses one JSON value (whitespace around it allowed, nothing else). False on any
// deviation from the grammar, and for nesting deeper than 512 levels.
bool ParseJson(std::u16string_view text, JsonValue& out);

// Compact form, pure ASCII: every code unit outside U+0020..U+007F, and '"', '\\' and '/',
// escaped; \uXXXX with upper-case digits.
std::string WriteJson(const JsonValue& value);

// A double rounded to 15 significant digits: fixed notation for magnitudes from 1E-4 to
// below 1E15, otherwise d.dddE[-]x; no trailing zeros, zero as "0". The value must be finite.
std::string FormatDouble15(double value, char decimalSeparator = '.');
