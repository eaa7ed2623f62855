/*
 * Turns doubles and printf-like templates into UTF-8 text, using a decimal separator taken from an
 * override or from the environment's locale. A double becomes a Decimal of up to 17 significant
 * digits plus an exponent, which RoundDigits trims and FixedText or FloatToStr lays out. TryFormat
 * reads each %-spec into a Spec, Convert renders one argument, and padding counts UTF-8
 * characters. Any bad spec, missing argument or type mismatch fails the whole text, and Format and
 * FormatTranslated then fall back.
 */
#include "TextFormat.h"

#include "Translate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace {

// ---- decimal separator ----

std::string RegionalDecimalSeparator()
{
    std::string separator = ".";
    // An empty locale name takes the numeric category from the environment; when that fails or
    // gives no radix, the separator stays '.'.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user != static_cast<locale_t>(0)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        if (radix != nullptr && *radix != '\0')
            separator = radix;
        freelocale(user);
    }
    return separator;
}

std::mutex separatorMutex;
std::optional<std::string> separatorOverride;

// ---- decimal digits of a double ----

// value = 0.d1d2d3... x 10^exponent; no digits for zero.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The 17 significant digits that identify the double, trailing zeros dropped.
Decimal ToDecimal(double magnitude)
{
    Decimal d;
    if (magnitude == 0.0)
        return d;
    char buffer[40];
    // %.16e gives one digit, a point and 16 more, 17 in all: 1.5 prints as 1.5000000000000000e+00,
    // which leaves digits 15 and exponent 1 once the trailing zeros go.
    std::snprintf(buffer, sizeof buffer, "%.16e", magnitude);
    const std::string text(buffer);
    const size_t e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero, trailing zeros dropped.
void RoundDigits(Decimal& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // A keep below zero means even the first digit lies past the last kept place, so the value
    // rounds to zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // Example: 9.5 kept to 1 digit sees '5', the 9 carries to 0 and a 1 is inserted, giving digits
    // 1 with exponent 2, that is 10; keep 0 works the same way, so 0.006 to two decimals becomes
    // digits 1 with exponent -1, that is 0.01.
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

char DigitAt(const Decimal& d, int position)
{
    return position >= 0 && position < static_cast<int>(d.digits.size()) ? d.digits[position] : '0';
}

// Fixed-point text of a magnitude: at least minInteger integer digits, exactly decimals
// decimals. Sets isZero when nothing but zeros is written.
std::string FixedText(double magnitude, int minInteger, int decimals, bool& isZero)
{
    Decimal d = ToDecimal(magnitude);
    RoundDigits(d, d.exponent + decimals);
    // No digits left means the output is all zeros; callers use this to drop the sign, so -0.001
    // with two decimals prints 0.00.
    isZero = d.digits.empty();
    std::string text;
    for (int i = 0; i < d.exponent; ++i)
        text += DigitAt(d, i);
    if (static_cast<int>(text.size()) < minInteger)
        text.insert(0, minInteger - text.size(), '0');
    if (decimals > 0) {
        text += DecimalSeparator();
        for (int i = 0; i < decimals; ++i)
            text += DigitAt(d, d.exponent + i);
    }
    return text;
}

const char* NonFiniteText(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value > 0 ? "INF" : "-INF";
}

// ---- Format ----

size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    // Counts each byte that is not a continuation byte (10xxxxxx), which is one per character.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string Utf8Prefix(std::string_view text, size_t characters)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts at the lead byte of the character with that number, so a multi-byte character
            // is never split.
            if (count == characters)
                return std::string(text.substr(0, i));
            ++count;
        }
    }
    return std::string(text);
}

// Widths and precisions above this are refused: a format from a translation must not be
// able to make the program build huge texts.
constexpr int maxFieldSize = 1000;

// Reads a run of decimal digits at pos; false for a number above maxFieldSize.
bool ReadNumber(std::string_view format, size_t& pos, std::optional<int>& number)
{
    if (pos >= format.size() || format[pos] < '0' || format[pos] > '9')
        return true;
    int value = 0;
    while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
        value = value * 10 + (format[pos++] - '0');
        // Stops as soon as the value passes the limit, so the int cannot overflow on a long run of
        // digits.
        if (value > maxFieldSize)
            return false;
    }
    number = value;
    return true;
}

// The parts of one spec after any index: %-5.2f sets leftAlign, width 5, precision 2 and type 'f'.
struct Spec {
    bool leftAlign = false;
    std::optional<int> width;
    std::optional<int> precision;
    char type = 0;
};

