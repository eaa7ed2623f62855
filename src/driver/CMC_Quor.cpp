/*
 * Implements the single-axis tracker on top of the shared axis protocol. Everything beyond axis
 * motion goes through byte-wide device memory: a 'C' request selects an address, then an 'n'
 * request reads one byte or an 'N' request writes one. Multi-byte values are built from
 * consecutive byte accesses in little-endian order. The shooting program, the status, the settings
 * and the WiFi configuration are sequences of such accesses at fixed addresses. Before a new
 * program or WiFi record is written, its command byte must read 0, and some settings need a
 * separate commit byte after the value. Task fields are converted between record units and device
 * units using axis 0's connect-time counts per radian and period factor.
 */
#include "driver/CMC_Quor.h"

#include "driver/CalverinMath.h"
#include "driver/QuorMemoryMap.h"
#include "foundation/RtlUtil.h"
#include "foundation/TimeUtil.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kLineBaud = 115200;

// With the first read included, a busy command byte is read at most seven times, with six 100 ms
// waits between the reads, before WaitUntilZero gives up.
constexpr int32_t kCommandPollMs = 100;
constexpr int kCommandPolls = 6;
// SwitchWifiOff subtracts its argument from this code, so an argument of 1 sends setting 267.
constexpr int32_t kWifiOffSetting = 268;
constexpr uint8_t kModelWithoutLight = 10;
constexpr double kMaxTrackingRate = 0.00363610260832152; // 750 arcseconds per second
// These are the WiFi record's mode values, with 3 selecting both sides. WriteWifiConfig writes the
// access-point fields for mode 2 or 3 and the station fields for mode 1 or 3.
constexpr int32_t kWifiStation = 1;
constexpr int32_t kWifiAccessPoint = 2;
constexpr int32_t kWifiBoth = 3;

MemoryReadResult Failed(MountResult code)
{
    return {code, 0};
}

// Only the range check matters here; the rounded value is thrown away.
bool FitsInt32(double deviceValue)
{
    int32_t rounded = 0;
    return RoundToInt32(deviceValue, rounded);
}

// Whether every field that a run writes has a value its device field can hold: finite, and
// within 32 bits once converted and rounded (the swing range keeps the low 32 bits of its
// whole degrees, so only a 64-bit overflow is out). A record read back from a tracker, or
// built by a page, may hold values that convert far beyond them.
bool RecordFits(const TaskParams& task, const QuorTaskUnits& units)
{
    constexpr double kPi = 3.141592653589793;
    // A zero rate is accepted without conversion. Otherwise the device period is the reciprocal of
    // the rate in radians times the period factor: a rate of 1 degree (0.01745 rad) with a factor
    // of 1000 gives about 57296.
    const double rateRadians = task.rate / 180.0 * kPi;
    const bool rateFits = std::isfinite(task.rate) &&
                          (rateRadians == 0.0 || FitsInt32((1.0 / rateRadians) * units.periodFactor));
    const bool swingFits = task.swing == 0 || std::fabs(task.swingRange) < 9.2e18;
    // The dither angle is checked only when the firmware dithers and the record asks for
    // dithering, because only then is it written.
    const bool ditherFits = !units.dithering || task.dither == 0 ||
                            FitsInt32(task.ditherAngle / 180.0 * kPi * units.countsPerRadian);
    // The base period is scaled by 1000 only on dithering firmware, so the same record can fit on
    // one tracker and fail on another.
    return rateFits && swingFits && ditherFits && FitsInt32(task.basePeriod * (units.dithering ? 1000.0 : 1.0)) &&
           FitsInt32(task.reserved56 * 100.0) && FitsInt32(task.exposure * 10.0) &&
           FitsInt32(task.cycleAngle / 180.0 * kPi * units.countsPerRadian);
}

}  // namespace

CMC_Quor::CMC_Quor() : commandWait_(&SleepMs)
{
    // singleAxis makes the connect sequence ask only axis 0, so the constants of axis 1 stay 0.
    singleAxis = true;
    noEchoProbe = true;
}

CMC_Quor::~CMC_Quor()
{
    // Tasks are stopped here, while this object's members still exist.
    StopAllTasks();
}

MountResult CMC_Quor::ModelInit()
{
    return InitialiseAxes();
}

double CMC_Quor::MountToMotorAngle(AXISID, double angle)
{
    return angle;
}

double CMC_Quor::MotorToMountAngle(AXISID, double angle)
{
    return angle;
}

void CMC_Quor::LineSetup()
{
    if (CStreamComm* stream = Stream())
        stream->SetBaud(kLineBaud);
}

