#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// Number and message formatting as the pages show it: number patterns, the general float
// text and indexed message formats. Texts are UTF-8.

// The decimal separator of every number text with a fraction. It starts as the user's
// regional setting (the LC_NUMERIC of the environment, "." when that cannot be read).
std::string DecimalSeparator();

// Replaces the separator for the whole program, for example when the user interface
// knows the user's locale better; an empty text returns to the regional setting.
void SetDecimalSeparator(std::string separator);

// Pattern formatting of a double: each "0" is a digit place; the integer part shows at
// least as many digits as there are places before the ".", zero-filled, and all the
// digits the value has; the places after the "." fix the number of decimals, rounded half
// away from zero. The digit places and their point form one run; the characters before
// and after it are written as they stand ("00:" writes 7 as "07:", "0.00V" writes 12.346
// as "12.35V"). A negative value that does not round to zero gets a leading "-".
std::string FormatFloat(std::string_view pattern, double value);

// The general float text: at most 15 significant digits, no trailing zeros, no decimal
// separator when nothing follows it; exponent form ("1E20", "1.5E-7") when the value
// needs more than 15 integer digits or is below 0.0001.
std::string FloatToStr(double value);

// One argument of Format: an integer, a float or a text.
class FormatArg {
public:
    FormatArg(int value) : value_(int64_t{value}) {}
    FormatArg(long value) : value_(int64_t{value}) {}
    FormatArg(long long value) : value_(int64_t{value}) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(const char* value) : value_(std::string(value)) {}
    FormatArg(std::string_view value) : value_(std::string(value)) {}
    FormatArg(std::string value) : value_(std::move(value)) {}

    const std::variant<int64_t, double, std::string>& Value() const { return value_; }

private:
    std::variant<int64_t, double, std::string> value_;
};

// Formats with the run-time library's rules: "%" [index ":"] ["-"] [width] ["." precision]
// type, with the types d (integer; the precision is the least number of digits),
// f (float; the precision is the number of decimals, 2 when not given) and s (text; the
// precision is the most characters); "%%" writes "%". An index picks the argument and the
// next specifier without one takes the argument after it. The width pads with spaces on
// the left, or on the right after "-". Returns nothing when the format is malformed, names
// an argument that is missing, or meets an argument of another type.
std::optional<std::string> TryFormat(std::string_view format, std::span<const FormatArg> args);

// TryFormat, falling back to the format text itself when it cannot be applied.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// Formats the translation of a base-language format; a translation that cannot be applied
// falls back to the base format, and a base format that cannot be applied to its text.
std::string FormatTranslated(std::string_view baseFormat, std::initializer_list<FormatArg> args);
