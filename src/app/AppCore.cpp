/*
 * Holds the process's single core: the tracker connection, the last task status and parameters,
 * the edition lookup, per-key settings accessors and the in-memory WiFi passwords. Storing a
 * status sends QuorStatusChangedMessage, and the core's own subscriber, OnStatusChanged, arms or
 * stops one lazily made finish timer. Each tick of that timer checks the connection, posts a
 * footer notice and re-arms itself while the program still runs. Status messages sent during a
 * tick only turn the timer off for a stopped program; they never re-arm it. Every time stamp comes
 * from NowMs, which tests can replace.
 */
#include "app/AppCore.h"

#include "app/FooterMsg.h"
#include "app/LocManager.h"
#include "app/MessageBus.h"
#include "app/NightManager.h"
#include "app/QuorStatus.h"
#include "app/ShellHooks.h"
#include "foundation/KVStore.h"
#include "foundation/TextFormat.h"
#include "foundation/TimeUtil.h"
#include "foundation/Translate.h"
#include "ui/Timer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {

// VersionText joins these as "1.5.0" and appends the suffix as it stands.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 5;
constexpr int kVersionBuild = 0;
constexpr const char* kVersionSuffix = "";

// Retry interval of the finish timer while the tracker cannot be reached.
constexpr uint32_t kFinishRetryMs = 5000;

struct Edition {
    EditionCode code;
    const char* modelName;
    const char* appTitle;
};

constexpr Edition kEditions[] = {
    {EditionCode::Kelvane, "Kelvane", "Kelvane Console"},
    {EditionCode::Brisolt, "Brisolt", "Brisolt App"},
    {EditionCode::Tarnquil, "Tarnquil", "Tarnquil Console"},
};

// Linear search. An unknown code gives null, and ModelName and AppTitle then return "".
const Edition* FindEdition(EditionCode code)
{
    for (const Edition& e : kEditions)
        if (e.code == code)
            return &e;
    return nullptr;
}

