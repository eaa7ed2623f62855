/*
 * Reads JSON text held as UTF-16 code units into a JsonValue tree, writes such a tree back as
 * compact ASCII, and formats doubles to 15 significant digits for number literals. Parser is a
 * single forward cursor over a borrowed view. Each Parse method starts on the character that
 * selected it, consumes its whole production and returns false at the first deviation; ParseJson
 * then discards the partly built tree. Write and WriteString walk the tree recursively and append
 * to one output string. Numbers stay as literal text in both directions, so they come back out
 * exactly as they were read.
 */
#include "Json.h"

#include <charconv>
#include <cstdlib>

namespace {

// Deepest level ParseValue accepts. The document value is level 0, and each object or array puts
// its items one level deeper, which bounds the recursion.
constexpr int kMaxDepth = 512;

// Holds a view of the text and a position p_ into it, so the text must outlive the parser.
class Parser {
public:
    explicit Parser(std::u16string_view text) : s_(text) {}

    // Succeeds only when a single value fills the text apart from surrounding space. For example,
    // "1 2" fails because p_ stops before the 2.
    bool ParseDocument(JsonValue& out)
    {
        SkipSpace();
        if (!ParseValue(out, 0))
            return false;
        SkipSpace();
        return p_ == s_.size();
    }

private:
    bool AtEnd() const { return p_ >= s_.size(); }
    // Gives NUL past the end. No parser accepts NUL at that point, so each one fails at the end of
    // input instead of reading out of range.
    char16_t Peek() const { return AtEnd() ? u'\0' : s_[p_]; }

    // Only these four characters count as space. Any other character, a form feed for instance,
    // stops the skip and then fails as an unexpected token.
    void SkipSpace()
    {
        while (!AtEnd() && (s_[p_] == u' ' || s_[p_] == u'\t' || s_[p_] == u'\n' || s_[p_] == u'\r'))
            ++p_;
    }

