#pragma once

#include "ui/Form.h"

class QFrame;
class QLabel;
class QToolButton;
class Tfr_StatusFooter;

// The main menu: the program's main form, under every other page. It shows the title, a
// button per page (the four shooting programs, manual control, the polar clock, the
// settings) and the status footer. Its first showing starts a silent connect when no tracker
// is connected, once the menu's first frame is painted; while a program is active on the
// tracker only that program's button (in bold) and the polar clock and settings stay
// enabled; its real close (not a covering by another page) disconnects the tracker.
class Tf_Main : public ui::Form {
    Q_OBJECT
public:
    // Runs the pages' shared start-up (FormsInit) and follows the core's status.
    explicit Tf_Main(QWidget* parent = nullptr);
    ~Tf_Main() override;

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void FormKeyUp(ui::KeyUpEvent& event);
    void btSettingsClick();
    // Marks the running program's button and refreshes the footer.
    void OnStatusChanged();
    // The button of a shooting mode; null for a code without one.
    QToolButton* ModeButton(int mode) const;

    void btManualClick();
    void btPolarScopeClick();
    // The guarded opening's continuation: the manual page opens once connected and nothing
    // stands in its way; the footer is refreshed in every case. The user is the main menu.
    static void OpenManualGuarded(void* user, bool ok, bool proceed);

    // Set until the first showing.
    bool firstShow = true;

    QFrame* TopToolBar = nullptr;
    QLabel* LbAppName = nullptr;
    QToolButton* btParamsAP = nullptr;
    QToolButton* btParamsATL = nullptr;
    QToolButton* btParamsReg = nullptr;
    QToolButton* btParamsLong = nullptr;
    QToolButton* btManual = nullptr;
    QToolButton* btPolarScope = nullptr;
    QToolButton* btSettings = nullptr;
    Tfr_StatusFooter* fr_StatusFooter = nullptr;

protected:
    // Holds back the main window's close while a search or connect step runs.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Starts the first showing's silent connect after the first frame.
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyLook();

    int statusSubscription_ = 0;
    int styleSubscription_ = 0;
    bool closeDeferred_ = false;
    bool silentConnectPending_ = false; // the first showing's attempt waits for the first frame
};

// Creates the main menu and makes it the main window's main form (the navigator then
// restores the stored window rectangle). The caller shows it.
Tf_Main* CreateMainForm();
