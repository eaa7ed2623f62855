#pragma once

#include "app/MessageBus.h"
#include "app/QuorStatus.h"
#include "driver/TaskParams.h"

#include <QDateTime>
#include <QFrame>
#include <QString>

#include <string>

class QLabel;
class QToolButton;

namespace ui {
class AniIndicator;
}

// The status footer at the foot of most pages: the footer message bar (shown while the
// posted footer message is not empty), the connection (the tracker's name or what the
// connect popup is doing), the supply voltage of the last status read, and, while a
// program is active on the tracker, the Status button, which re-reads the status and shows
// the program's progress and expected end. Every footer follows the core's status and
// connection messages and the posted footer message for as long as it lives.
class Tfr_StatusFooter : public QFrame {
    Q_OBJECT
public:
    // The height of the button row and of the message bar.
    static constexpr int kRowHeight = 46;

    explicit Tfr_StatusFooter(QWidget* parent = nullptr);
    ~Tfr_StatusFooter() override;

    // Shows the connection, the voltage and the Status button from the core.
    void OnConnectionOrStatusChanged();
    // Shows the message bar with text (already translated) above the buttons, or hides it
    // for an empty text.
    void SetMessage(const std::string& text);
    // The end of a Status or power press once connected (result 0; any other result ends it
    // at once): re-reads the status, then shows the status popup or the toast "Updated power
    // level"; a failed read shows "Communication error" and disconnects.
    void ShowStatusPopup(int result);

    void BtnConnectionClick();
    void BtnStatusClick();
    void BtnPowerLevelClick();
    void btnCloseClick();

    QFrame* tbMessage = nullptr;
    QWidget* layMessage = nullptr;
    QLabel* lbMessage = nullptr;
    QToolButton* btnClose = nullptr;
    QFrame* BottomToolBar = nullptr;
    QToolButton* BtnConnection = nullptr;
    QToolButton* BtnPowerLevel = nullptr;
    QToolButton* BtnStatus = nullptr;
    ui::AniIndicator* AniConnection = nullptr; // shown while a search or connect runs

protected:
    void changeEvent(QEvent* event) override;

private:
    void AskStatus(bool statusRequested);
    void ApplyLook();
    void ShowProgressPopup();

    double baseFontSize_ = 0;
    // Which button started the status read under way: Status (true) or the power button.
    bool statusRequested_ = false;
    std::vector<app::MessageBus::SubscriptionId> subscriptions_;
};

// The power button's text: the higher of the status's two voltages as "0.00V" with the
// program's decimal separator; "---" without a status.
QString PowerLevelText(const TaskStatus* status);

// The status popup's message for a program estimated as e: the photos taken and the
// progress and, for a finite program, the time left and the expected end counted from now
// (its local time of day, with the short day name when it falls on another date).
QString StatusPopupMessage(const ProgressEstimate& e, const QDateTime& now);
