/*
 * Implements the motor-controller protocol shared by the alt-azimuth and equatorial variants. Each
 * request is a MotorCommand whose frame goes through Transact, and a reply starting with '!'
 * counts as a refusal rather than a link failure. McConnect runs a fixed sequence: line probes,
 * versions, features, settings, motor constants, positions, the variant's ModelInit and the goto
 * thresholds. Later steps rely on values that earlier steps store. Axis operations keep per-axis
 * angle, status and rate in atomics, plus a cached motion mode that lets SetAxisRate skip mode
 * changes and restarts. Variants supply the angle conversions and line hooks.
 */
#include "driver/CMC_Calverin.h"

#include "driver/CalverinReply.h"

#include "astro/CLocation.h"
#include "foundation/TimeUtil.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr int32_t kVersionRetryMs = 200;
constexpr int32_t kEchoSettleMs = 20;
constexpr uint32_t kStopAllPollMs = 200;
constexpr uint32_t kModePollMs = 100;
constexpr int32_t kBrakeSteps = 3500;
// A goto longer than the steps of this angle runs in the fast mode.
constexpr double kFastGotoAngle = 0.046669541409417;
// Arrival tolerance of old firmware on models 0x80 to 0x82: 0.1 degree.
constexpr double kOldFirmwareTolerance = 0.0017453292519943296;
// Counts per revolution that models 0x80 and 0x82 report wrongly.
constexpr int32_t kCountsModel80 = 1452951;
constexpr int32_t kCountsModel82 = 2118424;
constexpr uint8_t kFeatureAxisOption = 0x01;
constexpr uint8_t kFeatureLevel = 0x10;

// Any axis other than 0 is reported as an axis 1 link failure.
MountResult LinkFailure(int32_t axis)
{
    return axis == 0 ? kMrLinkAxis0 : kMrLinkAxis1;
}

}  // namespace

// ---- Requests -------------------------------------------------------------------------------

MountResult CMC_Calverin::SendCommand(const MotorCommand& command, ByteVector* reply)
{
    return SendFrame(command.Frame(), command.axis, reply);
}

MountResult CMC_Calverin::SendFrame(const ByteVector& frame, int32_t axis, ByteVector* reply)
{
    // The local buffer lets callers pass a null reply when they only need the result.
    ByteVector own;
    ByteVector& buffer = reply ? *reply : own;
    // A true return from Transact is treated as a link failure of the command's axis. An empty
    // reply counts as success, and a reply such as "!0" gives kMrFailed.
    if (Transact(frame, buffer))
        return LinkFailure(axis);
    return !buffer.empty() && buffer[0] == '!' ? kMrFailed : kMrOk;
}

bool CMC_Calverin::ReadReply(ByteVector& reply)
{
    return ReadCalverinReply(Stream(), reply);
}

MountResult CMC_Calverin::InquireValue(const MotorCommand& command, int64_t& value)
{
    ByteVector reply;
    const MountResult r = SendCommand(command, &reply);
    if (r != kMrOk)
        return r;
    // A reply that arrives but cannot be decoded is reported as kMrFailed, not as a link failure.
    return DecodeInquiryReply(reply, value) ? kMrOk : kMrFailed;
}

// ---- Connect sequence -----------------------------------------------------------------------

bool CMC_Calverin::ProbeEcho()
{
    // The mutex is held across the raw writes and reads so that no other transaction interleaves
    // with the probe byte.
    std::lock_guard<std::mutex> lock(TransactionMutex());
    // Every path that finds no echo resets skipWormInquiry to false.
    if (noEchoProbe) {
        skipWormInquiry = false;
        return false;
    }
    CStreamComm* stream = Stream();
    if (!stream) {
        skipWormInquiry = false;
        return false;
    }
    stream->SetRTS(true);
    // RTS is raised and allowed 20 ms to settle, then both directions are purged, so stale bytes
    // cannot pass for the echo.
    SleepMs(kEchoSettleMs);
    stream->PurgeRx();
    stream->PurgeTx();
    const uint8_t colon = ':';
    uint32_t done = 0;
    stream->Write(&colon, 1, &done);
    uint8_t echo = 0;
    done = 0;
    stream->Read(&echo, 1, &done);
    // Exactly one ':' read back marks an echoing line. Only then is RTS dropped; without an echo
    // RTS stays raised.
    if (done == 1 && echo == ':') {
        skipWormInquiry = true;
        stream->SetRTS(false);
        return true;
    }
    skipWormInquiry = false;
    return false;
}