    // Near the end substr yields a shorter view, so "tru" at the end of the text fails instead of
    // reading past it.
    bool Expect(std::u16string_view word)
    {
        if (s_.substr(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool ParseValue(JsonValue& out, int depth)
    {
        // Checked before dispatch, so even a scalar one level past kMaxDepth fails.
        if (depth > kMaxDepth)
            return false;
        switch (Peek()) {
        case u'{':
            return ParseObject(out, depth);
        case u'[':
            return ParseArray(out, depth);
        case u'"':
            out = JsonValue{JsonValue::Kind::String};
            return ParseString(out.text);
        case u't':
            out = JsonValue{JsonValue::Kind::True};
            return Expect(u"true");
        case u'f':
            out = JsonValue{JsonValue::Kind::False};
            return Expect(u"false");
        case u'n':
            out = JsonValue{JsonValue::Kind::Null};
            return Expect(u"null");
        // Anything else is tried as a number, and ParseNumber rejects characters that cannot start
        // one.
        default:
            return ParseNumber(out);
        }
    }

    bool ParseObject(JsonValue& out, int depth)
    {
        // Called with p_ on the brace. Members are appended in text order, and a repeated key
        // becomes a further member rather than being merged.
        out = JsonValue::Object();
        ++p_;
        SkipSpace();
        if (Peek() == u'}') {
            ++p_;
            return true;
        }
        for (;;) {
            SkipSpace();
            std::u16string key;
            // Only a string may start a member, which also rejects a comma before the brace, as in
            // {"a":1,}.
            if (Peek() != u'"' || !ParseString(key))
                return false;
            SkipSpace();
            if (Peek() != u':')
                return false;
            ++p_;
            SkipSpace();
            JsonValue value;
            if (!ParseValue(value, depth + 1))
                return false;
            out.members.push_back({std::move(key), std::move(value)});
            SkipSpace();
            if (Peek() == u',') {
                ++p_;
                continue;
            }
            if (Peek() != u'}')
                return false;
            ++p_;
            return true;
        }
    }

    bool ParseArray(JsonValue& out, int depth)
    {
        // Same shape as ParseObject. A value must follow each comma, so [1,] fails in ParseNumber.
        out = JsonValue::Array();
        ++p_;
        SkipSpace();
        if (Peek() == u']') {
            ++p_;
            return true;
        }
        for (;;) {
            SkipSpace();
            JsonValue value;
            if (!ParseValue(value, depth + 1))
                return false;
            out.elements.push_back(std::move(value));
            SkipSpace();
            if (Peek() == u',') {
                ++p_;
                continue;
            }
            if (Peek() != u']')
                return false;
            ++p_;
            return true;
        }
    }

    // Value of one hexadecimal digit in either case, or -1 for any other character.
    static int HexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        return -1;
    }

    // Called with p_ on the opening quote; it leaves p_ just past the closing quote. out is
    // assigned only on success.
    bool ParseString(std::u16string& out)
    {
        ++p_;
        std::u16string result;
        for (;;) {
            if (AtEnd())
                return false;
            const char16_t c = s_[p_++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                result.push_back(c);
                continue;
            }
            if (AtEnd())
                return false;
            const char16_t e = s_[p_++];
            switch (e) {
            case u'"': result.push_back(u'"'); break;
            case u'\\': result.push_back(u'\\'); break;
            case u'/': result.push_back(u'/'); break;
            case u'b': result.push_back(u'\b'); break;
            case u'f': result.push_back(u'\f'); break;
            case u'n': result.push_back(u'\n'); break;
            case u'r': result.push_back(u'\r'); break;
            case u't': result.push_back(u'\t'); break;
            case u'u': {
                if (p_ + 4 > s_.size())
                    return false;
                unsigned unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = HexDigit(s_[p_++]);
                    if (d < 0)
                        return false;
                    unit = unit * 16 + d;
                }
                result.push_back(static_cast<char16_t>(unit));
                break;
            }
            // Any other escaped character, such as \x, fails the string.
            default:
                return false;
            }
        }
        out = std::move(result);
        return true;
    }

    bool Digits()
    {
        const size_t start = p_;
        while (Peek() >= u'0' && Peek() <= u'9')
            ++p_;
        return p_ > start;
    }

    // Follows the JSON number grammar. A leading zero stands alone, so "01" yields the literal "0"
    // and the caller then fails on the 1. A plus sign, ".5", "1." or "1e" fail here.
    bool ParseNumber(JsonValue& out)
    {
        const size_t start = p_;
        if (Peek() == u'-')
            ++p_;
        if (Peek() == u'0')
            ++p_;
        else if (!Digits())
            return false;
        if (Peek() == u'.') {
            ++p_;
            if (!Digits())
                return false;
        }
        if (Peek() == u'e' || Peek() == u'E') {
            ++p_;
            if (Peek() == u'+' || Peek() == u'-')
                ++p_;
            if (!Digits())
                return false;
        }
        // Every accepted character is ASCII, so narrowing each unit keeps the literal exactly;
        // -0.5E+3 stays -0.5E+3.
        std::string literal;
        for (size_t i = start; i < p_; ++i)
            literal.push_back(static_cast<char>(s_[i]));
        out = JsonValue::Number(std::move(literal));
        return true;
    }

    std::u16string_view s_;
    size_t p_ = 0;
};

void WriteString(const std::u16string& s, std::string& out)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (char16_t u : s) {
        switch (u) {
        case u'\b': out += "\\b"; break;
        case u'\t': out += "\\t"; break;
        case u'\n': out += "\\n"; break;
        case u'\f': out += "\\f"; break;
        case u'\r': out += "\\r"; break;
        case u'"': out += "\\\""; break;
        case u'/': out += "\\/"; break;
        case u'\\': out += "\\\\"; break;
        default:
            if (u >= 0x20 && u <= 0x7F) {
                out.push_back(static_cast<char>(u));
            } else {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out.push_back(kHex[(u >> shift) & 0xF]);
            }
        }
    }
    out.push_back('"');
}

// Commas go only between items, so an empty array or object comes out as [] or {}.
void Write(const JsonValue& v, std::string& out)
{
    switch (v.kind) {
    case JsonValue::Kind::Null: out += "null"; break;
    case JsonValue::Kind::True: out += "true"; break;
    case JsonValue::Kind::False: out += "false"; break;
    case JsonValue::Kind::Number: out += v.literal; break;
    case JsonValue::Kind::String: WriteString(v.text, out); break;
    case JsonValue::Kind::Array:
        out.push_back('[');
        for (size_t i = 0; i < v.elements.size(); ++i) {
            if (i > 0)
                out.push_back(',');
            Write(v.elements[i], out);
        }
        out.push_back(']');
        break;
    case JsonValue::Kind::Object:
        out.push_back('{');
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i > 0)
                out.push_back(',');
            WriteString(v.members[i].key, out);
            out.push_back(':');
            Write(v.members[i].value, out);
        }
        out.push_back('}');
        break;
    }
}

} // namespace