// A local time of day as "h:nn:ss AM/PM": 12-hour clock (12 for hours 0 and 12), no
// leading zero on the hour.
std::string FormatClockTime12(int64_t ms)
{
    // Rounds toward minus infinity: -1 ms becomes (-1 - 999) / 1000 = -1 s, where plain division
    // would give 0; 1500 ms becomes 1 s.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
    // A time that cannot be converted gives an empty text.
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    // Hour 0 gives 12 AM, hour 12 gives 12 PM and hour 13 gives 1 PM.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

// Overwrites a secret's bytes before the text is dropped or replaced.
void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

// Allocated on the heap and never deleted, so no destructor runs at exit.
AppCore& GetAppCore()
{
    // Never destroyed: it outlives the Qt application that its timer belongs to.
    static AppCore* core = new AppCore;
    return *core;
}

// The handlers capture this, which stays valid because the core is never deleted.
AppCore::AppCore()
{
    // Never removed: the core is the first subscriber and lives as long as the process.
    app::MessageBus::Default().Subscribe<QuorStatusChangedMessage>(
        [this](const QuorStatusChangedMessage&) { OnStatusChanged(); });
    app::MessageBus::Default().Subscribe<app::CLocManager::ChangedMessage>(
        [this](const app::CLocManager::ChangedMessage&) { OnLocationChanged(); });
}

AppCore::~AppCore() = default;

void AppCore::SetConnectionState(ConnectionState state)
{
    connectionState_ = state;
    app::MessageBus::Default().Send(QuorConnectionChangedMessage{});
}

void AppCore::AttachConnection(std::unique_ptr<CMC_Quor> connection)
{
    // Sets the field directly rather than through SetConnectionState, so that only one message is
    // sent.
    connectionState_ = ConnectionState::Idle;
    connection_ = std::move(connection);
    app::MessageBus::Default().Send(QuorConnectionChangedMessage{});
}

void AppCore::Disconnect(bool notify, bool wifiOff)
{
    if (!connection_)
        return;
    // At most one request, and whatever it gives, the connection goes.
    if (wifiOff)
        connection_->SwitchWifiOff(0);
    else if (notify)
        connection_->SetAppConnected(false);
    connection_.reset();
    deviceName_.clear();
    app::MessageBus::Default().Send(QuorConnectionChangedMessage{});
}

void AppCore::SetStatus(std::unique_ptr<TaskStatus> status)
{
    // A null record leaves the previous tick in place. The stamp keeps only the low 32 bits, so it
    // wraps about every 49.7 days.
    if (status)
        statusTick_ = static_cast<uint32_t>(NowMs());
    status_ = std::move(status);
    statusStale = false;
    // Sent even when the record is null, so subscribers also hear that the status is gone.
    app::MessageBus::Default().Send(QuorStatusChangedMessage{});
}

void AppCore::SetParams(std::unique_ptr<TaskParams> params)
{
    params_ = std::move(params);
}

TaskStatus& AppCore::EditStatus()
{
    // Creates a zero-filled record on demand. Marking it stale makes GetDoneCount refuse it until
    // the next SetStatus.
    if (!status_)
        status_ = std::make_unique<TaskStatus>();
    statusStale = true;
    return *status_;
}

bool AppCore::IsTaskActive() const
{
    if (!status_ || status_->mode == 0)
        return false;
    // A program runs; without its parameters nothing says it is done.
    if (!params_ || params_->count == 0)
        return true;
    return status_->done < params_->count;
}

bool AppCore::GetDoneCount(int32_t& done) const
{
    if (!status_ || statusStale)
        return false;
    done = status_->done;
    return true;
}

bool AppCore::IsTaskDone() const
{
    // The estimate's done-by-count, which needs no period.
    int32_t done = 0;
    // Needs a status that is not stale: a done count from an edit never counts as finished.
    return params_ && params_->count != 0 && GetDoneCount(done) && done == params_->count;
}

std::string AppCore::VersionText() const
{
    return Format("%d.%d.%d", {kVersionMajor, kVersionMinor, kVersionBuild}) + kVersionSuffix;
}

std::string AppCore::ModelName() const
{
    const Edition* edition = FindEdition(editionCode);
    return edition ? edition->modelName : "";
}

std::string AppCore::AppTitle() const
{
    const Edition* edition = FindEdition(editionCode);
    return edition ? edition->appTitle : "";
}

// ---- stored connection and WiFi settings ----

bool AppCore::GetDxnWifiOff() const { return KVStore::LoadBool("cxn.dxn_wifi_off", false); }
void AppCore::SetDxnWifiOff(bool value) { KVStore::StoreBool("cxn.dxn_wifi_off", value); }
int32_t AppCore::GetWifiMode() const { return KVStore::LoadInt("wifi.mode", 2); }
void AppCore::SetWifiMode(int32_t value) { KVStore::StoreInt("wifi.mode", value); }
std::string AppCore::GetWifiApSsid() const { return KVStore::LoadString("wifi.ap.ssid", ""); }
void AppCore::SetWifiApSsid(const std::string& value) { KVStore::StoreString("wifi.ap.ssid", value); }
int32_t AppCore::GetWifiApSec() const { return KVStore::LoadInt("wifi.ap.sec", 0); }
void AppCore::SetWifiApSec(int32_t value) { KVStore::StoreInt("wifi.ap.sec", value); }
std::string AppCore::GetWifiStaSsid() const { return KVStore::LoadString("wifi.sta.ssid", ""); }
void AppCore::SetWifiStaSsid(const std::string& value) { KVStore::StoreString("wifi.sta.ssid", value); }
bool AppCore::GetWifiStaUseDhcp() const { return KVStore::LoadBool("wifi.sta.use_dhcp", true); }
void AppCore::SetWifiStaUseDhcp(bool value) { KVStore::StoreBool("wifi.sta.use_dhcp", value); }
std::string AppCore::GetWifiStaFixedIp() const { return KVStore::LoadString("wifi.sta.fixed_ip", ""); }
void AppCore::SetWifiStaFixedIp(const std::string& value) { KVStore::StoreString("wifi.sta.fixed_ip", value); }

void AppCore::SetWifiApPass(const std::string& value)
{
    Wipe(wifiApPass_);
    wifiApPass_ = value;
}

void AppCore::SetWifiStaPass(const std::string& value)
{
    Wipe(wifiStaPass_);
    wifiStaPass_ = value;
}

// ---- finish notice ----

ui::Timer& AppCore::EnsureFinishTimer()
{
    // Made on first use, disabled, before OnTimer is attached, so it cannot tick early.
    if (!finishTimer_) {
        finishTimer_ = std::make_unique<ui::Timer>();
        finishTimer_->SetEnabled(false);
        finishTimer_->OnTimer = [this] { OnFinishTimer(); };
    }
    return *finishTimer_;
}

// Fires after the remaining time plus a grace of 0.1 % of the whole program, 1 to 20 s.
void AppCore::ArmFinishTimer(double period, int32_t count, double elapsed)
{
    // For example, period 2 and count 1000 give a total of 2000 s and a grace of 2 s; with 500 s
    // elapsed, the interval is (1500 + 2) * 1000 = 1502000 ms. A 100 s program gets the minimum 1
    // s of grace, and a 50000 s program the maximum 20 s.
    const double total = period * count;
    const double grace = std::min(std::max(total * 0.001, 1.0), 20.0);
    ui::Timer& timer = EnsureFinishTimer();
    timer.SetInterval(TruncatedLow32((total - elapsed + grace) * 1000.0));
    timer.SetEnabled(true);
}

void AppCore::OnStatusChanged()
{
    ui::Timer& timer = EnsureFinishTimer();
    bool arm = false;
    // A stopped program turns the timer off even during a tick.
    if (!status_ || status_->mode == 0)
        timer.SetEnabled(false);
    else
        arm = params_ && params_->count != 0 && status_->done < params_->count;
    // The tick decides for itself about the status it reads.
    if (inFinishTimer_)
        return;
    // A running timer keeps its interval and the footer its notice.
    if (arm && timer.Enabled())
        return;
    // Reached only when the timer is about to be armed afresh or turned off, so the old notice
    // goes.
    PostFooterMsg("");
    ProgressEstimate estimate;
    // An estimate that fails also leaves the timer off.
    if (!arm || !EstimateProgress(estimate, false)) {
        timer.SetEnabled(false);
        return;
    }
    ArmFinishTimer(estimate.period, estimate.count, estimate.elapsed);
}

void AppCore::OnFinishTimer()
{
    // Keeps inFinishTimer_ set for the whole tick and clears it on every return or exception. A
    // status message sent meanwhile then returns early from OnStatusChanged.
    struct InTick {
        bool& flag;
        explicit InTick(bool& f) : flag(f) { flag = true; }
        ~InTick() { flag = false; }
    } inTick(inFinishTimer_);
    ui::Timer& timer = EnsureFinishTimer();
    // Off first: only the unreachable branch and the still-running branch below turn it on again.
    timer.SetEnabled(false);

    // The connect itself runs later on the popup's own timer; the next tick sees its outcome.
    if (!connection_)
        app::GetShellHooks().StartSilentConnect(nullptr, nullptr);
    bool reachable = false;
    if (connection_) {
        // The connection is still null in the tick that starts a silent connect, so that tick
        // counts as unreachable and retries.
        reachable = CheckStatus();
        // A failed check drops the connection, and that request clears the tracker's app-connected
        // flag.
        if (!reachable)
            Disconnect(true, false);
    }

    ProgressEstimate estimate;
    bool estimated = false;
    std::string name;
    // Without a successful estimate, the name stays empty in the notice.
    if (params_ && status_ && status_->mode != 0 && EstimateProgress(estimate, false)) {
        estimated = true;
        name = Translate(ModeName(params_->mode));
    }

    std::string text;
    if (!reachable) {
        text = FormatTranslated("%s estimated to be finished", {name});
        // While the tracker cannot be reached, the notice is posted and the tick repeats every 5
        // s.
        timer.SetInterval(kFinishRetryMs);
        timer.SetEnabled(true);
    } else if (estimated && estimate.doneByCount) {
        // Finished by count: the timer stays off and the notice carries the local time.
        text = FormatTranslated("%s finished", {name}) + " (" + FormatClockTime12(NowMs()) + ")";
    } else if (estimated) {
        // Still running: the tracker's own count says how much is left.
        ProgressEstimate fresh;
        EstimateProgress(fresh, true);
        // Re-arms from the tracker's fresh count. The footer is then cleared, because text stays
        // empty.
        ArmFinishTimer(fresh.period, fresh.count, fresh.elapsed);
    }
    PostFooterMsg(text);
}

void AppCore::OnLocationChanged()
{
    app::GetNightManager().Refresh();
}

// ---- clock ----

int64_t AppCore::NowMs() const
{
    // An empty clock function falls back to GetTickMs.
    return clock_ ? clock_() : GetTickMs();
}

void AppCore::SetClock(std::function<int64_t()> clock)
{
    clock_ = std::move(clock);
}

void AppCore::ResetForTests()
{
    // Drops the connection without Disconnect: no request to the tracker, no message. Resetting
    // the timer makes EnsureFinishTimer build a new one next time.
    connection_.reset();
    connectionState_ = ConnectionState::Idle;
    deviceName_.clear();
    status_.reset();
    params_.reset();
    statusTick_ = 0;
    statusStale = false;
    editionCode = EditionCode::Kelvane;
    Wipe(wifiApPass_);
    Wipe(wifiStaPass_);
    finishTimer_.reset();
    inFinishTimer_ = false;
    clock_ = nullptr;
}
