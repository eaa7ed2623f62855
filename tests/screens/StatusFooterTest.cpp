// The status footer: what its buttons and its message bar show, and the status popup's
// message, against the fake tracker.

#include "ScreenFixture.h"

#include "screens/Tfr_StatusFooter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Tests of the status footer. Each test builds one footer parented to the ui's shown area and
// owned by footerOwner; footer is a plain pointer to it for the checks.
class StatusFooterTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        footerOwner = std::make_unique<Tfr_StatusFooter>(ui.Shown());
        footer = footerOwner.get();
        // The footer is shown so that isVisible on its buttons reflects the footer's own logic and
        // not only an unshown parent.
        footer->show();
    }

    // A program that the tracker runs: kind, requested count, base period in ms, frames done.
    void RunOnTracker(uint8_t kind, int32_t count, int32_t basePeriodMs, int32_t done)
    {
        Fake().WithDevice([&](fake::FakeDevice& d) {
            // The casts keep the signed arguments' bit patterns in the tracker's 4-byte fields.
            d.Memory().PokeLE(fake::addr::kBasePeriod, static_cast<uint32_t>(basePeriodMs), 4);
            d.Memory().PokeLE(fake::addr::kPhotoCount, static_cast<uint32_t>(count), 4);
            d.StartProgram(kind);
            d.SetPhotosTaken(done);
        });
    }

    // The font size and style sheet let the tests see the smaller font and the colour change that
    // a connection brings.
    double ConnectionFontSize() const { return footer->BtnConnection->font().pointSizeF(); }
    QString ConnectionColour() const { return footer->BtnConnection->styleSheet(); }

    std::unique_ptr<Tfr_StatusFooter> footerOwner;
    Tfr_StatusFooter* footer = nullptr;
};

std::string Text(const QWidget* widget)
{
    // A QLabel gives its text; any other widget passed in is read as a QAbstractButton.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().toStdString();
    return qobject_cast<const QAbstractButton*>(widget)->text().toStdString();
}

TEST_F(StatusFooterTest, ConnectionFollowsTheCoreState)
{
    const double base = ConnectionFontSize();
    EXPECT_EQ(Text(footer->BtnConnection), "Not Connected");
    // Not connected, the style sheet carries one colour; once connected it carries another.
    EXPECT_TRUE(ConnectionColour().contains("#8a3000"));

    GetAppCore().SetConnectionState(ConnectionState::Searching);
    EXPECT_EQ(Text(footer->BtnConnection), "Searching...");
    GetAppCore().SetConnectionState(ConnectionState::Connecting);
    EXPECT_EQ(Text(footer->BtnConnection), "Connecting...");
    // Searching and Connecting keep the base font; only a connected name is shown 2.5 points
    // smaller.
    EXPECT_DOUBLE_EQ(ConnectionFontSize(), base);

    StartFake({.name = "Orion-7"});
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    EXPECT_EQ(Text(footer->BtnConnection), "Orion-7");
    EXPECT_TRUE(ConnectionColour().contains("#058a00"));
    EXPECT_DOUBLE_EQ(ConnectionFontSize(), base - 2.5);

    GetAppCore().Disconnect(true, false);
    EXPECT_EQ(Text(footer->BtnConnection), "Not Connected");
    EXPECT_DOUBLE_EQ(ConnectionFontSize(), base);
}

TEST_F(StatusFooterTest, PowerShowsTheHigherVoltageOfTheLastStatus)
{
    EXPECT_EQ(Text(footer->BtnPowerLevel), "---");
    // The higher of the two voltages is shown: 12.0 against 11.994 gives "12.00V".
    GetAppCore().SetStatus(std::make_unique<TaskStatus>(TaskStatus{.voltage = 11.994, .voltage2 = 12.0}));
    EXPECT_EQ(Text(footer->BtnPowerLevel), "12.00V");
    EXPECT_EQ(PowerLevelText(nullptr), "---");
    const TaskStatus higherFirst{.voltage = 7.456, .voltage2 = 3.0};
    // The order of the two voltages does not matter: 7.456 is the higher here and rounds to
    // "7.46V".
    EXPECT_EQ(PowerLevelText(&higherFirst), "7.46V");
}

