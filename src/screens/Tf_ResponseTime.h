#pragma once

#include "app/MessageBus.h"
#include "ui/Form.h"

#include <array>
#include <random>

class CMC_Quor;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace ui {
class Timer;
}

// The link statistics page: what the current connection's transport counted (requests,
// failures, resends, reply times and their histogram) and a communication test that sends
// single requests at short random intervals. Reached from the settings page, which hands it
// the connection. The page never owns the connection: when the core drops it, the page lets
// go of it at once, stops a running test and shows that no statistics are available.
class Tf_ResponseTime : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_ResponseTime(QWidget* parent = nullptr);
    ~Tf_ResponseTime() override;

    // The connection whose transport the page shows, or null; set before the page opens.
    CMC_Quor* Connection = nullptr;

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void BtnBackClick();
    void BtnStartStopClick();
    void TimerTimer();
    void BtnClearClick();
    void ShowStatistics();

    QFrame* TbTool = nullptr;
    QLabel* LbTitle = nullptr;
    QToolButton* BtnBack = nullptr;
    QToolButton* BtnClear = nullptr;
    ui::Timer* Timer = nullptr;
    QWidget* LayRoot = nullptr;
    QWidget* ListBox1 = nullptr;
    // The rows; each shows its figure in its child label "detail".
    QFrame* LsiCmdCount = nullptr;
    QFrame* LsiCmdFailed = nullptr;
    QFrame* LsiCmdResent = nullptr;
    QFrame* LsiCmdResentSucceed = nullptr;
    QFrame* LsiLastResp = nullptr;
    QFrame* LsiAvgResp = nullptr;
    QFrame* LsiMaxResp = nullptr;
    QFrame* LsiMaxSuccessfulResp = nullptr;
    std::array<QLabel*, 6> LbH{};
    QLabel* Label2 = nullptr;
    QWidget* Spinner = nullptr;
    QPushButton* BtnStartStop = nullptr;
    QFrame* PanelUnavailable = nullptr;

private:
    void TestStep();
    void ShowTestState();
    void OnConnectionChanged();

    std::mt19937 random_;
    app::MessageBus::SubscriptionId connectionSubscription_;
};

// The one link statistics page, created on first use and kept.
Tf_ResponseTime* GetResponseTimeForm();
