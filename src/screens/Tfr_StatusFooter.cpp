/*
 * Builds a two-row footer, a message bar above a row of three buttons, and keeps it in step with
 * the app core through message bus subscriptions taken in the constructor and dropped in the
 * destructor. OnConnectionOrStatusChanged reads the core's connection, connection state, status
 * and task flag into the buttons. It then calls ApplyLook, which colours the connection button
 * from the "connected" property just set. The Status and power buttons share AskStatus, which
 * stores which one was pressed in statusRequested_ before reaching ShowStatusPopup, directly or
 * through the connect popup's callback. ShowStatusPopup later reads that flag.
 */
#include "screens/Tfr_StatusFooter.h"

#include "app/AppCore.h"
#include "app/FooterMsg.h"
#include "app/MessageDlgX.h"
#include "app/TStyleChangedMessage.h"
#include "app/Toaster.h"
#include "astro/AstroFormat.h"
#include "foundation/TextFormat.h"
#include "screens/ScreenControls.h"
#include "screens/Tf_ConnectPopup.h"
#include "ui/AniIndicator.h"
#include "ui/EventBoundary.h"
#include "ui/StyleSheets.h"
#include "ui/Texts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kBaseFontPt = 13;
constexpr int kButtonHeight = 40;
constexpr int kStatusWidth = 80;
constexpr int kSpinnerSize = 22;

// The connection's colour: in the day style green when connected, dark orange otherwise; in
// the night style two reds, so that nothing bright shows.
QString ConnectionColour(bool connected)
{
    if (ui::CurrentStyle() == ui::Style::Night)
        return connected ? "#d02020" : "#801818";
    return connected ? "#058a00" : "#8a3000";
}

QString TwoDigits(int value)
{
    // Pads to at least two characters and never cuts: 7 gives "07", 123 stays "123".
    return QString::number(value).rightJustified(2, '0');
}

// "hh:nn AM/PM": the hour of a 12-hour clock and the minute, both with two digits.
QString ClockText(const QTime& time)
{
    // Hours 0 and 12 both read as 12: hour 0 gives "12 AM", hour 12 gives "12 PM", hour 13 gives
    // "01 PM".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return TwoDigits(hour12) + ":" + TwoDigits(time.minute()) + (time.hour() < 12 ? " AM" : " PM");
}

} // namespace