TEST_F(StatusFooterTest, StatusButtonShowsWhileAProgramIsActive)
{
    AppCore& core = GetAppCore();
    EXPECT_FALSE(footer->BtnStatus->isVisible());
    // A program of 10 photos with 3 done shows the button; at 10 done it is finished and the
    // button hides.
    core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 2, .period = 30, .count = 10}));
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 2, .done = 3}));
    EXPECT_TRUE(footer->BtnStatus->isVisible());
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 2, .done = 10}));
    EXPECT_FALSE(footer->BtnStatus->isVisible());
}

TEST_F(StatusFooterTest, MessageBarIsSharedByEveryFooter)
{
    Tfr_StatusFooter second(ui.Shown());
    // The footer is 46 high without a message and 92 with one.
    EXPECT_EQ(footer->height(), 46);
    EXPECT_FALSE(footer->tbMessage->isVisible());

    PostFooterMsg("Astrophotography finished");
    // A footer built after the message was posted shows it too, as does one built before.
    Tfr_StatusFooter later(ui.Shown());
    for (Tfr_StatusFooter* f : {footer, &second, &later}) {
        EXPECT_EQ(f->height(), 92);
        EXPECT_EQ(Text(f->lbMessage), "Astrophotography finished");
    }
    EXPECT_TRUE(footer->tbMessage->isVisible());

    // The close button of one footer empties the message of all.
    QTest::mouseClick(footer->btnClose, Qt::LeftButton);
    for (Tfr_StatusFooter* f : {footer, &second, &later}) {
        EXPECT_EQ(f->height(), 46);
        EXPECT_EQ(Text(f->lbMessage), "");
    }
    // The shared message itself is emptied, not only the labels.
    EXPECT_EQ(GetFooterMsg(), "");
}

// The popup's message for a running, a finished and an unlimited program, with a finish on
// the same day and on the next.
TEST(StatusPopupMessageTest, ShowsPhotosProgressTimeLeftAndEnd)
{
    const QDateTime evening(QDate(2024, 3, 5), QTime(19, 10, 0));
    ProgressEstimate running;
    running.count = 100;
    running.period = 30;
    running.done = 20;
    running.elapsed = 600;
    // The time left is count × period − elapsed: 100 × 30 − 600 = 2400 s = 0:40:00. The end is
    // 19:10 + 40 min = 07:50 PM, and progress is 20/100 = 20%.
    EXPECT_EQ(StatusPopupMessage(running, evening).toStdString(),
              "Photos taken: 20/100\nProgress: 20%\n0:40:00   |   07:50 PM");

    ProgressEstimate finished = running;
    finished.done = 100;
    finished.elapsed = 3000;
    // With 100 × 30 − 3000 = 0 s left, the end equals the given time, 07:10 PM.
    EXPECT_EQ(StatusPopupMessage(finished, evening).toStdString(),
              "Photos taken: 100/100\nProgress: 100%\n0:00:00   |   07:10 PM");

    ProgressEstimate unlimited;
    unlimited.unlimited = true;
    unlimited.period = 30;
    unlimited.done = 412;
    unlimited.elapsed = 12360;
    // An unlimited program shows only the photo count and no time line.
    EXPECT_EQ(StatusPopupMessage(unlimited, evening).toStdString(), "Photos taken: 412\nProgress: Unlimited Photos");

    // 3725 s left just before midnight: the end falls on the next day, named before the time.
    ProgressEstimate overnight = running;
    overnight.count = 200;
    // 200 × 30 − (6000 − 3725) = 3725 s = 1:02:05, and 23:30 plus that gives 00:32 on the next
    // day.
    overnight.elapsed = 6000 - 3725;
    const QDateTime lateEvening(QDate(2024, 3, 5), QTime(23, 30, 0));
    // The day name comes from the machine's locale in short form, so the expectation follows
    // whatever locale the test runs under.
    const QString nextDay = QLocale().dayName(QDate(2024, 3, 6).dayOfWeek(), QLocale::ShortFormat);
    EXPECT_EQ(StatusPopupMessage(overnight, lateEvening).section('\n', 2).toStdString(),
              "1:02:05   |   " + nextDay.toStdString() + " 12:32 AM");
}