// If either the select or the read exchange fails, that exchange's code is returned with value 0.
MemoryReadResult CMC_Quor::ReadMemoryByte(uint16_t address)
{
    if (const MountResult r = SelectAddress(address); r != kMrOk)
        return Failed(r);
    ByteVector reply;
    if (const MountResult r = SendCommand(MotorCommand(0, 'n'), &reply); r != kMrOk)
        return Failed(r);
    // "=", two hex digits, carriage return.
    int32_t value = 0;
    if (reply.size() != 4 || !HexLEToInt(SubBytes(reply, 1, 2), value))
        return Failed(kMrFailed);
    return {kMrOk, value};
}

MountResult CMC_Quor::WriteMemoryByte(uint16_t address, uint8_t value)
{
    if (const MountResult r = SelectAddress(address); r != kMrOk)
        return r;
    return SendCommand(MotorCommand(0, 'N', IntToHexLE(value, 1)), nullptr);
}

MemoryReadResult CMC_Quor::ReadMemory(uint16_t address, uint32_t count)
{
    ByteVector bytes;
    for (uint32_t i = 0; i < count; ++i) {
        // Addresses wrap through the 16-bit cast, so reading 2 bytes from 65535 reads 65535 and
        // then 0.
        const MemoryReadResult r = ReadMemoryByte(static_cast<uint16_t>(address + i));
        if (r.code != kMrOk)
            return r;
        bytes.push_back(static_cast<char>(r.value));
    }
    // The bytes combine little-endian: 0x34 at the address and 0x12 at the next address give
    // 0x1234. The loop stops at the first failed byte and returns that byte's result.
    return {kMrOk, BytesToIntLE(bytes)};
}