MountResult CMC_Calverin::InquireVersionWithRetry(AXISID axis)
{
    // One retry after 200 ms; the second result is returned whatever it is.
    if (InquireVersion(axis) == kMrOk)
        return kMrOk;
    SleepMs(kVersionRetryMs);
    return InquireVersion(axis);
}

MountResult CMC_Calverin::McConnect()
{
    CStreamComm* stream = Stream();
    // A missing or disconnected stream is reported as a link failure of axis 0.
    if (!stream || stream->IsDisconnected())
        return kMrLinkAxis0;
    noRtsCtsLoop = !TestRtsCtsLoop();
    // The boolean result is ignored; only its effect on skipWormInquiry matters here.
    ProbeEcho();

    const int32_t axes = AxesAsked();
    for (int32_t axis = 0; axis < axes; ++axis) {
        if (const MountResult r = InquireVersionWithRetry(axis); r != kMrOk)
            return r;
    }
    const Version v0 = GetVersion(0);
    // Models from 0x80 upward skip the worm inquiry even when the line does not echo.
    if (v0.model >= 0x80)
        skipWormInquiry = true;

    // A refused or undecodable feature reply is tolerated, and featureFlags keep their earlier
    // value; only link failures abort.
    if (const MountResult r = InquireFeatures(nullptr); r != kMrOk && r != kMrFailed)
        return r;

    // Firmware 1.9 or lower counts as old; for example, 1.9 is old and 1.10 is not.
    const bool oldFirmware = v0.major < 1 || (v0.major == 1 && v0.minor <= 9);
    if (oldFirmware && v0.model >= 0x80 && v0.model <= 0x82)
        arrivalTolerance = kOldFirmwareTolerance;

    // A setting is sent only when both the controller's feature bit and the user's value are set,
    // and a refusal here aborts the connect.
    if (featureFlags & kFeatureAxisOption) {
        for (int32_t axis = 0; axis < axes; ++axis) {
            if (!axisOption[axis].isSet)
                continue;
            if (const MountResult r = ApplyAxisOption(axis); r != kMrOk)
                return r;
        }
    }
    if ((featureFlags & kFeatureLevel) && level.isSet) {
        if (const MountResult r = ApplyLevel(); r != kMrOk)
            return r;
    }
    for (int32_t axis = 0; axis < axes; ++axis) {
        if (!guideRate[axis].isSet)
            continue;
        // Guide-rate refusals are tolerated, unlike axis option and level refusals; link failures
        // still abort.
        if (const MountResult r = ApplyGuideRate(axis); r != kMrOk && r != kMrFailed)
            return r;
    }

    // Counts per revolution must come first: InquireTimerFrequency builds periodFactor from
    // countsPerRadian, and ReadPosition scales by radiansPerCount.
    for (int32_t axis = 0; axis < axes; ++axis) {
        if (const MountResult r = InquireCountsPerRev(axis); r != kMrOk)
            return r;
    }
    if (const MountResult r = InquireTimerFrequency(0); r != kMrOk)
        return r;
    // The frequency is asked only on axis 0 and copied to axis 1.
    timerFrequency[1] = timerFrequency[0];
    for (int32_t axis = 0; axis < axes; ++axis) {
        if (const MountResult r = InquireHighSpeedRatio(axis); r != kMrOk)
            return r;
    }
    if (!skipWormInquiry) {
        for (int32_t axis = 0; axis < axes; ++axis) {
            if (const MountResult r = InquireStepsPerWorm(axis); r != kMrOk)
                return r;
        }
    }
    for (int32_t axis = 0; axis < axes; ++axis) {
        if (const MountResult r = ReadPosition(axis); r != kMrOk)
            return r;
    }
    // ModelInit runs after the positions and constants are known, because the variants may read
    // status and write positions in counts.
    if (const MountResult r = ModelInit(); r != kMrOk)
        return r;

    // Both axes are filled whatever AxesAsked returns. For example, with 1452951 counts,
    // countsPerRadian ≈ 231244.6, and 231244.6 × 0.04667 truncates to 10792 fast-goto steps.
    for (int32_t axis = 0; axis < 2; ++axis) {
        int32_t steps = 0;
        if (!TruncToInt32(kFastGotoAngle * countsPerRadian[axis], steps))
            return kMrFailed;
        fastGotoSteps[axis] = steps;
        brakeSteps[axis] = kBrakeSteps;
    }
    return kMrOk;
}

