// The main menu against the fake tracker: the silent attempt of its first showing, the
// marking of the running program's button, and what its close and its covering send.

#include "ScreenFixture.h"

#include "app/FormsMan.h"
#include "screens/Tf_Main.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

std::string Text(const QLabel* label)
{
    return label->text().toStdString();
}

std::string Text(const QAbstractButton* button)
{
    return button->text().toStdString();
}

// The menu is the program's first main form, as at start-up: each test runs in a process of
// its own.
class MainMenuTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        app::GetFormsMan();
        menu.reset(CreateMainForm());
        connectingSeen = 0;
        subscription = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>([this](const auto&) {
            if (GetAppCore().GetConnectionState() == ConnectionState::Connecting)
                ++connectingSeen;
        });
    }
    void TearDown() override
    {
        app::MessageBus::Default().Unsubscribe(subscription);
        TrackerFixture::TearDown();
    }

    bool WindowOpen() const { return ui::GetMainWindow().isVisible(); }

    pages::TempProgramFolder folder;
    std::unique_ptr<Tf_Main> menu;
    int connectingSeen = 0;
    int subscription = 0;
};

TEST_F(MainMenuTest, FirstShowingConnectsSilently)
{
    StartFake({.name = "Orion-7", .voltageCentivolts = 820});

    menu->Show();

    EXPECT_EQ(Text(menu->LbAppName), "Kelvane Console");
    EXPECT_EQ(ui::GetMainWindow().windowTitle().toStdString(), "Kelvane Console");
    ASSERT_TRUE(pages::WaitUntil([] { return GetAppCore().Connection() && Idle(); }));
    EXPECT_EQ(Text(menu->fr_StatusFooter->BtnConnection), "Orion-7");
    EXPECT_EQ(Text(menu->fr_StatusFooter->BtnPowerLevel), "8.20V");
    EXPECT_EQ(GetConnectPopup()->State(), Tf_ConnectPopup::PopupState::Hidden);
}

TEST_F(MainMenuTest, WithoutATrackerTheAttemptRunsOnceAndLeavesNotConnected)
{
    menu->Show();
    // The attempt starts after the menu's first frame.
    ASSERT_TRUE(pages::WaitUntil([&] { return connectingSeen > 0 && Idle(); }));
    EXPECT_EQ(connectingSeen, 1);
    EXPECT_EQ(Text(menu->fr_StatusFooter->BtnConnection), "Not Connected");

    // Covered by a page and shown again: no second attempt.
    ui::Form page;
    app::GetFormsMan().OpenForm(&page);
    page.Close();
    ASSERT_TRUE(menu->isVisible());
    pages::ProcessEventsFor(50);
    EXPECT_EQ(connectingSeen, 1);
}

TEST_F(MainMenuTest, AConnectionAtTheFirstShowingIsKept)
{
    StartFake({.name = "Orion-7"});
    ASSERT_NO_FATAL_FAILURE(ConnectCore());

    menu->Show();
    pages::ProcessEventsFor(50);

    EXPECT_EQ(connectingSeen, 0);
    EXPECT_TRUE(Fake().RequestTexts().empty());
    EXPECT_EQ(Text(menu->fr_StatusFooter->BtnConnection), "Orion-7");
}

struct MarkingCase {
    const char* name;
    int kind;
    bool withParams;
    int count;
    int done;
    const char* marked; // the enabled, bold button while the others are disabled; null when
    bool allEnabled;    // none is marked: whether all five are enabled (else all disabled)
};

class MainMenuMarkingTest : public MainMenuTest, public testing::WithParamInterface<MarkingCase> {};

