#pragma once

#include <string>
#include <string_view>

// Text inside the program is UTF-8 in std::string; the "system ANSI code page" is UTF-8 here.

// The text up to (not including) its first NUL character.
std::string ToStdString(const std::string& text);

// The text up to its first NUL as UTF-16 code units; malformed UTF-8 becomes U+FFFD.
std::u16string ToStdWString(const std::string& text);

// Strict UTF-8 to UTF-16: false (out untouched) on any malformed, overlong or surrogate
// sequence, so that text that is not UTF-8 can be told apart from text that is.
bool DecodeUtf8(std::string_view bytes, std::u16string& out);

// A text kept as bytes by a device (its name, its WiFi texts), as UTF-8 to show: valid UTF-8
// as it is; anything else was written in a single-byte code page, so each byte is read as
// ISO 8859-1 and every byte stays a readable character instead of U+FFFD.
std::string DeviceTextToUtf8(std::string_view bytes);

// Lenient conversions for text that crosses into or out of UTF-16 storage: each malformed
// UTF-8 sequence and each unpaired surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