MountResult CMC_Calverin::InquireFeatures(bool* out)
{
    ByteVector reply;
    const MountResult r = SendCommand(MotorCommand::MakeQ(0, 1), &reply);
    if (r != kMrOk)
        return r;
    // Decoding starts from the current flags, so the decoder writes into a copy, and featureFlags
    // changes only on success.
    uint8_t flags = featureFlags;
    bool nonZero = false;
    bool aboveOne = false;
    if (!DecodeFeatureReply(reply, flags, nonZero, aboveOne))
        return kMrFailed;
    featureFlags = flags;
    // When out is given, it must hold at least two booleans: whether the reply was non-zero and
    // whether it was above one.
    if (out) {
        out[0] = nonZero;
        out[1] = aboveOne;
    }
    return kMrOk;
}

MountResult CMC_Calverin::InquireCountsPerRev(int32_t axis)
{
    int64_t value = 0;
    const MountResult r = InquireValue(MotorCommand(axis, 'a'), value);
    if (r != kMrOk)
        return r;
    // Both axes take the model from axis 0's version. The inquiry is still sent and checked for
    // models 0x80 and 0x82, even though its value is then replaced.
    const uint8_t model = GetVersion(0).model;
    if (model == 0x80)
        value = kCountsModel80;
    else if (model == 0x82)
        value = kCountsModel82;
    // Every angle, rate and goto divides by or scales with this: no motor has zero counts.
    if (value <= 0)
        return kMrFailed;
    const int32_t i = Index(axis);
    // For example, 1452951 counts give countsPerRadian ≈ 231244.6 and radiansPerCount ≈ 4.324e-6.
    countsPerRadian[i] = static_cast<double>(value) / kTwoPi;
    radiansPerCount[i] = kTwoPi / static_cast<double>(value);
    return kMrOk;
}

MountResult CMC_Calverin::InquireTimerFrequency(int32_t axis)
{
    int64_t value = 0;
    const MountResult r = InquireValue(MotorCommand(axis, 'b'), value);
    if (r != kMrOk)
        return r;
    // Only the low 32 bits are kept and read as signed, so a value such as 0x80000000 turns
    // negative and is rejected.
    const auto frequency = static_cast<int32_t>(static_cast<uint32_t>(value));
    // The step period is this frequency over a rate: it must be a real frequency.
    if (frequency <= 0)
        return kMrFailed;
    timerFrequency[Index(axis)] = frequency;
    // Both factors use axis 0's frequency. An axis whose counts are still unknown gets factor 0
    // instead of a division by zero.
    for (int32_t i = 0; i < 2; ++i)
        periodFactor[i] = countsPerRadian[i] > 0 ? timerFrequency[0] / countsPerRadian[i] : 0.0;
    return kMrOk;
}

MountResult CMC_Calverin::InquireHighSpeedRatio(int32_t axis)
{
    int64_t value = 0;
    const MountResult r = InquireValue(MotorCommand(axis, 'g'), value);
    if (r != kMrOk)
        return r;
    // High-speed periods are multiplied by this ratio.
    if (value <= 0)
        return kMrFailed;
    // The checked 64-bit value is narrowed to 32 bits when stored.
    highSpeedRatio[Index(axis)] = static_cast<int32_t>(value);
    return kMrOk;
}

MountResult CMC_Calverin::InquireStepsPerWorm(int32_t axis)
{
    int64_t value = 0;
    const MountResult r = InquireValue(MotorCommand(axis, 's'), value);
    if (r != kMrOk)
        return r;
    stepsPerWorm[Index(axis)] = static_cast<int32_t>(value);
    return kMrOk;
}

// ---- Axis operations ------------------------------------------------------------------------

MountResult CMC_Calverin::ReadPosition(AXISID axis)
{
    int64_t value = 0;
    const MountResult r = InquireValue(MotorCommand(axis, 'j'), value);
    if (r != kMrOk)
        return r;
    const int32_t i = Index(axis);
    // Counts are relative to kPositionOffset. For example, on the equatorial variant a raw reading
    // equal to the offset gives motor 0 on axis 0, which is stored as mount angle −π/2.
    const double motor = static_cast<double>(value - kPositionOffset) * radiansPerCount[i];
    axisAngle[i].store(MotorToMountAngle(axis, motor));
    return kMrOk;
}