TEST_F(StatusFooterTest, StatusButtonRereadsTheStatusAndShowsTheProgress)
{
    StartFake();
    // A base period of 30000 ms gives a 30 s cycle; 20 of 100 photos are done before connecting,
    // and 25 once the tracker moves on.
    RunOnTracker(2, 100, 30000, 20);
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    Fake().WithDevice([](fake::FakeDevice& d) { d.SetPhotosTaken(25); });

    ui.Click("BtnStatus");

    EXPECT_EQ(GetAppCore().GetStatus()->done, 25);
    ASSERT_EQ(ui.Dialogs().Dialogs().size(), 1u);
    const std::string message = ui.Dialogs().LastMessage();
    // Measured from the fresh status: 25 of 100 cycles of 30 s are over.
    EXPECT_EQ(message.substr(0, message.rfind("   |   ")), "Photos taken: 25/100\nProgress: 25%\n0:37:30");
    EXPECT_EQ(ui.Dialogs().Dialogs()[0].request.buttons, std::vector<ui::DialogButton>{ui::DialogButton::Ok});
    EXPECT_EQ(ui.Toast(), "");
}

TEST_F(StatusFooterTest, PowerButtonRereadsTheStatus)
{
    // 820 centivolts show as 8.20V; the click rereads the status and shows the tracker's new 7.95
    // V.
    StartFake({.voltageCentivolts = 820});
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    EXPECT_EQ(Text(footer->BtnPowerLevel), "8.20V");
    Fake().WithDevice([](fake::FakeDevice& d) { d.SetVoltage(7.95); });

    ui.Click("BtnPowerLevel");

    EXPECT_EQ(ui.Toast(), "Updated power level");
    EXPECT_EQ(Text(footer->BtnPowerLevel), "7.95V");
    ASSERT_NE(GetAppCore().Connection(), nullptr);
}

TEST_F(StatusFooterTest, AFailedReadShowsOnlyTheErrorAndDisconnects)
{
    StartFake();
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    Fake().AddFault(fake::Fault::Refuse("n1"));

    ui.Click("BtnPowerLevel");

    EXPECT_EQ(ui.Toast(), "Communication error");
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    // The disconnect also resets the connection button to "Not Connected".
    EXPECT_EQ(Text(footer->BtnConnection), "Not Connected");
}

TEST_F(StatusFooterTest, WithoutAConnectionTheStatusWaitsForTheConnectPopup)
{
    AppCore& core = GetAppCore();
    // The program and status are set on the core with no connection, so a click on BtnStatus
    // cannot read the tracker and goes through the connect popup.
    core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 1, .period = 60, .count = 0}));
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 1, .voltage = 8.0, .done = 4}));

    // The popup's connect to the stored port fails; the user cancels it.
    ui.Click("BtnStatus");
    ASSERT_TRUE(ui.WaitFor([&] { return Idle() && ui.Text("LbState") == "Cannot Connect"; }));
    ui.Click("btnCancel");

    EXPECT_EQ(GetConnectPopup()->State(), Tf_ConnectPopup::PopupState::Hidden);
    EXPECT_TRUE(ui.Dialogs().Dialogs().empty());
    EXPECT_EQ(ui.Toast(), "");
    // After the cancel no status dialog or toast appears, and the held status keeps its 4 photos
    // done.
    EXPECT_EQ(core.GetStatus()->done, 4);
}

} // namespace
