#pragma once

#include "driver/CMC_Quor.h"
#include "driver/TaskParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Timer;
}

// What the connect popup is doing; says nothing about whether a connection exists.
enum class ConnectionState : int32_t { Idle = 0, Searching = 1, Connecting = 2 };

// The tracker model a build serves.
enum class EditionCode : char { Kelvane = 'K', Brisolt = 'B', Tarnquil = 'T' };

// Messages of the core, sent synchronously on app::MessageBus::Default(); receivers read
// the new state from GetAppCore().
// The stored task status changed, or a program was started or stopped.
struct QuorStatusChangedMessage {};
// The connection was attached or dropped, or the connection state was set.
struct QuorConnectionChangedMessage {};

// The application core: the one tracker connection, the last task status and parameters
// read from the tracker, the version and edition, and the finish notice, which watches a
// running program's expected end with one timer. A process-wide singleton (GetAppCore),
// main thread only, created at start-up before any page and never destroyed.
class AppCore {
public:
    AppCore();
    ~AppCore();
    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // ---- connection ----
    ConnectionState GetConnectionState() const { return connectionState_; }
    // Stores the state and sends QuorConnectionChangedMessage, also for an unchanged value.
    void SetConnectionState(ConnectionState state);
    // State Idle, then the connection is held, then QuorConnectionChangedMessage.
    void AttachConnection(std::unique_ptr<CMC_Quor> connection);
    // The held connection (null when not connected); pages and the task runner call the
    // driver through it. Only AttachConnection sets it and only Disconnect destroys it.
    CMC_Quor* Connection() const { return connection_.get(); }
    // Without a connection does nothing. Otherwise asks the tracker to switch its WiFi off
    // (wifiOff) or, with notify, clears its app-connected flag (the result is not looked at),
    // then destroys the connection, empties the device name and sends
    // QuorConnectionChangedMessage. The stored records and the finish timer stay.
    void Disconnect(bool notify, bool wifiOff);

    std::string GetDeviceName() const { return deviceName_; }
    void SetDeviceName(const std::string& name) { deviceName_ = name; }

    // ---- task status and parameters ----
    // Non-owning; valid until the next store. The status is null before the first store.
    TaskStatus* GetStatus() const { return status_.get(); }
    TaskParams* GetParams() const { return params_.get(); }
    // Low 32 bits of the millisecond clock when a status was last stored.
    uint32_t GetStatusTick() const { return statusTick_; }
    // A non-null record stamps the status tick; clears the stale flag; always sends
    // QuorStatusChangedMessage.
    void SetStatus(std::unique_ptr<TaskStatus> status);
    // Replaces the stored parameters; no tick, no message.
    void SetParams(std::unique_ptr<TaskParams> params);
    // The stored status for an in-place edit by a program start or stop (a zero-filled one
    // when none is stored), marked stale; the editor sends QuorStatusChangedMessage itself.
    TaskStatus& EditStatus();
    // Set while the stored status was edited by the application rather than read from the
    // tracker, so that its done count is not to be trusted.
    bool statusStale = false;

    // A program runs on the tracker and, when it is finite and its parameters are known,
    // has frames left to take.
    bool IsTaskActive() const;
    // The stored status's done count; false (done untouched) without a status or when stale.
    bool GetDoneCount(int32_t& done) const;
    // The fresh done count equals the parameters' non-zero count; false without parameters.
    bool IsTaskDone() const;

    // ---- version and edition; texts untranslated ----
    std::string VersionText() const;
    std::string ModelName() const; // "Kelvane"; empty for an unknown edition
    std::string AppTitle() const;  // "Kelvane Console"; empty for an unknown edition
    EditionCode editionCode = EditionCode::Kelvane;

    // ---- stored connection and WiFi settings ----
    // Each access opens the settings store for its one key.
    bool GetDxnWifiOff() const;
    void SetDxnWifiOff(bool value);
    int32_t GetWifiMode() const;
    void SetWifiMode(int32_t value);
    std::string GetWifiApSsid() const;
    void SetWifiApSsid(const std::string& value);
    int32_t GetWifiApSec() const;
    void SetWifiApSec(int32_t value);
    std::string GetWifiStaSsid() const;
    void SetWifiStaSsid(const std::string& value);
    bool GetWifiStaUseDhcp() const;
    void SetWifiStaUseDhcp(bool value);
    std::string GetWifiStaFixedIp() const;
    void SetWifiStaFixedIp(const std::string& value);
    // The two passwords are never written to the settings file: they live in memory for this
    // run only and are never logged.
    std::string GetWifiApPass() const { return wifiApPass_; }
    void SetWifiApPass(const std::string& value);
    std::string GetWifiStaPass() const { return wifiStaPass_; }
    void SetWifiStaPass(const std::string& value);

    // ---- finish notice ----
    // Handler of QuorStatusChangedMessage: arms the finish timer for an active finite
    // program, turns it off otherwise, and clears the footer notice when it changes either.
    void OnStatusChanged();
    // The timer's tick: re-reads the status and posts the footer notice.
    void OnFinishTimer();
    // Handler of CLocManager::ChangedMessage: automatic night mode follows the new site.
    void OnLocationChanged();
    // Null until the first status message.
    const ui::Timer* FinishTimer() const { return finishTimer_.get(); }

    // ---- clock ----
    // Milliseconds since 1970 (GetTickMs) for every tick the core and the runner take.
    int64_t NowMs() const;
    // Tests replace the clock; an empty function restores GetTickMs.
    void SetClock(std::function<int64_t()> clock);

    // Tests only: back to the state right after construction (the subscription stays), the
    // connection dropped without a request to the tracker.
    void ResetForTests();

private:
    ui::Timer& EnsureFinishTimer();
    void ArmFinishTimer(double period, int32_t count, double elapsed);

    std::unique_ptr<CMC_Quor> connection_;
    ConnectionState connectionState_ = ConnectionState::Idle;
    std::string deviceName_;
    std::unique_ptr<TaskStatus> status_;
    std::unique_ptr<TaskParams> params_;
    uint32_t statusTick_ = 0;
    std::string wifiApPass_;
    std::string wifiStaPass_;
    std::unique_ptr<ui::Timer> finishTimer_;
    bool inFinishTimer_ = false;
    std::function<int64_t()> clock_;
};

// The core, created on the first call.
AppCore& GetAppCore();