MountResult CMC_Calverin::ReadStatus(AXISID axis)
{
    ByteVector reply;
    const MountResult r = SendCommand(MotorCommand(axis, 'f'), &reply);
    if (r != kMrOk)
        return r;
    int32_t status = 0;
    if (!DecodeStatusReply(reply, status))
        return kMrFailed;
    axisStatus[Index(axis)].store(status);
    return kMrOk;
}

MountResult CMC_Calverin::SetMotionMode(AXISID axis, const MotionMode& mode)
{
    char modeChar = 0;
    char directionChar = 0;
    // The mode and direction characters depend on the hemisphere, taken from the sign of the
    // site's latitude.
    MotionModeChars(mode, GetLocation()->latitude.load() < 0, modeChar, directionChar);
    const MountResult r = SendCommand(MotorCommand(axis, 'G', ByteVector{modeChar, directionChar}),
                                      nullptr);
    // The cache holds the mode only after a confirmed send. Any failure clears it, so the next
    // SetAxisRate sends the mode again instead of trusting it.
    Nullable<MotionMode>& cache = cachedMode[Index(axis)];
    if (r == kMrOk)
        cache = mode;
    else
        cache.Clear();
    return r;
}

MountResult CMC_Calverin::GotoAxis(AXISID axis, double target)
{
    // The position is re-read so the step count starts from the motor's present angle rather than
    // from a stale stored value.
    if (const MountResult r = ReadPosition(axis); r != kMrOk)
        return r;
    const int32_t i = Index(axis);
    const double delta = target - axisAngle[i].load();
    int32_t steps = 0;
    if (!GotoSteps(delta, countsPerRadian[i], steps))
        return kMrFailed;
    // A move that rounds to zero steps sends nothing and leaves status and rate as they were.
    if (steps == 0)
        return kMrOk;
    const bool positive = delta > 0;
    // The fast mode is chosen only when the steps exceed the threshold from McConnect. Mode, steps
    // and brake must all be set before the start command.
    if (const MountResult r = SetMotionMode(axis, {positive, steps > fastGotoSteps[i], true});
        r != kMrOk)
        return r;
    if (const MountResult r = SetGotoSteps(axis, steps); r != kMrOk)
        return r;
    if (const MountResult r = SetBrakeSteps(axis, brakeSteps[i]); r != kMrOk)
        return r;
    if (const MountResult r = StartMotion(axis); r != kMrOk)
        return r;
    // Status is set locally, without a read, and the rate becomes unknown because a goto has no
    // fixed rate.
    axisStatus[i].store(kAxisGoto | (positive ? kAxisPositive : 0));
    currentRate[i].Store(Nullable<double>());
    return kMrOk;
}

MountResult CMC_Calverin::SetAxisRate(AXISID axis, double rate, const ZK::CancelCallback& cancel)
{
    const double clamped = ClampAxisRate(rate);
    const bool cancelled = cancel.IsCancelled();
    // A stop rate goes straight to McStopAxis. A cancelled stop request returns kMrCancelled
    // without sending anything.
    if (IsStopRate(clamped))
        return cancelled ? kMrCancelled : McStopAxis(axis);
    if (cancelled)
        return kMrCancelled;

    bool running = false;
    // running comes back true only when the cached mode already matches a low-speed, non-goto
    // motion in this direction; then only the period is sent, and no start.
    if (const MountResult r = EnsureMotionMode(axis, clamped, cancel, &running); r != kMrOk)
        return r;
    const int32_t i = Index(axis);
    // From here the cached mode claims a motion that runs; until the start went through it must
    // not, or the retry of a failed start would skip the start and leave the axis standing.
    const auto notStarted = [this, i, running](MountResult r) {
        if (!running)
            cachedMode[i].Clear();
        return r;
    };
    const bool positive = clamped > 0;
    // The direction is recorded locally before any period command, so it already reflects the
    // request if a later step fails.
    lastPositive[i].store(positive);
    if (positive)
        axisStatus[i].fetch_or(kAxisPositive);
    else
        axisStatus[i].fetch_and(~kAxisPositive);

    // Both axes use the first axis's firmware for the period correction.
    const int32_t firmware = version[0].Value();
    int32_t period = 0;
    if (!StepPeriod(periodFactor[i], clamped, highSpeedRatio[i], firmware, period))
        return notStarted(kMrFailed);

    if (cancel.IsCancelled())
        return notStarted(kMrCancelled);
    if (const MountResult r = SetStepPeriod(axis, period); r != kMrOk)
        return notStarted(r);
    // The start command is needed only when the axis was not already running in the cached mode.
    if (!running) {
        if (cancel.IsCancelled())
            return notStarted(kMrCancelled);
        if (const MountResult r = StartMotion(axis); r != kMrOk)
            return notStarted(r);
    }
    // The rate is stored only after every command for it has succeeded.
    currentRate[i].Store(Nullable<double>(clamped));
    return kMrOk;
}