std::optional<std::string> Convert(const Spec& spec, const FormatArg& arg)
{
    const auto& value = arg.Value();
    switch (spec.type) {
    case 'd': {
        const auto* number = std::get_if<int64_t>(&value);
        if (number == nullptr)
            return std::nullopt;
        // Negating in unsigned arithmetic keeps INT64_MIN representable, where -*number would
        // overflow.
        const uint64_t magnitude = *number < 0 ? 0 - static_cast<uint64_t>(*number) : static_cast<uint64_t>(*number);
        std::string digits = std::to_string(magnitude);
        if (spec.precision && static_cast<int>(digits.size()) < *spec.precision)
            digits.insert(0, *spec.precision - digits.size(), '0');
        return *number < 0 ? "-" + digits : digits;
    }
    case 'f': {
        const auto* number = std::get_if<double>(&value);
        if (number == nullptr)
            return std::nullopt;
        if (!std::isfinite(*number))
            return std::string(NonFiniteText(*number));
        bool isZero = false;
        // At least one integer digit, and two decimals when no precision is given.
        const std::string text = FixedText(std::fabs(*number), 1, spec.precision.value_or(2), isZero);
        return *number < 0 && !isZero ? "-" + text : text;
    }
    case 's': {
        const auto* text = std::get_if<std::string>(&value);
        if (text == nullptr)
            return std::nullopt;
        return spec.precision ? Utf8Prefix(*text, *spec.precision) : *text;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::string DecimalSeparator()
{
    {
        std::lock_guard lock(separatorMutex);
        if (separatorOverride)
            return *separatorOverride;
    }
    // Read once: the environment's locale does not change while the program runs.
    static const std::string regional = RegionalDecimalSeparator();
    return regional;
}

void SetDecimalSeparator(std::string separator)
{
    std::lock_guard lock(separatorMutex);
    if (separator.empty())
        separatorOverride.reset();
    else
        separatorOverride = std::move(separator);
}

std::string FormatFloat(std::string_view pattern, double value)
{
    // The number is the first run of digit places with at most one point in it.
    const size_t first = pattern.find_first_of("0.");
    if (first == std::string_view::npos)
        return std::string(pattern);
    int minInteger = 0;
    int decimals = 0;
    bool point = false;
    size_t end = first;
    // A second '.' or any other character ends the number. For "Total: 00.000 kg" and 3.14159 this
    // gives minInteger 2, decimals 3 and suffix " kg"; with '.' as separator the result is "Total:
    // 03.142 kg".
    for (; end < pattern.size(); ++end) {
        if (pattern[end] == '0')
            ++(point ? decimals : minInteger);
        else if (pattern[end] == '.' && !point)
            point = true;
        else
            break;
    }
    const std::string suffix(pattern.substr(end));

    std::string text(pattern.substr(0, first));
    if (!std::isfinite(value))
        return text + NonFiniteText(value) + suffix;
    bool isZero = false;
    const std::string digits = FixedText(std::fabs(value), minInteger, decimals, isZero);
    // The minus goes at index 0, ahead of any text that comes before the number.
    if (value < 0 && !isZero)
        text.insert(0, "-");
    return text + digits + suffix;
}

std::string FloatToStr(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    Decimal d = ToDecimal(std::fabs(value));
    // Fifteen digits hide binary noise: 0.1 + 0.2 has the 17 digits 30000000000000004, which round
    // to 3 and print as 0.3.
    RoundDigits(d, 15);
    if (d.digits.empty())
        return "0";
    std::string text = value < 0 ? "-" : "";
    // exponent is one more than the power of ten of the first digit, so values from 1E15 up or
    // below 0.0001 take scientific form: 1e20 prints as 1E20 and 0.00001 as 1E-5.
    if (d.exponent > 15 || d.exponent < -3) {
        text += d.digits[0];
        if (d.digits.size() > 1)
            text += DecimalSeparator() + d.digits.substr(1);
        return text + "E" + std::to_string(d.exponent - 1);
    }
    if (d.exponent <= 0) {
        // Zeros go between the separator and the digits: 0.00012 has digits 12 and exponent -3,
        // giving 0.00012.
        return text + "0" + DecimalSeparator() + std::string(-d.exponent, '0') + d.digits;
    }
    for (int i = 0; i < d.exponent; ++i)
        text += DigitAt(d, i);
    if (static_cast<int>(d.digits.size()) > d.exponent)
        text += DecimalSeparator() + d.digits.substr(d.exponent);
    return text;
}

std::optional<std::string> TryFormat(std::string_view format, std::span<const FormatArg> args)
{
    std::string out;
    size_t next = 0;
    size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        Spec spec;
        std::optional<int> first;
        if (!ReadNumber(format, pos, first))
            return std::nullopt;
        // A number followed by ':' is an argument index, not a width; it also moves the position
        // used by later specs that have none.
        if (first && pos < format.size() && format[pos] == ':') {
            next = static_cast<size_t>(*first);
            first.reset();
            ++pos;
        }
        // '-' is looked for only when no number came first, so the form is
        // %[index:][-][width][.precision]type.
        if (!first && pos < format.size() && format[pos] == '-') {
            spec.leftAlign = true;
            ++pos;
        }
        if (first)
            spec.width = first;
        else if (!ReadNumber(format, pos, spec.width))
            return std::nullopt;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            spec.precision = 0;
            if (!ReadNumber(format, pos, spec.precision))
                return std::nullopt;
        }
        // A spec cut off at the end, or an index past the last argument, fails the whole format.
        if (pos >= format.size() || next >= args.size())
            return std::nullopt;
        spec.type = static_cast<char>(format[pos++] | 0x20); // the type letter in either case
        auto text = Convert(spec, args[next++]);
        if (!text)
            return std::nullopt;
        const size_t length = Utf8Length(*text);
        // Width counts characters, so a two-byte 'é' pads like one; %1:-5d with 42 as argument 1
        // gives "42   ".
        if (spec.width && length < static_cast<size_t>(*spec.width)) {
            const std::string pad(*spec.width - length, ' ');
            *text = spec.leftAlign ? *text + pad : pad + *text;
        }
        out += *text;
    }
    return out;
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args)
{
    auto text = TryFormat(format, std::span(args.begin(), args.size()));
    // On failure the format text is returned as it is, with its specs unexpanded.
    return text ? std::move(*text) : std::string(format);
}

std::string FormatTranslated(std::string_view baseFormat, std::initializer_list<FormatArg> args)
{
    const std::span<const FormatArg> list(args.begin(), args.size());
    // A translation that does not fit the arguments falls back to the base format rather than
    // showing the translation's raw text.
    if (auto text = TryFormat(Translate(baseFormat), list))
        return std::move(*text);
    return Format(baseFormat, args);
}
