// The extended commands of the controller family ("X") and the auto-home launcher.
#include "driver/CMC_Calverin.h"
#include "driver/DeviceDateTime.h"

#include "mount/CTask_AutoHome.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr uint8_t kXPointChunk = 0x08;
constexpr uint8_t kXPointAndRates = 0x06;
constexpr uint8_t kXPointAndValue = 0x07;
constexpr uint8_t kXAxisPair = 0x0A;
constexpr uint8_t kXDateTime11 = 0x0B;
constexpr uint8_t kXDateTime12 = 0x0C;
constexpr int32_t kClockTime = 0x20;
constexpr int32_t kClockDate = 0x40;
constexpr int32_t kUploadBegin = 8;
// This caps the steps per chunk. For example, 20000 steps are sent as one chunk of 16383 followed
// by one of 3617.
constexpr int32_t kMaxChunkSteps = 0x3FFF;
constexpr uint8_t kFeatureBit4 = 0x10;

// Eight big-endian hex digits of a 32-bit value.
ByteVector Hex8(int32_t value)
{
    return IntToHexBE(value, 4);
}

int32_t Truncated(double value)
{
    // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int32_t>(std::trunc(value));
}

// The value of the hex pair at a character position of a reply.
bool PairAt(const ByteVector& reply, uint32_t position, int& out)
{
    int32_t v = 0;
    // When the two characters do not parse, out is left untouched and the caller stops at the
    // false return.
    if (!HexBEToInt(SubBytes(reply, position, 2), v))
        return false;
    out = v;
    return true;
}

} // namespace

// Converts two angles to integer counts per axis. With motor set, each angle first passes through
// the variant's MountToMotorAngle. Example: 1000 counts per radian and an angle of 1.2345 give
// 1234.
AxisPoint CMC_Calverin::PointOf(U_ASTRO_COORD angles, bool motor)
{
    const double a0 = motor ? MountToMotorAngle(0, angles.a) : angles.a;
    const double a1 = motor ? MountToMotorAngle(1, angles.b) : angles.b;
    return {Truncated(a0 * countsPerRadian[0]), Truncated(a1 * countsPerRadian[1])};
}

MountResult CMC_Calverin::ReadDeviceClock(int64_t* utcMs)
{
    // fields: year - 2000, month, day, hour, minute, second. The time reply holds hour, minute
    // and second in its first three pairs, the date reply year, month and day in its last three.
    struct ClockRead {
        int32_t selector;
        uint32_t firstPair;
        int firstField;
    };
    // The time reply's pairs 0 to 2 go to fields 3 to 5. The date reply's pairs 1 to 3 go to
    // fields 0 to 2, read from character positions 3, 5 and 7.
    static constexpr ClockRead kReads[] = {{kClockTime, 0, 3}, {kClockDate, 1, 0}};
    int fields[6] = {};
    for (const ClockRead& read : kReads) {
        ByteVector reply;
        const MountResult r = SendCommand(MotorCommand::MakeX0(0, read.selector), &reply);
        if (r != kMrOk)
            return r;
        // Each reply must be exactly 10 characters. Any failed exchange, wrong length or bad pair
        // returns before utcMs is written.
        if (reply.size() != 10)
            return kMrFailed;
        for (uint32_t k = 0; k < 3; ++k)
            if (!PairAt(reply, 1 + 2 * (read.firstPair + k), fields[read.firstField + static_cast<int>(k)]))
                return kMrFailed;
    }
    int64_t ms = 0;
    // A false return from the conversion is reported as kMrFailed, and utcMs is left as it was.
    if (!DeviceClockToUtcMs(fields, ms))
        return kMrFailed;
    *utcMs = ms;
    return kMrOk;
}

MountResult CMC_Calverin::SendDateTime(uint8_t subCommand, int64_t utcMs)
{
    const Nullable<ByteVector> text = FormatDeviceDateTime(utcMs);
    // A time the formatter cannot render fails before anything is sent.
    if (!text.HasValue())
        return kMrFailed;
    return SendCommand(MotorCommand::MakeX(0, subCommand, text.Value()), nullptr);
}

MountResult CMC_Calverin::SendDateTime11(int64_t utcMs)
{
    return SendDateTime(kXDateTime11, utcMs);
}

MountResult CMC_Calverin::SendDateTime12(int64_t utcMs)
{
    return SendDateTime(kXDateTime12, utcMs);
}

MountResult CMC_Calverin::SendAxisPointAndRates(U_ASTRO_COORD angles, U_ASTRO_COORD rates)
{
    const AxisPoint p = PointOf(angles, true);
    // The payload is four 8-digit groups: the axis-0 count, the axis-0 rate, the axis-1 count and
    // the axis-1 rate. Rates are scaled by 1024 on top of counts per radian, so a rate of 0.001
    // with 1000 counts per radian sends 1024.
    ByteVector data = Hex8(p.axis0);
    AppendBytes(data, Hex8(Truncated(rates.a * 1024 * countsPerRadian[0])));
    AppendBytes(data, Hex8(p.axis1));
    AppendBytes(data, Hex8(Truncated(rates.b * 1024 * countsPerRadian[1])));
    return SendCommand(MotorCommand::MakeX(0, kXPointAndRates, data), nullptr);
}

MountResult CMC_Calverin::SendAxisPointAndValue(U_ASTRO_COORD angles, uint32_t value)
{
    const AxisPoint p = PointOf(angles, true);
    ByteVector data = Hex8(p.axis0);
    AppendBytes(data, Hex8(p.axis1));
    AppendBytes(data, Hex8(static_cast<int32_t>(value)));
    return SendCommand(MotorCommand::MakeX(0, kXPointAndValue, data), nullptr);
}

