/*
 * Converts text between UTF-8 and UTF-16 by way of code points: NextCodePoint decodes one UTF-8
 * sequence, and AppendUtf16 or AppendUtf8 encode one code point. DecodeUtf8 stops at the first bad
 * sequence, which lets DeviceTextToUtf8 tell UTF-8 from single-byte text. Utf8ToUtf16 and
 * Utf16ToUtf8 instead replace each bad unit with U+FFFD and carry on. The ToStd functions first
 * cut the text at its first NUL.
 */
#include "RtlUtil.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at bytes[i]; advances i. Returns false on a malformed one,
// after skipping its first byte.
bool NextCodePoint(std::string_view bytes, size_t& i, char32_t& cp)
{
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int len;
    char32_t min;
    // Leads C0 and C1 can only start overlong two-byte forms, and F5 to FF would exceed U+10FFFF,
    // so they fall to the malformed branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + len > bytes.size()) {
        ++i;
        return false;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
    // surrogates; skipping only the lead byte lets the caller resume at the very next byte, so
    // Utf8ToUtf16 writes one U+FFFD per bad byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600, which splits into high 0x3D and low 0x200, giving D83D DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string_view UpToNul(const std::string& text)
{
    // With no NUL, find returns npos, and npos as the length keeps the whole text.
    return std::string_view(text).substr(0, text.find('\0'));
}

} // namespace

std::string ToStdString(const std::string& text)
{
    return std::string(UpToNul(text));
}

std::u16string ToStdWString(const std::string& text)
{
    return Utf8ToUtf16(UpToNul(text));
}

bool DecodeUtf8(std::string_view bytes, std::u16string& out)
{
    std::u16string result;
    result.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        if (!NextCodePoint(bytes, i, cp))
            return false;
        AppendUtf16(result, cp);
    }
    out = std::move(result);
    return true;
}

std::string DeviceTextToUtf8(std::string_view bytes)
{
    std::u16string unused;
    if (DecodeUtf8(bytes, unused))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    // Each byte becomes the code point of the same value, so a lone E9 turns into C3 A9; bytes
    // below 0x80 stay one byte, which is why twice the size is enough to reserve.
    for (const char byte : bytes)
        AppendUtf8(text, static_cast<unsigned char>(byte));
    return text;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        AppendUtf16(result, NextCodePoint(text, i, cp) ? cp : kReplacement);
    }
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A high surrogate is combined only when a low one follows it; a lone surrogate of either
        // kind falls to the U+FFFD branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(result, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(result, kReplacement);
        } else {
            AppendUtf8(result, u);
        }
    }
    return result;
}
