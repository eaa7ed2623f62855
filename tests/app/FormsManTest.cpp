/*
 * Tests app::FormsMan, the navigator that keeps a stack of pages over the main window's main form.
 * Opening a page covers the one below it, and closing the top page brings the one below back. Each
 * step runs the page's own close handler and is announced on MessageBus as a
 * FormsManChangeMessage. The fixture subscribes to those messages and gives every form show and
 * close handlers that write into one shared log, so a test can compare the exact order of handler
 * calls and announcements. The tests also check that refused calls change nothing, and that the
 * window rectangle is stored on close and restored from the settings file when the first main form
 * is set.
 */
#include "app/AppInit.h"
#include "app/FormsMan.h"
#include "app/MessageBus.h"
#include "foundation/Exception.h"
#include "foundation/KVStore.h"
#include "support/pages/PageHarness.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A main form and three pages over a navigator of their own, with one log of what their own
// handlers saw and what the navigator announced, in order.
class FormsManTest : public testing::Test {
protected:
    // The subscription lives on the default bus, so it is removed again in TearDown. The flags are
    // checked in the order opened, returned, covered, and anything else is logged as closed.
    void SetUp() override
    {
        subscription_ = app::MessageBus::Default().Subscribe<app::FormsManChangeMessage>(
            [this](const app::FormsManChangeMessage& m) {
                const std::string what = m.opened ? "opened" : m.returned ? "returned" : m.covered ? "covered" : "closed";
                log_.push_back(what + " " + Name(m.form));
            });
    }

    void TearDown() override
    {
        app::MessageBus::Default().Unsubscribe(subscription_);
        // Hides the main window so a later test does not find it still shown.
        ui::GetMainWindow().hide();
    }

    std::unique_ptr<ui::Form> MakeForm(const std::string& name)
    {
        auto form = std::make_unique<ui::Form>();
        form->setObjectName(QString::fromStdString(name));
        form->OnShow = [this, name] { log_.push_back("show " + name); };
        // The handler logs whether the navigator is covering or really closing the page, then sets
        // None. The steps show that navigation goes on regardless.
        form->OnClose = [this, name](ui::CloseAction& action) {
            log_.push_back("own close " + name + (forms_.IsCovering() ? " covering" : " closing"));
            // Whatever the page's own handler decides has no effect on the navigation.
            action = ui::CloseAction::None;
        };
        return form;
    }

    // Starts the program's main form: announced, then shown.
    void StartMain()
    {
        ui::GetMainWindow().SetMainForm(main_.get());
        main_->Show();
        // The log is cleared so tests see only what their own navigation causes.
        log_.clear();
    }

    static std::string Name(const ui::Form* form) { return form ? form->objectName().toStdString() : "null"; }

    std::vector<std::string> StackNames() const
    {
        std::vector<std::string> names;
        for (const ui::Form* form : forms_.Stack())
            names.push_back(Name(form));
        return names;
    }

    std::string Visible() const { return Name(ui::GetMainWindow().VisibleForm()); }

    Log TakeLog()
    {
        Log taken;
        taken.swap(log_);
        return taken;
    }

    pages::TempProgramFolder folder_;
    // Members are built in declaration order, so the temporary program folder exists before the
    // navigator is created.
    app::FormsMan forms_{ui::GetMainWindow()};
    Log log_;
    std::unique_ptr<ui::Form> main_ = MakeForm("main");
    std::unique_ptr<ui::Form> a_ = MakeForm("a");
    std::unique_ptr<ui::Form> b_ = MakeForm("b");
    std::unique_ptr<ui::Form> c_ = MakeForm("c");
    app::MessageBus::SubscriptionId subscription_ = 0;
};