MountResult CMC_Calverin::EnsureMotionMode(AXISID axis, double rate,
                                           const ZK::CancelCallback& cancel, bool* running)
{
    const bool fast = IsHighSpeedRate(rate);
    const bool positive = rate > 0;
    const int32_t i = Index(axis);
    const Nullable<MotionMode>& cache = cachedMode[i];
    bool isRunning = false;
    // Fast rates never count as running, so they always pass through the status read and the mode
    // check below.
    if (cache.HasValue() && cache.Value().positive == positive && cache.Value().fast == fast)
        isRunning = !cache.Value().isGoto && !fast;
    if (running)
        *running = isRunning;
    if (isRunning)
        return kMrOk;

    if (cancel.IsCancelled())
        return kMrCancelled;
    if (const MountResult r = ReadStatus(axis); r != kMrOk)
        return r;
    AxisStatus status = axisStatus[i].load();
    if (!(status & kAxisStopped)) {
        const bool sameDirection = ((status & kAxisPositive) != 0) == positive;
        // A low-speed motion in the same direction can change speed without stopping. In that case
        // running stays false, so SetAxisRate still sends the start.
        const bool canKeepMoving = !(status & kAxisGoto) && IsBelowHighSpeed(rate) &&
                                   !(status & kAxisHighSpeed) && sameDirection;
        if (canKeepMoving)
            return kMrOk;

        // The motion mode changes only while the axis stands still.
        if (cancel.IsCancelled())
            return kMrCancelled;
        // The axis is then polled every 100 ms until its status reports it stopped. A true return
        // from Wait means the wait was cancelled.
        if (const MountResult r = McStopAxis(axis); r != kMrOk)
            return r;
        for (;;) {
            if (cancel.IsCancelled())
                return kMrCancelled;
            if (const MountResult r = ReadStatus(axis); r != kMrOk)
                return r;
            status = axisStatus[i].load();
            if (status & kAxisStopped)
                break;
            if (cancel.Wait(kModePollMs))
                return kMrCancelled;
        }
    }
    if (cancel.IsCancelled())
        return kMrCancelled;
    // Rate motion always uses the non-goto mode.
    return SetMotionMode(axis, {positive, fast, false});
}

MountResult CMC_Calverin::McStopAxis(AXISID axis)
{
    const int32_t i = Index(axis);
    // The cache is cleared before sending, so even a failed stop forces the next rate change to
    // send its mode again.
    cachedMode[i].Clear();
    // instantStop picks the 'L' command over 'K'. The rate is recorded as 0 only when the command
    // succeeds.
    const MountResult r = SendCommand(MotorCommand(axis, instantStop ? 'L' : 'K'), nullptr);
    if (r == kMrOk)
        currentRate[i].Store(Nullable<double>(0.0));
    return r;
}

MountResult CMC_Calverin::StopAllAndWait(const ZK::CancelCallback& cancel)
{
    if (cancel.IsCancelled())
        return kMrCancelled;
    // Axis 0 is stopped before axis 1, and a failure on axis 0 leaves axis 1 unstopped.
    if (const MountResult r = McStopAxis(0); r != kMrOk)
        return r;
    if (cancel.IsCancelled())
        return kMrCancelled;
    if (const MountResult r = McStopAxis(1); r != kMrOk)
        return r;
    // Both axes are polled every 200 ms until each reports stopped, or until the wait is
    // cancelled.
    for (;;) {
        int32_t status[2] = {0, 0};
        const ZK::CancelCallback copy = cancel;
        if (const MountResult r = GetAxesStatus(status, copy); r != kMrOk)
            return r;
        if ((status[0] & kAxisStopped) && (status[1] & kAxisStopped))
            return kMrOk;
        if (cancel.Wait(kStopAllPollMs))
            return kMrCancelled;
    }
}

