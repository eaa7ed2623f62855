#pragma once

#include "app/UIUtil.h"
#include "ui/Form.h"

#include <memory>

struct WifiConfigRecord;
class QComboBox;
class Tfr_StatusFooter;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace ui {
class AniIndicator;
class Switch;
class Timer;
} // namespace ui

// The tracker's own WiFi configuration: its access point (name, security, password) or the
// network it joins as a station (name, password, DHCP or a fixed address). The settings page
// reads the tracker's record and hands it over; "Apply" checks the entries, writes a new
// record, waits while the tracker restarts its WiFi and then drops the connection, which the
// restart ends anyway.
//
// The passwords are secrets: shown masked unless the user reveals them, never logged, and
// gone from the page (record and entries) once it closes.
class Tf_WifiConfig : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_WifiConfig(QWidget* parent = nullptr);
    ~Tf_WifiConfig() override;

    // Takes the record read from the tracker (a record still held is wiped and freed).
    void SetRecord(std::unique_ptr<WifiConfigRecord> record);
    bool HasRecord() const { return record_ != nullptr; }

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void FormKeyUp(ui::KeyUpEvent& event);
    void btBackClick();
    void btnApplyClick();
    void cbApSecChange();
    void swStaDhcpSwitch();
    void TmAfterApplyWaitTimer();

    void FillFromRecord();
    void SyncModeSwitches(ui::Switch* sender);
    bool ValidateApSsid();
    bool ValidateApPassword();
    bool ValidateStaSsid();
    bool ValidateStaPassword();
    bool ValidateStaFixedIp();
    void Apply();
    static void ApplyAfterConnect(void* user, int result);
    void AfterApplyWait();

    bool Busy() const { return busy_; }

    // The security codes of the record by the index of cbApSec, and back.
    static int32_t SecurityCode(int index);
    static int SecurityIndex(int32_t code);

    QFrame* tbTool = nullptr;
    QToolButton* btBack = nullptr;
    QLabel* lbTitle = nullptr;
    QToolButton* btnApply = nullptr;
    QScrollArea* vsb = nullptr;
    Tfr_StatusFooter* fr_StatusFooter = nullptr;
    ui::Switch* swAp = nullptr;
    QWidget* layAp = nullptr;
    QLineEdit* edApSSID = nullptr;
    QFrame* recApSSID = nullptr;
    QFrame* tbApSec = nullptr;
    QComboBox* cbApSec = nullptr;
    QFrame* tbApPass = nullptr;
    QLineEdit* edApPass = nullptr;
    QFrame* recApPass = nullptr;
    ui::Switch* swSta = nullptr;
    QWidget* laySta = nullptr;
    QLineEdit* edStaSSID = nullptr;
    QFrame* recStaSSID = nullptr;
    QLineEdit* edStaPass = nullptr;
    QFrame* recStaPass = nullptr;
    QFrame* tbStaDhcp = nullptr;
    ui::Switch* swStaDhcp = nullptr;
    QFrame* tbStaFixedIp = nullptr;
    QLineEdit* edStaFixedIp = nullptr;
    QFrame* recStaFixedIp = nullptr;
    QFrame* panelBusy = nullptr;
    ui::AniIndicator* aniBusy = nullptr;
    ui::Timer* TmAfterApplyWait = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void LanguageChanged() override;

private:
    // Shows the rectangle while the entry is refused; a refusal also shows its toast.
    static bool Judge(bool refused, QFrame* rect, const char* toast);
    void SetBusy(bool busy);
    // Stops Apply's wait and drops the connection, as the wait ends.
    void EndApplyWait();
    void ForgetSecrets();

    std::unique_ptr<WifiConfigRecord> record_;
    bool busy_ = false;
    app::KeyboardScroller keyboardScroller_;
};

// The one WiFi page, created on first use and kept.
Tf_WifiConfig* GetWifiConfigForm();