MountResult CMC_Quor::WriteMemory32(uint16_t address, int32_t value)
{
    // The bytes are written lowest first. A failure partway through leaves the earlier bytes
    // already changed on the device.
    const ByteVector bytes = IntToBytesLE(value, 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (const MountResult r = WriteMemoryByte(static_cast<uint16_t>(address + i), static_cast<uint8_t>(bytes[i]));
            r != kMrOk)
            return r;
    return kMrOk;
}

MountResult CMC_Quor::RunTask(const TaskParams& task)
{
    // Before any traffic: the firmware test raises when no version was ever read, and a
    // record the device units cannot hold is refused.
    const QuorTaskUnits units = TaskUnits();
    if (!RecordFits(task, units))
        return kMrFailed;
    const std::vector<MemoryWrite> writes = TaskWrites(task, units);
    // The previous program command must have finished before the record is overwritten. If the
    // byte stays non-zero, nothing is written.
    if (const MountResult r = WaitUntilZero(quor::kProgramCommand); r != kMrOk)
        return r;
    MountResult result = kMrOk;
    for (const MemoryWrite& write : writes) {
        // A write of width 1 goes out as a single byte; every other width goes out as a full
        // 32-bit value.
        result = write.width == 1 ? WriteMemoryByte(write.address, static_cast<uint8_t>(write.value))
                                  : WriteMemory32(write.address, write.value);
        if (result != kMrOk)
            return result;
    }
    return result;
}

bool CMC_Quor::FitsDeviceUnits(const TaskParams& task) const
{
    return RecordFits(task, TaskUnits());
}

MountResult CMC_Quor::StopTask()
{
    return WriteMemory32(quor::kProgramCommand, 0);
}

MountResult CMC_Quor::ReadStatus(TaskStatus& status)
{
    const MemoryReadResult kind = ReadMemoryByte(quor::kProgramKind);
    if (kind.code != kMrOk)
        return kind.code;
    const MemoryReadResult voltage = ReadMemory(quor::kVoltage, 2);
    if (voltage.code != kMrOk)
        return voltage.code;
    const MemoryReadResult voltage2 = ReadMemory(quor::kVoltage2, 2);
    if (voltage2.code != kMrOk)
        return voltage2.code;
    const MemoryReadResult done = ReadMemory(quor::kPicturesTaken, 4);
    if (done.code != kMrOk)
        return done.code;
    status = TaskStatus{};
    status.mode = kind.value;
    // Voltages are stored in hundredths, so a raw 1250 gives 12.5.
    status.voltage = voltage.value / 100.0;
    status.voltage2 = voltage2.value / 100.0;
    status.done = done.value;
    return kMrOk;
}

MountResult CMC_Quor::ReadTaskParams(TaskParams& task)
{
    const QuorTaskUnits units = TaskUnits();
    for (const TaskFieldRead& field : kTaskFieldReads) {
        const MemoryReadResult r = ReadMemory(field.address, field.width);
        if (r.code != kMrOk)
            return r.code;
        field.apply(task, r.value, units);
    }
    // dither is cleared first, so a tracker without dithering, or a program that is not
    // astrophotography, always reads back 0 whatever the record held before.
    task.dither = 0;
    if (units.dithering && task.mode == kShootingAstrophotography) {
        const MemoryReadResult dither = ReadMemoryByte(quor::kTaskDither);
        if (dither.code != kMrOk)
            return dither.code;
        // The dither angle is read only when the dither byte is non-zero; otherwise the record's
        // angle is left as it was.
        task.dither = dither.value != 0;
        if (task.dither != 0) {
            const MemoryReadResult angle = ReadMemory(quor::kTaskDitherAngle, 4);
            if (angle.code != kMrOk)
                return angle.code;
            ApplyDitherAngle(task, angle.value, units);
        }
    }
    const MemoryReadResult start = ReadMemory(quor::kTaskStartTick, 4);
    if (start.code != kMrOk)
        return start.code;
    task.startTick = start.value;
    return kMrOk;
}

bool CMC_Quor::SupportsDithering() const
{
    const Version v = GetVersion(0);
    // Version 3.10 qualifies through minor 10 > 9, 3.9 does not, and 4.0 qualifies through the
    // major number.
    return v.major > 3 || (v.major == 3 && v.minor > 9);
}

double CMC_Quor::MaxTrackingRate()
{
    return kMaxTrackingRate;
}

MountResult CMC_Quor::SetLight(bool on)
{
    // Light on and light off are separate trigger addresses, and each is written with 1.
    return WriteMemoryByte(on ? quor::kLightOn : quor::kLightOff, 1);
}

MountResult CMC_Quor::SetAppConnected(bool connected)
{
    return WriteMemoryByte(connected ? quor::kAppConnected : quor::kAppDisconnected, 1);
}

MountResult CMC_Quor::GetWifiTimeout(uint32_t& seconds)
{
    return ReadTimeout(quor::kWifiTimeout, seconds);
}

MountResult CMC_Quor::SetWifiTimeout(int32_t seconds)
{
    return WriteMemory32(quor::kWifiTimeout, seconds);
}

MountResult CMC_Quor::GetPowerTimeout(uint32_t& seconds)
{
    return ReadTimeout(quor::kPowerTimeout, seconds);
}

MountResult CMC_Quor::SetPowerTimeout(int32_t seconds)
{
    return Commit(WriteMemory32(quor::kPowerTimeout, seconds));
}

MountResult CMC_Quor::GetLedTimeout(uint32_t& seconds)
{
    return ReadTimeout(quor::kLedTimeout, seconds);
}

MountResult CMC_Quor::SetLedTimeout(int32_t seconds)
{
    return Commit(WriteMemory32(quor::kLedTimeout, seconds));
}

MountResult CMC_Quor::GetAutoRunTask(bool& on)
{
    const MemoryReadResult r = ReadMemoryByte(quor::kAutoRunTask);
    if (r.code == kMrOk)
        on = r.value != 0;
    return r.code;
}

MountResult CMC_Quor::SetAutoRunTask(bool on)
{
    return Commit(WriteMemoryByte(quor::kAutoRunTask, on ? 1 : 0));
}

MountResult CMC_Quor::ReadDeviceName(std::string& name)
{
    // The buffer holds the field's maximum plus the NUL that ReadText writes after a successful
    // read.
    char text[kApNameField.maxChars + 1];
    if (const MountResult r = ReadText(kApNameField, text); r != kMrOk)
        return r;
    name = DeviceTextToUtf8(text);
    return kMrOk;
}

MountResult CMC_Quor::ReadWifiConfig(WifiConfigRecord& record)
{
    // The reads go into this local record and are copied to record only after every read succeeds,
    // so a failure leaves the caller's record unchanged.
    WifiConfigRecord read; // wipes itself, the passwords included, when it goes
    const MemoryReadResult mode = ReadMemoryByte(quor::kWifiMode);
    if (mode.code != kMrOk)
        return mode.code;
    read.mode = mode.value;
    const MemoryReadResult security = ReadMemoryByte(quor::kApSecurity);
    if (security.code != kMrOk)
        return security.code;
    read.apSecurity = security.value;
    const struct {
        const WifiTextField& field;
        char* text;
    } texts[] = {
        {kApNameField, read.apName},           {kApPasswordField, read.apPassword},
        {kStaNameField, read.staName},         {kStaPasswordField, read.staPassword},
        {kStaFixedIpField, read.staFixedIp},
    };
    for (const auto& t : texts)
        if (const MountResult r = ReadText(t.field, t.text); r != kMrOk)
            return r;
    record = read;
    return kMrOk;
}

MountResult CMC_Quor::WriteWifiConfig(const WifiConfigRecord& record)
{
    // The previous apply must have finished, so the fields are not changed while the device is
    // still taking in an earlier record.
    if (const MountResult r = WaitUntilZero(quor::kWifiApply); r != kMrOk)
        return r;
    // The mode is written as 32 bits, even though ReadWifiConfig reads it back as a single byte.
    if (const MountResult r = WriteMemory32(quor::kWifiMode, record.mode); r != kMrOk)
        return r;
    if (record.mode == kWifiAccessPoint || record.mode == kWifiBoth) {
        if (const MountResult r = WriteMemory32(quor::kApSecurity, record.apSecurity); r != kMrOk)
            return r;
        if (const MountResult r = WriteText(kApNameField, record.apName); r != kMrOk)
            return r;
        // An open network keeps the stored password.
        if (record.apSecurity != 0)
            if (const MountResult r = WriteText(kApPasswordField, record.apPassword); r != kMrOk)
                return r;
    }
    if (record.mode == kWifiStation || record.mode == kWifiBoth) {
        if (const MountResult r = WriteText(kStaNameField, record.staName); r != kMrOk)
            return r;
        if (const MountResult r = WriteText(kStaPasswordField, record.staPassword); r != kMrOk)
            return r;
        if (const MountResult r = WriteText(kStaFixedIpField, record.staFixedIp); r != kMrOk)
            return r;
    }
    return WriteMemoryByte(quor::kWifiApply, 1);
}

MountResult CMC_Quor::SwitchWifiOff(uint8_t a)
{
    return SendCommand(MotorCommand::MakeW(0, kWifiOffSetting - a), nullptr);
}

bool CMC_Quor::HasLight() const
{
    return GetVersion(0).model != kModelWithoutLight;
}

bool CMC_Quor::HasAutoShutDown() const
{
    return HasLight();
}

void CMC_Quor::SetCommandWait(std::function<void(int32_t ms)> wait)
{
    commandWait_ = std::move(wait);
}

MountResult CMC_Quor::SelectAddress(uint16_t address)
{
    return SendCommand(MotorCommand(0, 'C', IntToHexLE(address, 2)), nullptr);
}

MountResult CMC_Quor::WaitUntilZero(uint16_t address)
{
    MemoryReadResult r = ReadMemoryByte(address);
    // The loop ends on a read failure, returning that failure's code, or when the byte reads 0.
    // The first read comes without a wait, so an idle slot costs one transaction.
    for (int polls = 0; r.code == kMrOk && r.value != 0; ++polls) {
        if (polls == kCommandPolls)
            return kMrFailed;
        commandWait_(kCommandPollMs);
        r = ReadMemoryByte(address);
    }
    return r.code;
}

MountResult CMC_Quor::Commit(MountResult valueWrite)
{
    // Taking the value write's result lets setters chain the two steps: a failed value write skips
    // the commit and returns its own code.
    if (valueWrite != kMrOk)
        return valueWrite;
    return WriteMemoryByte(quor::kSettingsCommit, 1);
}

MountResult CMC_Quor::ReadTimeout(uint16_t address, uint32_t& seconds)
{
    const MemoryReadResult r = ReadMemory(address, 4);
    if (r.code == kMrOk)
        seconds = static_cast<uint32_t>(r.value);
    return r.code;
}

MountResult CMC_Quor::ReadText(const WifiTextField& field, char* text)
{
    uint32_t length = 0;
    // Reading stops at the first NUL or at maxChars, and the text is terminated after the loop in
    // either case. A failed byte read returns before text is terminated.
    while (length < field.maxChars) {
        const MemoryReadResult r = ReadMemoryByte(static_cast<uint16_t>(field.address + length));
        if (r.code != kMrOk)
            return r.code;
        if (r.value == 0)
            break;
        text[length++] = static_cast<char>(r.value);
    }
    text[length] = '\0';
    return kMrOk;
}

MountResult CMC_Quor::WriteText(const WifiTextField& field, const char* text)
{
    const uint32_t length = TextFieldWriteLength(text, field);
    // Only TextFieldWriteLength bytes are written, one at a time. A failure leaves the bytes
    // before it written.
    for (uint32_t i = 0; i < length; ++i)
        if (const MountResult r = WriteMemoryByte(static_cast<uint16_t>(field.address + i), static_cast<uint8_t>(text[i]));
            r != kMrOk)
            return r;
    return kMrOk;
}

QuorTaskUnits CMC_Quor::TaskUnits() const
{
    // The units come from axis 0's connect-time constants and from the firmware version, so they
    // are meaningful only after a connect.
    return {countsPerRadian[0], periodFactor[0], SupportsDithering()};
}