MountResult CMC_Calverin::SetPosition(AXISID axis, double angle)
{
    int32_t counts = 0;
    // The mount angle passes through the variant's conversion before scaling. For example, on the
    // equatorial variant, π/2 on axis 1 is sent as π/2 × countsPerRadian counts.
    if (!PositionCounts(MountToMotorAngle(axis, angle), countsPerRadian[Index(axis)], counts))
        return kMrFailed;
    return SendCommand(MotorCommand(axis, 'E', HexU24(counts)), nullptr);
}

MountResult CMC_Calverin::SetGotoSteps(AXISID axis, int32_t steps)
{
    return SendCommand(MotorCommand(axis, 'H', HexU24(steps)), nullptr);
}

MountResult CMC_Calverin::SetBrakeSteps(AXISID axis, int32_t steps)
{
    return SendCommand(MotorCommand(axis, 'M', HexU24(steps)), nullptr);
}

MountResult CMC_Calverin::SetStepPeriod(AXISID axis, int32_t period)
{
    return SendCommand(MotorCommand(axis, 'I', HexU24(period)), nullptr);
}

MountResult CMC_Calverin::StartMotion(AXISID axis)
{
    return SendCommand(MotorCommand(axis, 'J'), nullptr);
}

MountResult CMC_Calverin::InitialiseAxes()
{
    // Axis 0 is initialised first, and a failure there stops the sequence before axis 1.
    if (const MountResult r = SendCommand(MotorCommand(0, 'F'), nullptr); r != kMrOk)
        return r;
    return SendCommand(MotorCommand(1, 'F'), nullptr);
}

MountResult CMC_Calverin::ApplyAxisOption(AXISID axis)
{
    ControllerSetting<bool>& option = axisOption[Index(axis)];
    const bool on = option.Get();
    // The W command is sent with 4 when the option is on and 5 when it is off. The setting is
    // marked applied only on success.
    const MountResult r = SendCommand(MotorCommand::MakeW(axis, on ? 4 : 5), nullptr);
    if (r == kMrOk)
        option.isApplied = true;
    return r;
}

MountResult CMC_Calverin::ApplyLevel()
{
    int32_t byte = 0;
    // The level must convert to a byte before anything is sent; the same one-byte payload then
    // goes to both axes.
    if (!LevelByte(level.Get(), byte))
        return kMrFailed;
    const ByteVector payload = IntToHexLE(byte, 1);
    if (const MountResult r = SendCommand(MotorCommand(0, 'V', payload), nullptr); r != kMrOk)
        return r;
    const MountResult r = SendCommand(MotorCommand(1, 'V', payload), nullptr);
    // The level counts as applied only when both axes accepted it. A failure on axis 0 leaves axis
    // 1 unsent.
    if (r == kMrOk)
        level.isApplied = true;
    return r;
}

MountResult CMC_Calverin::SetAuxOutput(bool on)
{
    // The same '1' or '0' goes to axis 0 and then to axis 1.
    const ByteVector payload{on ? '1' : '0'};
    if (const MountResult r = SendCommand(MotorCommand(0, 'O', payload), nullptr); r != kMrOk)
        return r;
    return SendCommand(MotorCommand(1, 'O', payload), nullptr);
}

MountResult CMC_Calverin::ApplyGuideRate(AXISID axis)
{
    ControllerSetting<double>& rate = guideRate[Index(axis)];
    // The rate is sent as a single character from GuideRateChar. The setting is marked applied
    // only when the command succeeds.
    const MountResult r =
        SendCommand(MotorCommand(axis, 'P', ByteVector{GuideRateChar(rate.Get())}), nullptr);
    if (r == kMrOk)
        rate.isApplied = true;
    return r;
}

MountResult CMC_Calverin::InquireVersion(AXISID axis)
{
    ByteVector reply;
    const MountResult r = SendCommand(MotorCommand(axis, 'e'), &reply);
    if (r != kMrOk)
        return r;
    int32_t value = 0;
    if (!DecodeVersionReply(reply, value))
        return kMrFailed;
    // Only a decoded reply replaces the stored version of that axis.
    version[Index(axis)] = value;
    return kMrOk;
}