MountResult CMC_Calverin::QueryAxisPair(U_ASTRO_COORD angles, U_ASTRO_COORD* out)
{
    // Unlike the uploads, this point is converted without the motor mapping. The reply's counts
    // are scaled back by radiansPerCount alone, with no MotorToMountAngle.
    const AxisPoint p = PointOf(angles, false);
    ByteVector data = Hex8(p.axis0);
    AppendBytes(data, Hex8(p.axis1));
    ByteVector reply;
    const MountResult r = SendCommand(MotorCommand::MakeX(0, kXAxisPair, data), &reply);
    if (r != kMrOk)
        return r;
    // "=", 8 digits, one character that is not looked at, 8 digits, CR.
    int32_t c0 = 0;
    int32_t c1 = 0;
    if (reply.size() != 19 || !HexBEToInt(SubBytes(reply, 1, 8), c0) || !HexBEToInt(SubBytes(reply, 10, 8), c1))
        return kMrFailed;
    // out may be null when only the exchange's result is wanted.
    if (out)
        *out = {c0 * radiansPerCount[0], c1 * radiansPerCount[1]};
    return kMrOk;
}

MountResult CMC_Calverin::BeginPointUpload()
{
    return SendCommand(MotorCommand::MakeX5(0, kUploadBegin), nullptr);
}

MountResult CMC_Calverin::UploadPointChunk(const std::vector<AxisPoint>& points, int32_t first, int32_t end,
                                           int32_t* acknowledged)
{
    // An X frame first announces the step count as two hex bytes together with the block's check
    // value. Only after it succeeds is the raw block sent.
    const ByteVector block = BuildPointBlock(points, first, end);
    ByteVector data = IntToHexBE(end - first, 2);
    AppendBytes(data, Hex8(static_cast<int32_t>(PointBlockCheck(block))));
    const MountResult r = SendCommand(MotorCommand::MakeX(0, kXPointChunk, data), nullptr);
    if (r != kMrOk)
        return r;
    // The block itself goes unframed and gets one attempt: a resent block would be counted twice.
    ByteVector reply;
    // A true return from TransactOnce means the exchange failed, and it is reported as a link
    // error on axis 0.
    if (TransactOnce(block, reply))
        return kMrLinkAxis0;
    // An empty reply, or one starting with '!', fails. Otherwise the reply must be 10 characters,
    // with the device's total step count in the digits at positions 1 to 8.
    if (reply.empty() || reply[0] == '!')
        return kMrFailed;
    int32_t count = 0;
    if (reply.size() != 10 || !HexBEToInt(SubBytes(reply, 1, 8), count))
        return kMrFailed;
    *acknowledged = count;
    return kMrOk;
}

MountResult CMC_Calverin::UploadPointList(const std::vector<U_ASTRO_COORD>& angles,
                                          const std::function<bool()>& isCancelled,
                                          const std::function<void(int32_t, int32_t)>& progress)
{
    // The upload is begun even for fewer than two points. In that case nothing further is sent and
    // the result is kMrOk.
    MountResult r = BeginPointUpload();
    if (r != kMrOk)
        return r;
    std::vector<AxisPoint> points;
    points.reserve(angles.size());
    for (const U_ASTRO_COORD& a : angles)
        points.push_back(PointOf(a, true));
    if (points.size() < 2)
        return kMrOk;
    // Point 0 is only the base of the first step; the steps between the points are sent.
    const auto total = static_cast<int32_t>(points.size() - 1);
    int32_t sent = 0;
    int32_t next = 1;
    while (sent < total) {
        // Cancellation and progress are checked before each chunk, so progress is never called
        // with sent equal to total.
        if (isCancelled && isCancelled())
            return kMrCancelled;
        if (progress)
            progress(sent, total);
        const int32_t chunk = std::min(total - sent, kMaxChunkSteps);
        int32_t acknowledged = 0;
        r = UploadPointChunk(points, next, next + chunk, &acknowledged);
        if (r != kMrOk)
            return r;
        sent += chunk;
        // The device's acknowledged count must equal the cumulative steps sent so far. Any
        // mismatch abandons the remaining chunks.
        if (acknowledged != sent)
            return kMrFailed;
        next += chunk;
    }
    return kMrOk;
}

bool CMC_Calverin::HasFeatureBit4()
{
    // A set feature bit decides at once. Otherwise axis 0's version model byte decides, with
    // models 0 and 1 counting as having the feature.
    if (featureFlags & kFeatureBit4)
        return true;
    const int32_t model = version[0].Value() & 0xFF;
    return model == 0 || model == 1;
}

void CMC_Calverin::AutoHome(double homeOffset1, std::function<void(long)> completion)
{
    // Running tasks of both axes are stopped before the homing tasks start. The two tasks share
    // the capture callbacks and the completion, with axis 0 using an offset of 0.0 and axis 1
    // using homeOffset1.
    taskManager.StopAxisTasks(0);
    taskManager.StopAxisTasks(1);
    const ZK::HomeCaptureCommands capture{
        [this](AXISID axis) { return ArmHomeCapture(axis); },
        [this](AXISID axis, double* angle, int32_t* raw) {
            HomeCapture c;
            const MountResult r = ReadHomeCapture(axis, &c);
            // The capture outputs are written only when the read succeeds, and the result code is
            // passed back either way.
            if (r == kMrOk) {
                *angle = c.angle;
                *raw = c.raw;
            }
            return r;
        }};
    taskManager.Start(std::make_unique<ZK::CTask_AutoHome>(this, capture, completion, 0, 0.0));
    taskManager.Start(std::make_unique<ZK::CTask_AutoHome>(this, capture, completion, 1, homeOffset1));
}
