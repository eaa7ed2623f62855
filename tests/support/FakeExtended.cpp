/*
 * Emulates the controller's extended "X" command for one axis. Handle parses the two-hex-digit
 * sub-command, checks each data field's length and digits, and answers "=" or "!". Announcing a
 * block with "08" stores its step count and XOR check. Block then takes the raw bytes of the next
 * request and appends their steps to the list that "05" empties. The clock is kept as an offset
 * from the caller's nowMs, so reads and sets both depend on the time the caller passes in.
 */
#include "support/FakeExtended.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace fake {

namespace {

// Replies end in CR. "!" refuses and "=" accepts with no data.
const std::string kRefused = "!\r";
const std::string kAccepted = "=\r";

// Reads uppercase hex only, most significant digit first, so "FF98FFF1" gives 0xFF98FFF1. A
// lowercase or other character gives nullopt, which callers treat as a refusal.
std::optional<uint32_t> DecodeHexBE(std::string_view digits)
{
    uint32_t value = 0;
    for (char c : digits) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(v);
    }
    return value;
}

// The width is two digits per byte, zero-padded, so a count of 3 at 4 bytes gives "00000003".
std::string HexBE(uint32_t value, int bytes)
{
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", 2 * bytes, value);
    return text;
}

// Each argument is masked to one byte and printed as two digits, so hour 12, minute 30, second 45
// gives "=0C1E2D00\r".
std::string Pairs(int a, int b, int c, int d)
{
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", a & 0xFF, b & 0xFF, c & 0xFF, d & 0xFF);
    return "=" + std::string(text) + "\r";
}

} // namespace

std::string FakeExtended::Handle(std::string_view payload, int64_t nowMs)
{
    // Any request, valid or not, cancels a block announced earlier, so the raw block must come
    // directly after its "08".
    blockSteps_ = 0;
    if (payload.size() < 2)
        return kRefused;
    const auto sub = DecodeHexBE(payload.substr(0, 2));
    const std::string_view data = payload.substr(2);
    if (!sub)
        return kRefused;
    // Decoding alone does not check the length, because a short substr yields fewer digits. Each
    // case therefore also tests data.size().
    auto value = [&](size_t at, size_t digits) { return DecodeHexBE(data.substr(at, digits)); };
    switch (*sub) {
    case 0x00: {
        const auto selector = value(0, 8);
        return data.size() == 8 && selector ? Clock(*selector, nowMs) : kRefused;
    }
    case 0x0B:
    case 0x0C:
        return data.size() == 12 ? SetClock(data, nowMs) : kRefused;
    case 0x05:
        if (data.size() != 8 || !value(0, 8))
            return kRefused;
        steps_.clear();
        return kAccepted;
    case 0x06:
        return data.size() == 32 && value(0, 16) && value(16, 16) ? kAccepted : kRefused;
    case 0x07:
        return data.size() == 24 && value(0, 12) && value(12, 12) ? kAccepted : kRefused;
    case 0x0A:
        if (data.size() != 16 || !value(0, 16))
            return kRefused;
        // Both halves are copied back as sent, with no re-encoding, once all 16 digits decode.
        return "=" + std::string(data.substr(0, 8)) + "," + std::string(data.substr(8, 8)) + "\r";
    case 0x08: {
        const auto count = value(0, 4);
        const auto check = value(4, 8);
        if (data.size() != 12 || !count || !check || *count == 0)
            return kRefused;
        // A count of 0 is refused above, so BlockWanted is non-zero only after an accepted
        // announcement.
        blockSteps_ = *count;
        blockCheck_ = *check;
        return kAccepted;
    }
    default:
        return kRefused;
    }
}

std::string FakeExtended::Block(std::string_view bytes)
{
    // The wanted size is read before blockSteps_ is cleared. A wrong or unannounced block is
    // therefore refused, and it cannot be retried without a new "08".
    const size_t wanted = BlockWanted();
    blockSteps_ = 0;
    if (wanted == 0 || bytes.size() != wanted)
        return kRefused;
    uint32_t check = 0;
    std::vector<std::pair<int16_t, int16_t>> received;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + k])) << (8 * k);
        check ^= word;
        // The low 16 bits are the axis-0 step and the high 16 bits the axis-1 step, each read as
        // signed.
        received.emplace_back(static_cast<int16_t>(word & 0xFFFF), static_cast<int16_t>(word >> 16));
    }
    // A refused block appends nothing, so steps_ keeps only blocks whose check matched.
    if (check != blockCheck_)
        return kRefused;
    steps_.insert(steps_.end(), received.begin(), received.end());
    // The count covers all blocks since the last "05", not only this one: 2 steps and then 1 more
    // give "=00000003".
    return "=" + HexBE(static_cast<uint32_t>(steps_.size()), 4) + "\r";
}

std::string FakeExtended::Clock(uint32_t selector, int64_t nowMs) const
{
    const std::time_t seconds = static_cast<std::time_t>(ClockUtcMs(nowMs) / 1000);
    std::tm t{};
    gmtime_r(&seconds, &t);
    if (selector == 0x20)
        return Pairs(t.tm_hour, t.tm_min, t.tm_sec, 0);
    if (selector == 0x40)
        return Pairs(0, t.tm_year - 100, t.tm_mon + 1, t.tm_mday);
    return kRefused;
}

std::string FakeExtended::SetClock(std::string_view digits, int64_t nowMs)
{
    int f[6];
    for (int i = 0; i < 6; ++i) {
        const char hi = digits[2 * i];
        const char lo = digits[2 * i + 1];
        // The date fields are decimal pairs, not hex, so an 'A' is refused.
        if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
            return kRefused;
        f[i] = (hi - '0') * 10 + (lo - '0');
    }
    std::tm t{};
    // Two-digit years are taken as 2000 to 2099: "99" gives tm_year 199.
    t.tm_year = f[0] + 100;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    // The offset is stored so that ClockUtcMs(nowMs) returns the set time at this moment and then
    // runs on with nowMs. timegm reads the fields as UTC.
    utcAtZero_ = static_cast<int64_t>(timegm(&t)) * 1000 - nowMs;
    return kAccepted;
}

} // namespace fake
