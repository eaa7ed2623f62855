#include "app/QuorStatus.h"

#include "app/AppCore.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr std::array<const char*, 5> kModeNames = {
    "Manual", "Astrophotography", "Regular-Exposure Time-lapse", "Long-Exposure Time-lapse", "Astro Time-lapse",
};

// A tick may lie a little ahead of now: the runner stamps a program's start 500 ms ahead of
// the run, and a start tick read back from the tracker may have come from another machine's
// clock. A difference that falls short of zero by no more than this is such a lead.
constexpr uint32_t kTickLeadWindowMs = 5000;

// Toward zero, held at the int32 range (a cycle index of a tiny period can exceed it).
int32_t TruncatedIndex(double x)
{
    if (!(x < 2147483647.0))
        return INT32_MAX;
    if (!(x > -2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(x);
}

} // namespace

int64_t TickDifference(uint32_t now, uint32_t then)
{
    const uint32_t lead = then - now;
    if (lead <= kTickLeadWindowMs)
        return -static_cast<int64_t>(lead);
    return now - then;
}

std::string ModeName(int code)
{
    if (code < 0 || code >= static_cast<int>(kModeNames.size()))
        return "???";
    return kModeNames[static_cast<size_t>(code)];
}

bool ReadStatusAndParams(CMC_Quor* connection, std::unique_ptr<TaskStatus>& status,
                         std::unique_ptr<TaskParams>& params)
{
    if (!connection)
        return false;
    auto newStatus = std::make_unique<TaskStatus>();
    if (connection->ReadStatus(*newStatus) != kMrOk)
        return false;
    std::unique_ptr<TaskParams> newParams;
    if (newStatus->mode != 0) {
        newParams = std::make_unique<TaskParams>();
        if (connection->ReadTaskParams(*newParams) != kMrOk)
            return false;
    }
    status = std::move(newStatus);
    params = std::move(newParams);
    return true;
}

bool RefreshStatus()
{
    AppCore& core = GetAppCore();
    std::unique_ptr<TaskStatus> status;
    std::unique_ptr<TaskParams> params;
    if (!ReadStatusAndParams(core.Connection(), status, params))
        return false;
    core.SetParams(std::move(params));
    core.SetStatus(std::move(status));
    return true;
}

bool CheckStatus()
{
    AppCore& core = GetAppCore();
    CMC_Quor* connection = core.Connection();
    if (!connection)
        return false;
    auto status = std::make_unique<TaskStatus>();
    if (connection->ReadStatus(*status) != kMrOk)
        return false;
    core.SetStatus(std::move(status));
    return true;
}

uint32_t TruncatedLow32(double ms)
{
    // Only an absurd period makes it infinite: the longest interval then.
    if (!std::isfinite(ms))
        return UINT32_MAX;
    // The remainder keeps the low 32 bits of the truncated value and stays in range.
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(ms, 4294967296.0)));
}

bool EstimateProgress(ProgressEstimate& out, bool resync)
{
    out = ProgressEstimate{};
    const AppCore& core = GetAppCore();
    const TaskParams* params = core.GetParams();
    // A period of 0 (or one that is not finite) gives no cycle index, fraction or end.
    if (!params || !std::isfinite(params->period) || !(params->period > 0.0))
        return false;
    out.now = static_cast<uint32_t>(core.NowMs());
    core.GetDoneCount(out.done);
    out.resync = resync;
    out.count = params->count;
    out.period = params->period;

    double raw = 0.0; // s
    if (resync) {
        const uint32_t tick = core.GetStatusTick();
        out.start = TruncatedLow32(tick + out.period * out.done * -1000.0);
        // The frames the tracker counted, one period each, and the time since the read.
        raw = static_cast<double>(TickDifference(out.now, tick)) / 1000.0 + out.period * out.done;
    } else {
        out.start = static_cast<uint32_t>(params->startTick);
        raw = static_cast<double>(TickDifference(out.now, out.start)) / 1000.0;
    }

    out.unlimited = out.count == 0;
    const double total = out.period * out.count;
    if (out.count != 0 && out.done >= 0 && out.done == out.count) {
        out.doneByCount = true;
        out.finished = true;
        out.elapsed = total;
    } else if (out.count != 0 && raw >= total) {
        out.finished = true;
        out.elapsed = total;
    } else {
        out.elapsed = raw < 0.0 ? 0.0 : raw;
    }
    out.index = TruncatedIndex(out.elapsed / out.period);
    out.fraction = out.count != 0 ? out.elapsed / total : 0.0;
    out.phase = (out.elapsed - out.period * out.index) / out.period;
    return true;
}