TEST_F(FormsManTest, StackMovesAsATable)
{
    StartMain();
    struct Step {
        const char* what;
        std::function<void()> act;
        Log log;
        std::vector<std::string> stack;
        std::string visible;
    };
    // Each step gives an action, the exact log it must produce, the stack afterwards (main is
    // never in it) and the visible form. Closing a, which lies under the top page, only logs its
    // own close and removal and shows nothing. CloseForms(1) closes c and then b, each returning
    // the page below, until only main is left.
    const std::vector<Step> steps = {
        {"open a over main", [&] { forms_.OpenForm(a_.get()); },
         {"own close main covering", "covered main", "show a", "opened a"}, {"a"}, "a"},
        {"open b over a", [&] { forms_.OpenForm(b_.get()); },
         {"own close a covering", "covered a", "show b", "opened b"}, {"a", "b"}, "b"},
        {"open c over b", [&] { forms_.OpenForm(c_.get()); },
         {"own close b covering", "covered b", "show c", "opened c"}, {"a", "b", "c"}, "c"},
        {"close the top page c", [&] { c_->Close(); },
         {"own close c closing", "closed c", "show b", "returned b"}, {"a", "b"}, "b"},
        {"close a, under the top page", [&] { a_->Close(); },
         {"own close a closing", "closed a"}, {"b"}, "b"},
        {"re-open c, closed before", [&] { forms_.OpenForm(c_.get()); },
         {"own close b covering", "covered b", "show c", "opened c"}, {"b", "c"}, "c"},
        {"close the pages down to main", [&] { forms_.CloseForms(1); },
         {"own close c closing", "closed c", "show b", "returned b", "own close b closing", "closed b", "show main",
          "returned main"},
         {}, "main"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(TakeLog(), step.log);
        EXPECT_EQ(StackNames(), step.stack);
        EXPECT_EQ(Visible(), step.visible);
        // TopForm is main while the stack is empty, and otherwise the last stacked page.
        EXPECT_EQ(forms_.TopForm(), step.stack.empty() ? main_.get() : forms_.Stack().back());
    }
}

TEST_F(FormsManTest, OpeningAPageAlreadyOpenOrTheMainFormChangesNothing)
{
    StartMain();
    forms_.OpenForm(a_.get());
    forms_.OpenForm(b_.get());
    TakeLog();
    // Opening a, b or main again throws "FormsMan form already open" and leaves the stack, the
    // visible page and the log untouched.
    for (ui::Form* form : {a_.get(), b_.get(), main_.get()}) {
        SCOPED_TRACE(Name(form));
        try {
            forms_.OpenForm(form);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "FormsMan form already open");
        }
        EXPECT_EQ(StackNames(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(Visible(), "b");
        EXPECT_TRUE(TakeLog().empty());
    }
}

TEST_F(FormsManTest, IsCoveringTellsACoverFromARealCloseAndIsRefusedOutsideATransition)
{
    StartMain();
    // IsCovering throws outside a transition. IsReturning answers false while only main is open,
    // but throws once a page is open and nothing is moving.
    EXPECT_THROW(forms_.IsCovering(), Exception);
    EXPECT_FALSE(forms_.IsReturning()); // only the main form is open
    forms_.OpenForm(a_.get());
    EXPECT_THROW(forms_.IsReturning(), Exception);
    TakeLog();

    // Subscribers see the phase too: covering while the page under goes, returning while the
    // one below comes back.
    Log phases;
    const auto id = app::MessageBus::Default().Subscribe<app::FormsManChangeMessage>(
        [&](const app::FormsManChangeMessage& m) {
            if (m.hidden)
                phases.push_back(Name(m.form) + (forms_.IsCovering() ? " covering" : " closing"));
            else
                phases.push_back(Name(m.form) + (forms_.IsReturning() ? " returning" : " opening"));
        });
    forms_.OpenForm(b_.get());
    b_->Close();
    main_->Close(); // the real end of the program: the window closes, no page comes back
    app::MessageBus::Default().Unsubscribe(id);

    // Hidden messages ask IsCovering and shown ones ask IsReturning. Closing main counts as
    // closing with nothing returning, the window hides, and a stays on the stack.
    EXPECT_EQ(phases, (Log{"a covering", "b opening", "b closing", "a returning", "main closing"}));
    EXPECT_EQ(TakeLog(), (Log{"own close a covering", "covered a", "show b", "opened b", "own close b closing", "closed b",
                              "show a", "returned a", "own close main closing", "closed main"}));
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(ui::GetMainWindow().isVisible());
}

TEST_F(FormsManTest, ATransitionStartedInsideATransitionIsRefusedAndNavigationGoesOn)
{
    StartMain();
    bool reenter = true;
    // a's close handler runs while a is being covered and tries to open c. std::exchange makes
    // only the first call try, and the inner OpenForm throws "FormsMan busy", which leaves the
    // outer OpenForm of b.
    a_->OnClose = [&](ui::CloseAction&) {
        if (std::exchange(reenter, false))
            forms_.OpenForm(c_.get());
    };
    forms_.OpenForm(a_.get());
    try {
        forms_.OpenForm(b_.get()); // a's own handler tries to open c while a is being covered
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "FormsMan busy");
    }
    // The refused transition left nothing half done: the next one runs.
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"a"}));
    // After the refusal no transition is in progress, so IsCovering throws again and a fresh
    // OpenForm of c succeeds.
    EXPECT_THROW(forms_.IsCovering(), Exception);
    forms_.OpenForm(c_.get());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Visible(), "c");
}

TEST_F(FormsManTest, APageClosedAndOpenedAgainKeepsTheHandlerSavedTheFirstTime)
{
    StartMain();
    forms_.OpenForm(a_.get());
    a_->Close();
    forms_.OpenForm(a_.get());
    TakeLog();
    forms_.OpenForm(b_.get());
    // After a close and a reopen, covering a runs its own close handler exactly once, the same
    // handler it had before.
    EXPECT_EQ(TakeLog(), (Log{"own close a covering", "covered a", "show b", "opened b"}));
}