INSTANTIATE_TEST_SUITE_P(
    Programs, MainMenuMarkingTest,
    testing::Values(MarkingCase{"NoProgram", 0, false, 0, 0, nullptr, true},
                    MarkingCase{"RegularRunning", 2, true, 10, 3, "btParamsReg", false},
                    MarkingCase{"LongUnlimited", 3, true, 0, 500, "btParamsLong", false},
                    MarkingCase{"AstroTimeLapseWithoutParams", 4, false, 0, 0, "btParamsATL", false},
                    MarkingCase{"AstrophotographyFinished", 1, true, 10, 10, nullptr, true},
                    MarkingCase{"UnknownKindActive", 7, true, 0, 0, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(MainMenuMarkingTest, OnlyTheRunningProgramStaysOffered)
{
    const MarkingCase& c = GetParam();
    AppCore& core = GetAppCore();
    // Seen with a bold font first, so that the marking is shown to clear it too.
    menu->btParamsAP->setFont([&] {
        QFont f = menu->btParamsAP->font();
        f.setBold(true);
        return f;
    }());
    if (c.withParams)
        core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = c.kind, .period = 30, .count = c.count}));
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = c.kind, .done = c.done}));

    for (QToolButton* b : {menu->btParamsAP, menu->btParamsATL, menu->btParamsReg, menu->btParamsLong, menu->btManual}) {
        const bool marked = c.marked && b->objectName() == c.marked;
        EXPECT_EQ(b->isEnabled(), marked || (!c.marked && c.allEnabled)) << b->objectName().toStdString();
        EXPECT_EQ(b->font().bold(), marked) << b->objectName().toStdString();
    }
    EXPECT_TRUE(menu->btPolarScope->isEnabled());
    EXPECT_TRUE(menu->btSettings->isEnabled());
    EXPECT_EQ(menu->fr_StatusFooter->BtnStatus->isVisibleTo(menu.get()), c.marked != nullptr || !c.allEnabled);
}

struct CloseCase {
    const char* name;
    bool connected;
    bool dxnWifiOff;
};

class MainMenuCloseTest : public MainMenuTest, public testing::WithParamInterface<CloseCase> {};

INSTANTIATE_TEST_SUITE_P(Close, MainMenuCloseTest,
                         testing::Values(CloseCase{"NotConnected", false, false},
                                         CloseCase{"Connected", true, false},
                                         CloseCase{"ConnectedWithWifiOffChosen", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MainMenuCloseTest, ClosingTheWindowOnlyClearsTheAppConnectedFlag)
{
    const CloseCase& c = GetParam();
    StartFake();
    if (c.connected)
        ASSERT_NO_FATAL_FAILURE(ConnectCore());
    else
        ConnectorUtil::Instance().SetSerialName(kNoPort);
    GetAppCore().SetDxnWifiOff(c.dxnWifiOff);
    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return Idle(); }));

    // A page over the menu, and back: never a disconnect.
    ui::Form page;
    app::GetFormsMan().OpenForm(&page);
    page.Close();
    EXPECT_EQ(GetAppCore().Connection() != nullptr, c.connected);

    ui::GetMainWindow().close();

    EXPECT_FALSE(WindowOpen());
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    if (c.connected) {
        EXPECT_EQ(Ops(), (std::vector<MemoryOp>{{'w', fake::addr::kAppDisconnected, 1}}));
    }
    EXPECT_EQ(Fake().RequestTexts().size(), c.connected ? 2u : 0u);
    EXPECT_FALSE(Fake().WithDevice([](fake::FakeDevice& d) { return d.WifiOffArgument().has_value(); }));
}

// The window is closed from a pass of the event loop inside the start-up's connect step: it
// closes once the step has ended, and the tracker is told that the application left.
TEST_F(MainMenuTest, ClosingDuringTheConnectStepWaitsForItsEnd)
{
    StartFake();
    bool closeAsked = false;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!closeAsked && !Idle()) {
            closeAsked = true;
            ui::GetMainWindow().close();
            EXPECT_TRUE(WindowOpen());
        }
    });
    closer.start();

    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([&] { return !WindowOpen(); }));

    EXPECT_TRUE(closeAsked);
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    const std::vector<MemoryOp> ops = Ops();
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[ops.size() - 2], (MemoryOp{'w', fake::addr::kAppConnected, 1}));
    EXPECT_EQ(ops.back(), (MemoryOp{'w', fake::addr::kAppDisconnected, 1}));
    EXPECT_FALSE(AppConnectedOnTracker());
}

} // namespace