CMC_Calverin::Version CMC_Calverin::GetVersion(AXISID axis) const
{
    const int32_t value = version[Index(axis)].Value();
    // The stored value is unpacked into three bytes, highest first, filling the Version fields in
    // declaration order. For example, 0x800109 gives 0x80, 0x01 and 0x09.
    return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>((value >> 8) & 0xFF),
            static_cast<uint8_t>(value & 0xFF)};
}

// ---- Operations without a caller in the program -------------------------------------------

MountResult CMC_Calverin::InquireD(AXISID axis, int32_t* out)
{
    int64_t value = 0;
    const MountResult r = InquireValue(MotorCommand(axis, 'd'), value);
    // out is optional, and the value is narrowed to 32 bits.
    if (r == kMrOk && out)
        *out = static_cast<int32_t>(value);
    return r;
}

MountResult CMC_Calverin::InquireQ45(bool selector, uint8_t out[3])
{
    ByteVector reply;
    // selector picks Q 4 when true and Q 5 when false. out is written only after the reply
    // decodes.
    const MountResult r = SendCommand(MotorCommand::MakeQ(0, selector ? 4 : 5), &reply);
    if (r != kMrOk)
        return r;
    uint8_t bytes[3] = {};
    if (!DecodeQ45Reply(reply, bytes))
        return kMrFailed;
    for (int k = 0; k < 3; ++k)
        out[k] = bytes[k];
    return kMrOk;
}

MountResult CMC_Calverin::InquireQ3(double* a, int32_t* b)
{
    int64_t value = 0;
    // a gets the low 16 bits divided by 100, and b gets bits 16 to 23. For example, 0x0A04B0 gives
    // a = 12.00 and b = 10. Both pointers must be valid.
    const MountResult r = InquireValue(MotorCommand::MakeQ(0, 3), value);
    if (r != kMrOk)
        return r;
    *a = static_cast<double>(value & 0xFFFF) / 100.0;
    *b = static_cast<int32_t>((value >> 16) & 0xFF);
    return kMrOk;
}

MountResult CMC_Calverin::InquireQ6(double* a, double* b, double* c, double* d)
{
    ByteVector reply;
    const MountResult r = SendCommand(MotorCommand::MakeQ(0, 6), &reply);
    if (r != kMrOk)
        return r;
    // The four outputs are written only after all four fields decode, and all four pointers must
    // be valid.
    double fields[4] = {};
    if (!DecodeQ6Reply(reply, fields))
        return kMrFailed;
    *a = fields[0];
    *b = fields[1];
    *c = fields[2];
    *d = fields[3];
    return kMrOk;
}

MountResult CMC_Calverin::SetW01(bool flag)
{
    // A true flag sends W 0 and a false flag sends W 1, always on axis 0. SetW23 pairs 2 and 3 the
    // same way.
    return SendCommand(MotorCommand::MakeW(0, flag ? 0 : 1), nullptr);
}

MountResult CMC_Calverin::SetW23(bool flag)
{
    return SendCommand(MotorCommand::MakeW(0, flag ? 2 : 3), nullptr);
}

MountResult CMC_Calverin::ArmHomeCapture(AXISID axis)
{
    return SendCommand(MotorCommand::MakeW(axis, 8), nullptr);
}

MountResult CMC_Calverin::ReadHomeCapture(AXISID axis, HomeCapture* out)
{
    int64_t raw = 0;
    const MountResult r = InquireValue(MotorCommand::MakeQ(axis, 0), raw);
    // With a null out, only the inquiry is made and its result is returned.
    if (r != kMrOk || !out)
        return r;
    // The same offset and scale as ReadPosition are used, but the variant's MotorToMountAngle is
    // not called.
    double angle = static_cast<double>(raw - kPositionOffset) * radiansPerCount[Index(axis)];
    // The first axis's capture is offset by a quarter turn whatever the variant.
    if (axis == 0)
        angle -= M_PI / 2;
    out->angle = angle;
    // The raw reading is kept next to the angle, narrowed to 32 bits.
    out->raw = static_cast<int32_t>(raw);
    return kMrOk;
}

MountResult CMC_Calverin::SendU(AXISID axis, int32_t value)
{
    return SendCommand(MotorCommand(axis, 'U', HexU24(value)), nullptr);
}