Tfr_StatusFooter::Tfr_StatusFooter(QWidget* parent) : QFrame(parent)
{
    setObjectName("Tfr_StatusFooter");

    tbMessage = new QFrame(this);
    tbMessage->setObjectName("tbMessage");
    tbMessage->setFixedHeight(kRowHeight);
    layMessage = new QWidget(tbMessage);
    layMessage->setObjectName("layMessage");
    auto* messageBar = new QHBoxLayout(tbMessage);
    messageBar->setContentsMargins(0, 0, 0, 0);
    messageBar->addWidget(layMessage);
    lbMessage = new QLabel(layMessage);
    lbMessage->setObjectName("lbMessage");
    lbMessage->setAlignment(Qt::AlignCenter);
    lbMessage->setWordWrap(true);
    btnClose = new QToolButton(layMessage);
    btnClose->setObjectName("btnClose");
    btnClose->setText("X");
    btnClose->setFixedSize(48, kButtonHeight);
    SetPointSize(btnClose, kBaseFontPt);
    auto* messageRow = new QHBoxLayout(layMessage);
    messageRow->setContentsMargins(4, 0, 3, 0);
    messageRow->addWidget(lbMessage, 1);
    messageRow->addWidget(btnClose);

    BottomToolBar = new QFrame(this);
    BottomToolBar->setObjectName("BottomToolBar");
    BottomToolBar->setFixedHeight(kRowHeight);
    BtnConnection = MakeWideButton(BottomToolBar, "BtnConnection", kButtonHeight, kBaseFontPt);
    BtnStatus = MakeWideButton(BottomToolBar, "BtnStatus", kButtonHeight, kBaseFontPt);
    BtnStatus->setFixedWidth(kStatusWidth);
    ui::SetText(BtnStatus, "Status");
    BtnPowerLevel = MakeWideButton(BottomToolBar, "BtnPowerLevel", kButtonHeight, kBaseFontPt);
    // Turns at the button's left end while a search or connect runs; taps go to the button.
    AniConnection = new ui::AniIndicator(BtnConnection);
    AniConnection->setObjectName("AniConnection");
    AniConnection->setFixedSize(kSpinnerSize, kSpinnerSize);
    AniConnection->setAttribute(Qt::WA_TransparentForMouseEvents);
    AniConnection->hide();
    // The layout sits inside the button itself, so the spinner is drawn over the button's face
    // rather than beside it.
    auto* spinnerPlace = new QHBoxLayout(BtnConnection);
    spinnerPlace->setContentsMargins(4, 0, 0, 0);
    spinnerPlace->addWidget(AniConnection, 0, Qt::AlignVCenter);
    spinnerPlace->addStretch(1);
    // The Status button sits in the middle; its column keeps its width while it is hidden.
    auto* row = new QGridLayout(BottomToolBar);
    row->setContentsMargins(4, 3, 4, 3);
    row->addWidget(BtnConnection, 0, 0);
    row->addWidget(BtnStatus, 0, 1);
    row->addWidget(BtnPowerLevel, 0, 2);
    // Columns 0 and 2 share the spare width equally, which keeps the middle column centred.
    row->setColumnStretch(0, 1);
    row->setColumnStretch(2, 1);
    row->setColumnMinimumWidth(1, kStatusWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMessage);
    layout->addWidget(BottomToolBar);

    // Read after the button is made, so the later sizes are relative to it: the message label is 2
    // points smaller, and a connected device name is 2.5 points smaller.
    baseFontSize_ = BtnConnection->font().pointSizeF();
    SetPointSize(lbMessage, baseFontSize_ - 2);

    ui::Connect(BtnConnection, &QToolButton::clicked, this, [this] { BtnConnectionClick(); });
    ui::Connect(BtnStatus, &QToolButton::clicked, this, [this] { BtnStatusClick(); });
    ui::Connect(BtnPowerLevel, &QToolButton::clicked, this, [this] { BtnPowerLevelClick(); });
    ui::Connect(btnClose, &QToolButton::clicked, this, [this] { btnCloseClick(); });

    // Shows the message posted and the core state reached before this footer existed; the
    // subscriptions below only report later changes.
    SetMessage(GetFooterMsg());
    OnConnectionOrStatusChanged();

    app::MessageBus& bus = app::MessageBus::Default();
    // The lambdas capture this, so every id is kept for the destructor to unsubscribe.
    subscriptions_ = {
        bus.Subscribe<QuorStatusChangedMessage>([this](const auto&) { OnConnectionOrStatusChanged(); }),
        bus.Subscribe<QuorConnectionChangedMessage>([this](const auto&) { OnConnectionOrStatusChanged(); }),
        bus.Subscribe<FooterMsgChangedMessage>([this](const FooterMsgChangedMessage& m) { SetMessage(m.text); }),
        bus.Subscribe<app::TStyleChangedMessage>([this](const auto&) { ApplyLook(); }),
    };
}

Tfr_StatusFooter::~Tfr_StatusFooter()
{
    for (app::MessageBus::SubscriptionId id : subscriptions_)
        app::MessageBus::Default().Unsubscribe(id);
    // Called with this, which is the same pointer handed to OpenConnectPopup and ShowConnectPopup
    // as their user argument.
    ForgetConnectContinuation(this);
}

void Tfr_StatusFooter::SetMessage(const std::string& text)
{
    const bool shown = !text.empty();
    tbMessage->setVisible(shown);
    lbMessage->setText(QString::fromStdString(text));
    // The footer grows to hold the bar: 92 pixels with a message, 46 without.
    setFixedHeight(shown ? 2 * kRowHeight : kRowHeight);
}

void Tfr_StatusFooter::OnConnectionOrStatusChanged()
{
    AppCore& core = GetAppCore();
    const bool connected = core.Connection() != nullptr;
    QString connection;
    if (connected)
        connection = QString::fromStdString(core.GetDeviceName());
    else if (core.GetConnectionState() == ConnectionState::Searching)
        connection = ui::Tr("Searching") + "...";
    else if (core.GetConnectionState() == ConnectionState::Connecting)
        connection = ui::Tr("Connecting") + "...";
    else
        connection = ui::Tr("Not Connected");
    BtnConnection->setText(connection);
    // The spinner shows only while not connected and in a state other than Idle, such as Searching
    // or Connecting.
    AniConnection->setVisible(!connected && core.GetConnectionState() != ConnectionState::Idle);
    // Stored on the button so that ApplyLook, which also runs on a style change, can pick the
    // colour without asking the core.
    BtnConnection->setProperty("connected", connected);
    SetPointSize(BtnConnection, connected ? baseFontSize_ - 2.5 : baseFontSize_);

    BtnPowerLevel->setText(PowerLevelText(core.GetStatus()));
    BtnStatus->setVisible(core.IsTaskActive());
    // Must come after the property is set, because ApplyLook reads it.
    ApplyLook();
}

void Tfr_StatusFooter::ApplyLook()
{
    const bool night = ui::CurrentStyle() == ui::Style::Night;
    // The bars take a light grey in the day; at night the style's black stays.
    setStyleSheet(night ? QString() : "#tbMessage, #BottomToolBar { background-color: #e4e4e4; }");
    BtnConnection->setStyleSheet("color: " + ConnectionColour(BtnConnection->property("connected").toBool()) + ";");
}

