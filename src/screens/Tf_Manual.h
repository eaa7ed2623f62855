#pragma once

#include "foundation/AsyncTask.h"
#include "foundation/Nullable.h"
#include "ui/Form.h"

#include <atomic>
#include <cstdint>

class CMC_Quor;
class QLabel;
class QObject;
class QPushButton;
class QToolButton;
class Tfr_StatusFooter;

// Manual control: while the user holds BtnL or BtnR the tracker's axis 0 turns at 48 times
// the sidereal rate in that direction; releasing stops it. LbTurnAmount shows how far the axis
// stands from the zero point that BtnReset sets; AniRetry shows while the tracker does not
// answer (a position read failing, or a move retrying).
//
// Threads: a position reader runs on a worker of its own and hands each reading to the main
// thread; the motion tasks' retry listener only queues a refresh. Every reader is stopped and
// joined before the connection it reads can be destroyed (release, close, a dropped or
// replaced connection), and a reading still queued then is dropped.
class Tf_Manual : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_Manual(QWidget* parent = nullptr);
    ~Tf_Manual() override;

    // Axis rates in rad/s, 48 x sidereal: index 0 for BtnR (and any other sender), 1 for BtnL.
    static constexpr double SlewRate[2] = {+0.003500215605706275, -0.003500215605706275};

    // Handlers.
    void FormShow();
    void FormClose(ui::CloseAction& action);
    void BtnBackClick();
    void BtnLRMouseDown(const QObject* sender);
    void BtnLRMouseUp();
    void BtnResetClick();
    // QuorConnectionChangedMessage, while the page is shown.
    void ConnectionChanged();

    // Starts a reader of axis 0 (stopping the one before): once ends it after its first
    // successful read, otherwise it reads until stopped, 500 ms apart.
    void StartBgPosRead(bool once);
    // BtnReset's enabled state, AniRetry's visibility and the turned amount; main thread only.
    void RefreshControls();
    void RefreshTurnAmount();

private:
    // QuorConnectionClosingMessage, while the page is shown: the connection is still whole.
    void ConnectionClosing();
    // Cancels and joins the stored reader; a reading it queued and not yet delivered is dropped.
    void StopBgPosRead();
    // Listens to the retry state of the held connection's motion tasks, once per connection.
    void WatchRetries();
    void StopWatchingRetries();
    void Subscribe();
    void Unsubscribe();
    // The reader's loop, on its worker.
    void ReadPositions(CMC_Quor* mount, bool once, const ZK::CAsyncTask& self);

    QToolButton* BtnBack_;
    QLabel* LbTitle_;
    QLabel* LbTurnAmount_;
    QPushButton* BtnL_;
    QPushButton* BtnR_;
    QPushButton* BtnReset_;
    QWidget* AniRetry_;
    Tfr_StatusFooter* fr_StatusFooter_;

    double zeroReference_ = 0.0;
    Nullable<double> lastPosition_;
    ZK::CAsyncTask positionReader_;
    std::atomic<bool> readFailed_{false};

    CMC_Quor* watchedMount_ = nullptr; // whose retry state the listener hears
    int32_t retryListener_ = -1;
    int changedSubscription_ = -1;
    int closingSubscription_ = -1;
    int styleSubscription_ = -1;
};

// The manual-control page, created on first use and kept until the process ends.
Tf_Manual* GetManualForm();
