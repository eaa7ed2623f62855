#pragma once

#include "app/ComboBinder.h"
#include "app/MessageBus.h"
#include "app/UIUtil.h"
#include "driver/CMC_Quor.h"
#include "ui/SerialPorts.h"
#include "ui/Form.h"

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class Tfr_StatusFooter;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace app {
class Tfr_Clicker;
}

namespace ui {
class ClickLabel;
class Switch;
} // namespace ui

// The settings page: the program's own settings (connection type and serial port, language,
// night mode; the site through the location page) and the connected tracker's (its time-outs
// and auto-run, read from and written to its memory), the way to the tracker's WiFi page, the
// help page, the version lines and, once unlocked by tapping a version line, the link
// statistics page.
class Tf_Settings : public ui::Form {
    Q_OBJECT
public:
    // Taps on the version lines, over the whole run, that show the "Response Time" row.
    static constexpr int kVersionTapsToUnlock = 5;

    explicit Tf_Settings(QWidget* parent = nullptr);
    ~Tf_Settings() override;

    static std::string TimeoutText(int minutes);
    void RefreshRows();
    void FillSerialPorts();
    void ReadDeviceSettings();
    void OnConnectionChanged();
    static void ApplyWifiTimeout(void* user, int result);
    static void ApplyLedTimeout(void* user, int result);
    static void ApplyPowerTimeout(void* user, int result);
    static void ApplyAutoRunTask(void* user, int result);
    static void OpenWifiConfig(void* user, int result);

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void btBackClick();
    void swUseComSwitch();
    void CbSerialPortChange();
    void swStaIpSwitch();
    void edStaIpValidating();
    void sbReadTimeoutChange();
    void cbLangChange();
    void cbNightModeChange();
    void tbLocationrectClickClick();
    void cbLedTimeoutChange();
    void cbWifiTimeoutChange();
    void cbPowerTimeoutChange();
    void SwPowerOnAutoPreviousTaskSwitch();
    void tbChangerectClickClick();
    void tbHelprectClickClick();
    void tbResponseTimerectClickClick();
    void LbAppVersionClick();

    // Taps counted so far, for the whole run.
    static int VersionClickCount;

    // Where the serial port list comes from: this machine's serial devices.
    ui::SerialPorts serialPorts;

    QFrame* tbTool = nullptr;
    QLabel* lbTitle = nullptr;
    QToolButton* btBack = nullptr;
    QScrollArea* vsb = nullptr;
    Tfr_StatusFooter* fr_StatusFooter = nullptr;
    ui::Switch* swUseCom = nullptr;
    QFrame* tbUseCom = nullptr;
    QFrame* tbComPort = nullptr;
    QComboBox* CbSerialPort = nullptr;
    QFrame* tbUseStaIp = nullptr;
    ui::Switch* swStaIp = nullptr;
    QFrame* tbStaIp = nullptr;
    QLineEdit* edStaIp = nullptr;
    QFrame* recStaIp = nullptr;
    QFrame* tbReadTimeout = nullptr;
    QSpinBox* sbReadTimeout = nullptr;
    QComboBox* cbLang = nullptr;
    QComboBox* cbNightMode = nullptr;
    app::Tfr_Clicker* tbLocation = nullptr;
    QFrame* TbLEDTimeout = nullptr;
    QComboBox* cbLedTimeout = nullptr;
    QFrame* ToolBar2 = nullptr;
    QComboBox* cbWifiTimeout = nullptr;
    QFrame* TbPowerTimeout = nullptr;
    QComboBox* cbPowerTimeout = nullptr;
    ui::Switch* SwPowerOnAutoPreviousTask = nullptr;
    app::Tfr_Clicker* tbChange = nullptr;
    app::Tfr_Clicker* tbResponseTime = nullptr;
    app::Tfr_Clicker* tbHelp = nullptr;
    ui::ClickLabel* LbMcVersion = nullptr;
    ui::ClickLabel* LbAppVersion = nullptr;

protected:
    void LanguageChanged() override;

private:
    // Writes the selected time-out of a box, in seconds, through the setter.
    using TimeoutSetter = MountResult (CMC_Quor::*)(int32_t seconds);
    void ApplyTimeout(const app::ComboBinder<int>& binder, TimeoutSetter set);
    // Runs the continuation now when connected, else after the connect popup.
    void WithConnection(void (*continuation)(void* user, int result));
    void FillNightModes();
    // The version lines in the current language: the program's, and the tracker's once read.
    void ShowVersions();

    app::KeyboardScroller keyboardScroller_;
    std::unique_ptr<app::ComboBinder<int>> ledTimeouts_;
    std::unique_ptr<app::ComboBinder<int>> wifiTimeouts_;
    std::unique_ptr<app::ComboBinder<int>> powerTimeouts_;
    app::MessageBus::SubscriptionId connectionSubscription_;
    std::optional<int32_t> trackerVersion_;
};

// The one settings page, created on first use and kept.
Tf_Settings* GetSettingsForm();