void Tfr_StatusFooter::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui::RunHandler([this] { OnConnectionOrStatusChanged(); });
}

void Tfr_StatusFooter::BtnConnectionClick()
{
    // The captureless lambda converts to a plain function pointer; the footer travels as the void*
    // user argument, and the int result is ignored.
    OpenConnectPopup([](void* user, int) { static_cast<Tfr_StatusFooter*>(user)->OnConnectionOrStatusChanged(); },
                     this);
}

void Tfr_StatusFooter::BtnStatusClick()
{
    AskStatus(true);
}

void Tfr_StatusFooter::BtnPowerLevelClick()
{
    AskStatus(false);
}

void Tfr_StatusFooter::AskStatus(bool statusRequested)
{
    // Stored before the connect popup may run asynchronously, so ShowStatusPopup knows later which
    // button started the read.
    statusRequested_ = statusRequested;
    // Already connected counts as a successful connect, so result 0 is passed on directly.
    if (GetAppCore().Connection())
        ShowStatusPopup(0);
    else
        ShowConnectPopup([](void* user, int result) { static_cast<Tfr_StatusFooter*>(user)->ShowStatusPopup(result); },
                         this);
}

void Tfr_StatusFooter::btnCloseClick()
{
    PostFooterMsg("");
}

void Tfr_StatusFooter::ShowStatusPopup(int result)
{
    // A failed or dismissed connect ends here without a refresh; the connection and state messages
    // still update the buttons.
    if (result != 0)
        return;
    if (!CheckStatus()) {
        app::ShowToast("Communication error");
        GetAppCore().Disconnect(true, false);
    } else if (!statusRequested_) {
        app::ShowToast("Updated power level");
    } else {
        ShowProgressPopup();
    }
    // Refreshes the power text and the Status button from whatever status the read left behind.
    OnConnectionOrStatusChanged();
}

void Tfr_StatusFooter::ShowProgressPopup()
{
    AppCore& core = GetAppCore();
    const TaskParams* params = core.GetParams();
    const TaskStatus* status = core.GetStatus();
    ProgressEstimate estimate;
    QString message;
    if (EstimateProgress(estimate, true)) {
        message = StatusPopupMessage(estimate, QDateTime::currentDateTime());
    } else {
        // Without the program's record (or with one of no period) only the count is known.
        message = ui::Tr("Photos taken") + ": " + QString::number(status ? status->done : 0);
    }
    // The mode comes from the params when they exist, otherwise from the status, otherwise 0.
    const int mode = params ? params->mode : status ? status->mode : 0;
    app::MessageDlgX_Proceed(ModeName(mode), message.toStdString(), "OK", "", app::CloseDialogProc());
}

QString PowerLevelText(const TaskStatus* status)
{
    if (!status)
        return "---";
    // Takes the higher of the two voltages: 12.1 and 0 give "12.10V".
    return QString::fromStdString(FormatFloat("0.00V", std::max(status->voltage, status->voltage2)));
}

QString StatusPopupMessage(const ProgressEstimate& e, const QDateTime& now)
{
    QString message = ui::Tr("Photos taken") + ": " + QString::number(e.done);
    if (!e.unlimited)
        message += "/" + QString::number(e.count);
    message += "\n" + ui::Tr("Progress") + ": ";
    if (e.unlimited)
        return message + ui::Tr("Unlimited Photos");

    // Period times count gives the total run in seconds. For example, period 60 and count 100 give
    // 6000; elapsed 1500 gives 25%, truncated toward zero, and 4500 s remaining.
    const double total = e.period * e.count;
    message += QString::number(static_cast<int>(e.elapsed / total * 100)) + "%";
    const double remaining = total - e.elapsed;
    // The remaining seconds become a fraction of a day times 2π: 4500 s gives 0.052 of a day,
    // about 0.327. The text is built from the units, minutes and seconds parts of that angle.
    const AngleParts left = FormatAngleParts(remaining / 86400 * 2 * std::numbers::pi, false, 2);
    // Sub-second remainders are dropped by the cast.
    const QDateTime finish = now.addSecs(static_cast<qint64>(remaining));
    QString end = ClockText(finish.time());
    // An end on a later date gets the locale's short day name ahead of the clock time, for example
    // 4500 s from 23:00 ends at 12:15 AM on the next day.
    if (finish.date() != now.date())
        end = QLocale().dayName(finish.date().dayOfWeek(), QLocale::ShortFormat) + " " + end;
    return message + "\n" + QString::fromStdString(left.units + ":" + left.minutes + ":" + left.seconds) + "   |   " +
           end;
}
