/*
 * Parses one framed request and finds its letter in a table that gives the expected payload shape
 * and a member handler. Replies are formatted as little-endian upper-case hex. Before a handler
 * runs, Sync brings the memory and both axes up to the clock's current time, so handlers see
 * motion and programs as they stand now. The Memory and Axis accessors do the same. The memory
 * commands act on one selected address that the whole device shares.
 */
#include "support/FakeDevice.h"

#include <cmath>

namespace fake {

namespace {

const std::string kRefused = "!\r";
const std::string kAccepted = "=\r";

constexpr char kHex[] = "0123456789ABCDEF";

// Only the low 8 bits are used, so ValueReply can pass the value shifted right without masking it.
void AppendHexByte(std::string& s, uint32_t byte)
{
    s.push_back(kHex[(byte >> 4) & 0xF]);
    s.push_back(kHex[byte & 0xF]);
}

// "=" + the low bytes of the value, least significant first, + CR.
std::string ValueReply(uint32_t value, int bytes)
{
    // For example, 2880000 = 0x2BF200 with three bytes gives "=00F22B\r".
    std::string s = "=";
    for (int i = 0; i < bytes; ++i)
        AppendHexByte(s, value >> (8 * i));
    s.push_back('\r');
    return s;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Upper-case hex pairs, least significant byte first.
std::optional<uint32_t> DecodeHexLE(std::string_view digits)
{
    // Digit pair i/2 is byte i/2 and is shifted by 8·(i/2), which is 4·i. For example, "C80000"
    // decodes to 200. Callers pass only the even lengths 2, 4 or 6, so digits[i + 1] stays in
    // range.
    uint32_t value = 0;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = HexValue(digits[i]);
        int lo = HexValue(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Lower-case letters give -1 in HexValue, so "abcd" is refused.
        value |= static_cast<uint32_t>(hi * 16 + lo) << (4 * i);
    }
    return value;
}

// Rounds to the nearest hundredth of a volt: 8.2 V is stored as 820.
uint16_t Centivolts(double volts)
{
    return static_cast<uint16_t>(std::lround(volts * 100.0));
}

} // namespace

// Handle scans this table in order and uses the first matching letter. The Payload value sets the
// exact payload length, and whether the payload is decoded into Request::value.
const FakeDevice::Command FakeDevice::kCommands[] = {
    {'a', Payload::None, &FakeDevice::CountsPerRev},
    {'b', Payload::None, &FakeDevice::TimerFrequency},
    {'g', Payload::None, &FakeDevice::HighSpeedRatio},
    {'s', Payload::None, &FakeDevice::StepsPerWorm},
    {'e', Payload::None, &FakeDevice::Version},
    {'q', Payload::Hex3, &FakeDevice::Features},
    {'j', Payload::None, &FakeDevice::Position},
    {'f', Payload::None, &FakeDevice::Status},
    {'G', Payload::Char2, &FakeDevice::MotionMode},
    {'H', Payload::Hex3, &FakeDevice::GotoSteps},
    {'M', Payload::Hex3, &FakeDevice::BrakeSteps},
    {'I', Payload::Hex3, &FakeDevice::StepPeriod},
    {'J', Payload::None, &FakeDevice::StartMotion},
    {'K', Payload::None, &FakeDevice::Stop},
    {'L', Payload::None, &FakeDevice::InstantStop},
    {'F', Payload::None, &FakeDevice::Initialise},
    {'E', Payload::Hex3, &FakeDevice::SetPosition},
    {'P', Payload::Char1, &FakeDevice::GuideRate},
    {'V', Payload::Hex1, &FakeDevice::Level},
    {'O', Payload::Char1, &FakeDevice::AuxOutput},
    {'W', Payload::Hex3, &FakeDevice::Setting},
    {'C', Payload::Hex2, &FakeDevice::SelectAddress},
    {'n', Payload::None, &FakeDevice::ReadByte},
    {'N', Payload::Hex1, &FakeDevice::WriteByte},
};

FakeDevice::FakeDevice(const FakeDeviceConfig& config)
    : config_(config),
      axes_{FakeAxis(config.axes[0], config.timerFrequency), FakeAxis(config.axes[1], config.timerFrequency)}
{
    // Firmware later than 3.9, such as 3.10 or 4.0, counts the program period in milliseconds. 3.9
    // and older count it in seconds.
    bool dithering = config.firmwareMajor > 3 || (config.firmwareMajor == 3 && config.firmwareMinor > 9);
    memory_.SetPeriodUnitMs(dithering ? 1 : 1000);
    memory_.SetCommandBusyMs(config.commandBusyMs);
    // Seeds the memory image that a test can read back through "C" and "n". The voltage lies at
    // address 4, low byte first.
    memory_.PokeLE(addr::kVoltage, static_cast<uint32_t>(config.voltageCentivolts), 2);
    memory_.PokeLE(addr::kWifiTimeout, 600, 4);
    memory_.PokeLE(addr::kWifiMode, 2, 4);
    memory_.PokeText(addr::kName, config.name, addr::kNameSize);
    memory_.PokeLE(addr::kPowerTimeout, 1800, 4);
    memory_.PokeLE(addr::kLedTimeout, 60, 4);
}

// Returns the sampled time, so a handler works with the same instant the state was advanced to.
int64_t FakeDevice::Sync()
{
    int64_t now = clock_.NowMs();
    memory_.AdvanceTo(now);
    for (auto& axis : axes_)
        axis.AdvanceTo(now);
    return now;
}

FakeMemory& FakeDevice::Memory()
{
    Sync();
    return memory_;
}

FakeAxis& FakeDevice::Axis(int index)
{
    Sync();
    // at() throws for any index other than 0 or 1.
    return axes_.at(static_cast<size_t>(index));
}

std::string FakeDevice::Handle(std::string_view request)
{
    // The shortest well-formed request is ":", a letter, an axis digit and CR, which is four
    // characters. So ":\r" is refused.
    if (request.size() < 4 || request.front() != ':' || request.back() != '\r')
        return kRefused;
    char letter = request[1];
    char axisDigit = request[2];
    if (axisDigit != '1' && axisDigit != '2')
        return kRefused;
    // The payload lies between the axis digit and the final CR. Axis "1" maps to index 0.
    Request r{axisDigit - '1', request.substr(3, request.size() - 4), 0, 0};

    for (const Command& c : kCommands) {
        if (c.letter != letter)
            continue;
        // The array is indexed in the order of Payload: None 0, Hex1 2, Hex2 4, Hex3 6, Char1 1,
        // Char2 2. For example, "C1800" has three payload characters where Hex2 needs four, so it
        // is refused.
        static constexpr size_t kLength[] = {0, 2, 4, 6, 1, 2};
        if (r.payload.size() != kLength[static_cast<int>(c.payload)])
            return kRefused;
        if (c.payload == Payload::Hex1 || c.payload == Payload::Hex2 || c.payload == Payload::Hex3) {
            auto value = DecodeHexLE(r.payload);
            if (!value)
                return kRefused;
            r.value = *value;
        }
        // Time is sampled only after the request is validated, and handlers get it through nowMs.
        r.nowMs = Sync();
        return (this->*c.handler)(r);
    }
    return kRefused;
}

bool FakeDevice::CarriesSecret(std::string_view request) const
{
    // The answer depends only on the address the last "C" selected. A "C" request itself, even one
    // that selects a password byte, is not counted.
    return request.size() >= 2 && (request[1] == 'n' || request[1] == 'N') && IsPasswordAddress(selected_);
}

void FakeDevice::SetCommandBusyMs(int64_t ms)
{
    // Memory is brought up to now before the busy time changes, so time already elapsed is handled
    // under the old value.
    Sync();
    config_.commandBusyMs = ms;
    memory_.SetCommandBusyMs(ms);
}

void FakeDevice::SetVoltage(double volts)
{
    memory_.PokeLE(addr::kVoltage, Centivolts(volts), 2);
}

void FakeDevice::SetVoltage2(double volts)
{
    memory_.PokeLE(addr::kVoltage2, Centivolts(volts), 2);
}

void FakeDevice::SetPhotosTaken(int32_t photos)
{
    // Syncing first applies any photos already due before the count is overwritten. Otherwise they
    // would be added on top of the new value.
    Sync();
    memory_.PokeLE(addr::kPhotosTaken, static_cast<uint32_t>(photos), 4);
}

int32_t FakeDevice::PhotosTaken()
{
    return static_cast<int32_t>(Memory().PeekLE(addr::kPhotosTaken, 4));
}

void FakeDevice::StartProgram(uint8_t kind)
{
    // The program kind is written as of the current device time, the same way a write to 32 would
    // be.
    memory_.RunCommand(kind, Sync());
}

uint8_t FakeDevice::ProgramKind()
{
    return Memory().Peek(addr::kProgramKind);
}

std::string FakeDevice::CountsPerRev(const Request& r)
{
    // Each axis has its own AxisConfig, so "a1" and "a2" may differ.
    return ValueReply(static_cast<uint32_t>(axes_[r.axis].Config().countsPerRev), 3);
}

std::string FakeDevice::TimerFrequency(const Request&)
{
    return ValueReply(static_cast<uint32_t>(config_.timerFrequency), 3);
}

std::string FakeDevice::HighSpeedRatio(const Request& r)
{
    return ValueReply(static_cast<uint32_t>(axes_[r.axis].Config().highSpeedRatio), 3);
}

std::string FakeDevice::StepsPerWorm(const Request& r)
{
    return ValueReply(static_cast<uint32_t>(axes_[r.axis].Config().stepsPerWorm), 3);
}

std::string FakeDevice::Version(const Request&)
{
    // The one reply read most significant first: major, minor, model.
    std::string s = "=";
    AppendHexByte(s, config_.firmwareMajor);
    AppendHexByte(s, config_.firmwareMinor);
    AppendHexByte(s, config_.model);
    s.push_back('\r');
    return s;
}

std::string FakeDevice::Features(const Request& r)
{
    // Only the payload "010000", which is value 1, is answered.
    if (r.value != 1)
        return kRefused;
    return ValueReply(config_.features, 3);
}

std::string FakeDevice::Position(const Request& r)
{
    return ValueReply(static_cast<uint32_t>(axes_[r.axis].WirePosition()), 3);
}

std::string FakeDevice::Status(const Request& r)
{
    // For example, "=111\r" means a rate motion, running, initialised.
    return "=" + axes_[r.axis].StatusDigits() + "\r";
}

std::string FakeDevice::MotionMode(const Request& r)
{
    // The first payload character is the mode and the second is the direction.
    return axes_[r.axis].SetMode(r.payload[0], r.payload[1]) ? kAccepted : kRefused;
}

std::string FakeDevice::GotoSteps(const Request& r)
{
    axes_[r.axis].SetGotoSteps(static_cast<int32_t>(r.value));
    return kAccepted;
}

std::string FakeDevice::BrakeSteps(const Request& r)
{
    axes_[r.axis].SetBrakeSteps(static_cast<int32_t>(r.value));
    return kAccepted;
}

std::string FakeDevice::StepPeriod(const Request& r)
{
    return axes_[r.axis].SetPeriod(static_cast<int32_t>(r.value)) ? kAccepted : kRefused;
}

std::string FakeDevice::StartMotion(const Request& r)
{
    return axes_[r.axis].Start(r.nowMs) ? kAccepted : kRefused;
}

std::string FakeDevice::Stop(const Request& r)
{
    // With a stop delay of 0, "K" halts at once, just as "L" does.
    axes_[r.axis].Stop(r.nowMs, config_.stopDelayMs);
    return kAccepted;
}

std::string FakeDevice::InstantStop(const Request& r)
{
    axes_[r.axis].Stop(r.nowMs, 0);
    return kAccepted;
}

std::string FakeDevice::Initialise(const Request& r)
{
    axes_[r.axis].Initialise();
    return kAccepted;
}

std::string FakeDevice::SetPosition(const Request& r)
{
    return axes_[r.axis].SetPosition(static_cast<int32_t>(r.value)) ? kAccepted : kRefused;
}

std::string FakeDevice::GuideRate(const Request& r)
{
    char c = r.payload[0];
    // Only guide rates "0" to "4" are accepted.
    if (c < '0' || c > '4')
        return kRefused;
    axes_[r.axis].SetGuideRate(c);
    return kAccepted;
}

std::string FakeDevice::Level(const Request& r)
{
    axes_[r.axis].SetLevel(static_cast<int>(r.value));
    return kAccepted;
}

std::string FakeDevice::AuxOutput(const Request& r)
{
    char c = r.payload[0];
    if (c != '0' && c != '1')
        return kRefused;
    axes_[r.axis].SetAuxOutput(c == '1');
    return kAccepted;
}

std::string FakeDevice::Setting(const Request& r)
{
    // 4/5: axis option on/off; 268 - a for a byte a: switch the WiFi off; 0 to 3 and 8
    // are settings the fake takes without giving them a meaning.
    uint32_t v = r.value;
    if (v == 4 || v == 5) {
        axes_[r.axis].SetOption(static_cast<int>(v));
        return kAccepted;
    }
    // The range 13 to 268 maps a to 255 down to 0. For example, payload "0C0100" is 268, so a is
    // 0. The values 4 and 5 were handled above.
    if (v >= 268 - 255 && v <= 268) {
        wifiOff_ = static_cast<int>(268 - v);
        return kAccepted;
    }
    // 0 to 3 and 8 are accepted with no effect, while 6, 7 and 9 to 12 are refused.
    if (v <= 3 || v == 8)
        return kAccepted;
    return kRefused;
}

std::string FakeDevice::SelectAddress(const Request& r)
{
    // Memory commands are answered on axis "1" only, and the address they select serves the whole
    // device.
    if (r.axis != 0)
        return kRefused;
    selected_ = static_cast<uint16_t>(r.value);
    return kAccepted;
}

std::string FakeDevice::ReadByte(const Request& r)
{
    if (r.axis != 0)
        return kRefused;
    // Passes the current time so the memory can report a command byte that is still busy.
    return ValueReply(memory_.Read(selected_, r.nowMs), 1);
}

std::string FakeDevice::WriteByte(const Request& r)
{
    if (r.axis != 0)
        return kRefused;
    // A Hex1 payload is below 256, so the cast loses nothing.
    memory_.Write(selected_, static_cast<uint8_t>(r.value), r.nowMs);
    return kAccepted;
}

} // namespace fake
