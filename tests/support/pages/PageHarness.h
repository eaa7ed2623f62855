#pragma once

// The page-test harness: drives the program's pages in-process as a user would.
//
//   #include "support/pages/PageHarness.h"
//
//   class SettingsPageTest : public testing::Test {
//   protected:
//       pages::PageHarness ui; // temporary program folder, test dialogs, a blank main form
//   };
//
//   TEST_F(SettingsPageTest, RunWithoutTrackerAsksToConnect)
//   {
//       ui.Open(GetSettingsForm());                // FormsMan::OpenForm over the top page
//       ui.Click("BtRun");                         // hit-tested: a covered control is not hit
//       ui.DoubleClick("btDone");                  // through the window, as the platform sends it
//       EXPECT_EQ(ui.Toast(), "Failed to run task"); // the toast showing now, "" when none
//       ui.Pick("cbFps", "25 (PAL)");              // combo box item by its text
//       ui.SetNumber("sbExposure", "30");          // typed, then Return (or Commit::FocusOut)
//       ui.SetChecked("swUseCom", true);           // switch, check box, pressable button
//       ui.PickItem("lstDevices", "Kelvane-1");    // list row by its text or its name
//       ui.PressBack();                            // the hardware Back key, 137 on the page
//       ASSERT_TRUE(ui.WaitFor([&] { return ui.Visible("AniIndicator"); }));
//       ui.Dialogs().Answer(ui::ModalResult::Ok);  // the message dialog the page asked
//   }
//
// - Controls are found by objectName, the control names the pages give them, first on the
//   page the window shows (with what lies on it: toasts, popup layers), then anywhere in the
//   program. "fr_StatusFooter/BtStatus" finds BtStatus inside fr_StatusFooter. A name that is
//   missing, or found more than once among the visible controls, raises with a clear text, which
//   fails the test.
// - Acting needs what a user needs: the control is visible and enabled, else the action raises.
//   A click lands on whatever lies at the control's centre (a row's tap area, a dialog's
//   overlay), as a finger would.
// - Typing does not commit a number box; Return or leaving the box does (SetNumber does both).
// - The destructor closes every page opened over the main form, takes a toast away, hides the
//   window at its portrait size, and brings back the day style, the base language and the previous dialog service,
//   so that each test starts alike. The pages themselves (created by their getters and kept)
//   are not destroyed.
// - Waiting: WaitFor runs the event loop until the condition holds (20 s limit by default, for
//   loaded machines); ProcessEventsFor only for proving that something does NOT happen.

#include "support/TestTimes.h"
#include "support/pages/TestDialogService.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Form;
}

namespace pages {

// Runs the event loop until the condition holds or the limit passes (a generous one: a
// loaded machine must not fail a test); returns the condition's last answer.
bool WaitUntil(const std::function<bool()>& condition, int limitMs = test_times::kWaitLimitMs);

// Runs the event loop for a while, for tests that show that something does NOT happen.
void ProcessEventsFor(int ms);

// A fresh program folder for one test: while it lives the settings file "Settings.txt" is
// the one inside it, so that a test starts without settings and leaves none behind.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string SettingsPath() const { return (path_ / "Settings.txt").string(); }

private:
    std::filesystem::path path_;
    std::string previousSettingsName_;
};

// What the harness could not do as a user; fails the test that asked.
class HarnessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PageHarness {
public:
    enum class Commit { Return, FocusOut };

    // Starts the window with a blank main form (objectName "HarnessMain") under the form
    // navigator, over a fresh program folder and the test dialog service.
    PageHarness();
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    const TempProgramFolder& Folder() const { return folder_; }
    TestDialogService& Dialogs() { return dialogs_; }

    // Makes the page the program's main form and shows it (the main menu's place).
    void ShowMain(ui::Form& page);
    // Opens the page over the top page through the form navigator.
    void Open(ui::Form& page);
    // The page the window shows now (null when none).
    ui::Form* Shown() const;

    // Finding controls (see above).
    QWidget* Find(std::string_view path) const;
    template <class W>
    W* Find(std::string_view path) const
    {
        QWidget* widget = Find(path);
        auto* typed = qobject_cast<W*>(widget);
        if (!typed)
            throw HarnessError(std::string(path) + " is a " + widget->metaObject()->className() + ", not a " +
                               W::staticMetaObject.className());
        return typed;
    }
    bool Exists(std::string_view path) const;

    // Acting as a user.
    void Click(std::string_view path);
    // Two clicks in quick succession at the control's centre, through the window: the first
    // click may change what lies there before the second press comes.
    void DoubleClick(std::string_view path);
    // Presses and holds, and releases: for buttons that act while held.
    void Press(std::string_view path);
    void Release(std::string_view path);
    // Gives the control the focus, as a tap into it does.
    void Focus(std::string_view path);
    // Takes the focus away from whatever has it on the shown page (a number box then takes its
    // typed value).
    void ClearFocus();
    // Replaces the text of a line edit or number box key by key, as typing does; commits nothing.
    void Type(std::string_view path, std::string_view text);
    // Types the text into a number box and commits it with Return or by leaving the box.
    void SetNumber(std::string_view path, std::string_view text, Commit commit = Commit::Return);
    void SetNumber(std::string_view path, double value, Commit commit = Commit::Return);
    // Picks the combo box's item with this text.
    void Pick(std::string_view path, std::string_view itemText);
    // Taps the list row with this text, or this row name.
    void PickItem(std::string_view path, std::string_view itemTextOrName);
    // Taps a switch, check box or pressable button; SetChecked taps only when it differs.
    void Toggle(std::string_view path);
    void SetChecked(std::string_view path, bool checked);
    // Presses and releases a key on the focused control of the shown page (the page itself
    // when nothing has the focus).
    void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types the text key by key on the focused control as it stands (no text is selected first).
    void TypeKeys(std::string_view text);
    // The hardware Back key (137 in the page's key-up handler).
    void PressBack();

    // Reading.
    // The text a control shows: label, button, line edit, number box, combo box (the selected
    // item), group box title.
    std::string Text(std::string_view path) const;
    // Visible on the screen: the control and every parent shown.
    bool Visible(std::string_view path) const;
    bool Enabled(std::string_view path) const;
    bool Checked(std::string_view path) const;
    // A number box's value.
    double Value(std::string_view path) const;
    // The item texts of a combo box or a list, in order.
    std::vector<std::string> Items(std::string_view path) const;
    // The selected index of a combo box or list (-1 when none).
    int CurrentIndex(std::string_view path) const;
    // The detail text of a list row found by its text or name.
    std::string Detail(std::string_view listPath, std::string_view itemTextOrName) const;
    // Whether a list row (by text or name) has its check mark set.
    bool ItemChecked(std::string_view listPath, std::string_view itemTextOrName) const;

    // The text of the toast showing now; empty when none shows.
    std::string Toast() const;
    // Waits until a toast with this text shows.
    bool WaitForToast(std::string_view text, int limitMs = test_times::kWaitLimitMs) const;

    bool WaitFor(const std::function<bool()>& condition, int limitMs = test_times::kWaitLimitMs) const
    {
        return WaitUntil(condition, limitMs);
    }

private:
    QWidget* Usable(std::string_view path) const;
    QWidget* KeyTarget() const;

    TempProgramFolder folder_;
    TestDialogService dialogs_;
};

} // namespace pages