JsonValue::JsonValue() = default;

JsonValue::JsonValue(Kind k) : kind(k) {}

JsonValue JsonValue::Object()
{
    return JsonValue{Kind::Object};
}

JsonValue JsonValue::Array()
{
    return JsonValue{Kind::Array};
}

JsonValue JsonValue::String(std::u16string s)
{
    JsonValue v{Kind::String};
    v.text = std::move(s);
    return v;
}

JsonValue JsonValue::Number(std::string literal)
{
    JsonValue v{Kind::Number};
    v.literal = std::move(literal);
    return v;
}

// Linear scan for the first member with the key. The pointer lasts only until members next
// changes.
JsonValue* JsonValue::Find(std::u16string_view key)
{
    for (JsonMember& m : members)
        if (m.key == key)
            return &m.value;
    return nullptr;
}

// Reuses the non-const lookup, which changes nothing.
const JsonValue* JsonValue::Find(std::u16string_view key) const
{
    return const_cast<JsonValue*>(this)->Find(key);
}

// Erases only the first match; later members with the same key stay.
bool JsonValue::Remove(std::u16string_view key)
{
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it->key == key) {
            members.erase(it);
            return true;
        }
    }
    return false;
}

// The reference points into members and is invalidated when another member is added.
JsonValue& JsonValue::Append(std::u16string key, JsonValue value)
{
    members.push_back({std::move(key), std::move(value)});
    return members.back().value;
}

// Parses into a local so that out stays untouched when the text is rejected.
bool ParseJson(std::u16string_view text, JsonValue& out)
{
    JsonValue result;
    if (!Parser(text).ParseDocument(result))
        return false;
    out = std::move(result);
    return true;
}

std::string WriteJson(const JsonValue& value)
{
    std::string out;
    Write(value, out);
    return out;
}

std::string FormatDouble15(double value, char decimalSeparator)
{
    // Also catches -0.0, which prints as 0.
    if (value == 0)
        return "0";
    // d.dddddddddddddde[+-]x: 15 significant digits, correctly rounded, locale-free.
    char buf[64];
    // Precision 14 after the point gives 15 significant digits; for example, 1234.5 gives
    // 1.23450000000000e+03, well within the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string sci(buf, r.ptr);
    const size_t ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    // For 1234.5 the digits 123450000000000 shrink to 12345. At least one digit always remains.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int x = std::atoi(sci.c_str() + ePos + 1); // value = d.ddd * 10^x

    std::string out = negative ? "-" : "";
    // Fixed notation for x from -4 to 14. With 1234.5, x = 3 gives an integer length of 4 and so
    // 1234.5. With 0.00012, x = -4 gives 0, the separator, three zeros, then 12.
    if (x >= -4 && x <= 14) {
        if (x < 0) {
            out += "0";
            out.push_back(decimalSeparator);
            out.append(static_cast<size_t>(-x - 1), '0');
            out += digits;
        } else {
            const size_t intLen = static_cast<size_t>(x) + 1;
            // All digits fall before the point. For 1.5e14 the digits are 15 and x = 14, so
            // thirteen zeros are added and no separator.
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out.push_back(decimalSeparator);
                out += digits.substr(intLen);
            }
        }
    } else {
        // The separator appears only when more digits follow, and std::to_string gives no plus
        // sign. So 1e15 gives 1E15 and 1.5e-7 gives 1.5E-7.
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back(decimalSeparator);
            out += digits.substr(1);
        }
        out += "E" + std::to_string(x);
    }
    return out;
}
