#pragma once

#include "ui/Form.h"

class QFrame;
class QLabel;
class QToolButton;
class Tfr_StatusFooter;

// The main menu: the program's main form, under every other page. It shows the title, a
// button per page (the four shooting programs, manual control, the polar clock, the
// settings) and the status footer. Its first showing starts a silent connect when no tracker
// is connected; while a program is active on the tracker only that program's button (in
// bold) and the polar clock and settings stay enabled; its real close (not a covering by
// another page) disconnects the tracker.
class Tf_Main : public ui::Form {
    Q_OBJECT
public:
    // Runs the pages' shared start-up (FormsInit) and follows the core's status.
    explicit Tf_Main(QWidget* parent = nullptr);
    ~Tf_Main() override;

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void FormKeyUp(ui::KeyUpEvent& event);
    // Marks the running program's button and refreshes the footer.
    void OnStatusChanged();
    // The button of a shooting mode; null for a code without one.
    QToolButton* ModeButton(int mode) const;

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

private:
    void ApplyLook();

    int statusSubscription_ = 0;
    int styleSubscription_ = 0;
    bool closeDeferred_ = false;
};

// Creates the main menu and makes it the main window's main form (the navigator then
// restores the stored window rectangle). The caller shows it.
Tf_Main* CreateMainForm();