TEST_F(FormsManTest, ADestroyedPageLeavesTheStack)
{
    StartMain();
    forms_.OpenForm(a_.get());
    forms_.OpenForm(b_.get());
    // Destroying a page drops it from the stack, so closing b returns straight to main.
    a_.reset();
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"b"}));
    b_->Close();
    EXPECT_EQ(Visible(), "main");
}

TEST_F(FormsManTest, EveryCloseStoresTheWindowRectangle)
{
    StartMain();
    ui::GetMainWindow().setGeometry(30, 40, 400, 700);
    forms_.OpenForm(a_.get());
    a_->Close();
    // Each coordinate is read as a double with -1 as the default, so a missing key would make the
    // compare fail.
    KVStore store(false);
    const QRect stored(static_cast<int>(store.GetDouble("ui.winrect.x", -1)),
                       static_cast<int>(store.GetDouble("ui.winrect.y", -1)),
                       static_cast<int>(store.GetDouble("ui.winrect.w", -1)),
                       static_cast<int>(store.GetDouble("ui.winrect.h", -1)));
    EXPECT_EQ(stored, ui::GetMainWindow().geometry());
    EXPECT_EQ(stored.size(), QSize(400, 700));
}

// One restore case: the settings text written before the main form is set, whether the geometry
// should change, and the rectangle expected then.
struct StoredRect {
    const char* what;
    const char* settings; // the settings file's text; empty for none
    bool restored;
    QRect expected;
};

// gtest prints a case by its description alone.
void PrintTo(const StoredRect& c, std::ostream* os)
{
    *os << c.what;
}

class FormsManRestoreTest : public testing::TestWithParam<StoredRect> {};

TEST_P(FormsManRestoreTest, TheRectangleIsRestoredOnlyWhenWidthAndHeightAreBothPositive)
{
    const StoredRect& c = GetParam();
    pages::TempProgramFolder folder;
    // An empty settings text writes no file at all.
    if (*c.settings)
        std::ofstream(folder.SettingsPath()) << c.settings;
    ui::MainWindow& window = ui::GetMainWindow();
    const QRect before(5, 6, ui::MainWindow::kDefaultWidth, ui::MainWindow::kDefaultHeight);
    window.setGeometry(before);
    app::FormsMan forms(window);
    ui::Form main;
    window.SetMainForm(&main);
    // The restore happens when SetMainForm is first called. The known starting rectangle tells a
    // restore apart from no change.
    EXPECT_EQ(window.geometry(), c.restored ? c.expected : before);

    // Only the first main form counts.
    window.setGeometry(before);
    ui::Form another;
    window.SetMainForm(&another);
    EXPECT_EQ(window.geometry(), before);
}

// x and y are cut toward zero (10.7 gives 10, -3.5 gives -3). A width of 0, a negative height or a
// missing height all leave the window as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormsManRestoreTest,
    testing::Values(
        StoredRect{"none stored", "", false, {}},
        StoredRect{"whole", R"({"ui.winrect.x":100,"ui.winrect.y":50,"ui.winrect.w":420,"ui.winrect.h":780})", true,
                   QRect(100, 50, 420, 780)},
        StoredRect{"x and y cut toward zero", R"({"ui.winrect.x":10.7,"ui.winrect.y":-3.5,"ui.winrect.w":400,"ui.winrect.h":700})",
                   true, QRect(10, -3, 400, 700)},
        StoredRect{"width 0", R"({"ui.winrect.x":1,"ui.winrect.y":2,"ui.winrect.w":0,"ui.winrect.h":700})", false, {}},
        StoredRect{"height negative", R"({"ui.winrect.x":1,"ui.winrect.y":2,"ui.winrect.w":400,"ui.winrect.h":-5})", false,
                   {}},
        StoredRect{"height missing", R"({"ui.winrect.x":1,"ui.winrect.y":2,"ui.winrect.w":400})", false, {}}),
    [](const testing::TestParamInfo<StoredRect>& info) {
        // Turns each description into a valid test name; for example, "width 0" becomes "width_0".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(FormsManChangeMessage, FlagsFollowFromShownAndStays)
{
    struct Case {
        bool shown, stays, opened, returned, hidden, closed, covered;
    };
    // Worked flags: shown without stays gives opened, and shown with stays gives returned. Not
    // shown without stays gives hidden and closed, and not shown with stays gives hidden and
    // covered.
    for (const Case& c : {Case{true, false, true, false, false, false, false},
                          Case{true, true, false, true, false, false, false},
                          Case{false, false, false, false, true, true, false},
                          Case{false, true, false, false, true, false, true}}) {
        const app::FormsManChangeMessage m(nullptr, c.shown, c.stays);
        EXPECT_EQ(m.shown, c.shown);
        EXPECT_EQ(m.opened, c.opened);
        EXPECT_EQ(m.returned, c.returned);
        EXPECT_EQ(m.hidden, c.hidden);
        EXPECT_EQ(m.closed, c.closed);
        EXPECT_EQ(m.covered, c.covered);
    }
}

} // namespace
