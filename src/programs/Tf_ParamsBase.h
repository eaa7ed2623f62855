#pragma once

#include "app/MessageBus.h"
#include "driver/TaskParams.h"
#include "ui/FloatAnimation.h"
#include "ui/Form.h"

#include <QWidget>

#include <string>

class QAbstractButton;
class QFrame;
class QLabel;
class QScrollArea;

namespace ui {
enum class ModalResult;
}

// The error bar's layout: a strip whose height (a real number, so that an animation can run it
// from 0.1 to its open height) is its fixed pixel height.
class ErrorBarLayout : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
public:
    explicit ErrorBarLayout(QWidget* parent = nullptr);
    double Height() const { return height_; }
    void SetHeight(double height);

private:
    double height_ = 0.0;
};

// The abstract program page: the action button means Run or Stop as the stored task status
// says, a run goes through the task runner (after the page's own validation and, for the
// programs that follow the sky, a saved location), a stop through the guard and the tracker.
// It also owns the error bar that the validating pages show under their header. Each page
// supplies the seven operations below; the base keeps no state of its own and re-derives the
// page's state from AppCore on every QuorStatusChangedMessage, for its whole life.
class Tf_ParamsBase : public ui::Form {
    Q_OBJECT
public:
    explicit Tf_ParamsBase(QWidget* parent = nullptr);
    ~Tf_ParamsBase() override;

    // Reads the controls into a record (every field of the page's program but the start
    // tick), validates it and shows the outcome on the page (error bar, derived texts, the
    // action button enabled only when valid). errorText, when given, receives the error or "".
    // Touches neither the tracker nor the settings.
    virtual TaskParams BuildTask(std::string* errorText) = 0;
    // Shows a running program's record in the controls (change handlers muted), then
    // BuildTask(nullptr).
    virtual void ShowTaskParams(const TaskParams& record) = 0;
    // Enables or disables every parameter control and the profile list.
    virtual void SetEditable(bool editable) = 0;
    virtual QAbstractButton* GetActionButton() = 0;
    virtual QScrollArea* GetScrollBox() = 0;
    virtual int GetShootingMode() const = 0; // ShootingMode
    // The settings-store array of the page's profiles.
    virtual std::string GetProfileKey() const = 0;

    // Run or Stop, and the editability, as the stored status says: Stop (with the running
    // record shown) while the page's own program runs, else Run with a fresh validation.
    void RefreshActionState();
    // RefreshActionState, then the parameter rows scrolled to the top.
    void Refresh();
    // AppCore holds an active program of this page's kind.
    bool IsOwnProgramRunning() const;
    // The action button's work: stop the own running program, or validate, check the saved
    // location, make sure of a connection and hand the record to the task runner.
    void DoAction();

    // The connect popup's continuation on the run road; user is the page.
    static void OnConnectedForRun(void* user, int result);
    // The guard's continuation on the stop road; user is the page.
    static void OnStopConfirmed(void* user, bool statusRead, bool proceed);
    // The close handler of the location dialog: opens the location page, whatever the result.
    void OnLocationPromptClosed(ui::ModalResult result);

    // The error bar, placed by each validating page under its header.
    ErrorBarLayout* ErrorBar() const { return layError_; }
    QLabel* ErrorLabel() const { return lbError_; }
    // Shows the text in the error bar, opening it with a 0.2 s height animation, or closes the
    // bar for an empty text; a new text while the bar is open only replaces the text.
    void ShowError(const std::string& text);

private:
    // The run road from the record's validation on.
    void StartRun();
    void Stop();
    void ApplyErrorBarStyle();

    ErrorBarLayout* layError_;
    QFrame* rectangle1_;
    QLabel* lbError_;
    ui::FloatAnimation aniError_;
    app::MessageBus::SubscriptionId statusSubscription_;
    app::MessageBus::SubscriptionId styleSubscription_;
};
