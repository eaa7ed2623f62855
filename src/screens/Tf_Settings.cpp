/*
 * Builds and runs the settings page. The constructor lays out every row once, fills the fixed
 * lists and wires each control to its handler. FormShow then loads the current values with the
 * controls' signals blocked, so showing a value never writes it back. Program settings go straight
 * to the connector or to the language and night managers when they change. Tracker settings are
 * read from the connection in ReadDeviceSettings and written through WithConnection, which runs a
 * static continuation at once when connected or after the connect popup otherwise. Any failed
 * tracker read or write disconnects and shows a toast.
 */
#include "screens/Tf_Settings.h"

#include "screens/Tf_Location.h"
#include "screens/Tf_ResponseTime.h"
#include "screens/Tf_SettingsRows.h"
#include "screens/Tfr_StatusFooter.h"
#include "screens/Tf_WifiConfig.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/LangManager.h"
#include "app/NightManager.h"
#include "app/ShellHooks.h"
#include "app/Tf_Browser.h"
#include "app/Tfr_Clicker.h"
#include "app/Toaster.h"
#include "astro/AstroFormat.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"
#include "link/ConnectorUtil.h"
#include "ui/ClickArea.h"
#include "ui/ClickLabel.h"
#include "ui/EventBoundary.h"
#include "ui/Opacity.h"
#include "ui/SerialPorts.h"
#include "ui/Switch.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

// Static, so the count outlives any one page and adds up taps on both version lines for the whole
// run.
int Tf_Settings::VersionClickCount = 0;

namespace {

// The gap, in pixels, added between groups of rows.
constexpr int kGroupGap = 11;

// A named combo box at least 180 pixels wide.
QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumWidth(180);
    return combo;
}

// A row the user taps to go on to another page.
app::Tfr_Clicker* TapRow(QWidget* parent, const char* name, std::string_view text)
{
    auto* row = new app::Tfr_Clicker(parent);
    row->setObjectName(name);
    ui::SetText(row->lbTb, text);
    ui::SetText(row->lbDetail, {}); // the rows show no detail
    return row;
}

// A version line: centred, dimmed, tappable.
ui::ClickLabel* VersionLine(QWidget* parent, const char* name)
{
    auto* line = new ui::ClickLabel(parent);
    line->setObjectName(name);
    line->setAlignment(Qt::AlignCenter);
    line->setMinimumHeight(33);
    ui::SetOpacity(line, 0.7);
    return line;
}

// The index of the binder's value of whole minutes, or -1.
int TimeoutIndex(const app::ComboBinder<int>& binder, uint32_t seconds)
{
    // Integer division drops part minutes: 300 s gives 5 and the index of 5. A value of 90 s gives
    // 1, which none of the lists holds, so the result is -1 and the box shows no choice.
    return binder.IndexOf(static_cast<int>(seconds / 60));
}

// Selects without firing currentIndexChanged, so loading a value into a box never starts the
// handler that writes it to the connector or the tracker.
void SelectMuted(QComboBox* combo, int index)
{
    const QSignalBlocker mute(combo);
    combo->setCurrentIndex(index);
}

} // namespace

Tf_Settings::Tf_Settings(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_Settings");
    SetCaption("Settings");
    // The page column has no gap between toolbar, scroll box and footer; the column inside the
    // scroll box keeps MakeColumn's 1 pixel gap between rows.
    QVBoxLayout* page = screens::MakeColumn(this);
    page->setSpacing(0);
    tbTool = screens::MakeToolBar(this, "tbTool", btBack, "btBack", "Back", lbTitle, "lbTitle", "Settings");
    page->addWidget(tbTool);

    QVBoxLayout* rows = nullptr;
    vsb = screens::MakeScrollBox(this, "vsb", rows);
    QWidget* content = vsb->widget();

    swUseCom = screens::MakeSwitch(content, "swUseCom");
    rows->addWidget(tbUseCom = screens::MakeRow(content, "tbUseCom", "lbUseCom", "Use Serial Port", swUseCom));
    CbSerialPort = Combo(content, "CbSerialPort");
    rows->addWidget(tbComPort = screens::MakeRow(content, "tbComPort", "lbComPort", "Serial Port", CbSerialPort));
    swStaIp = screens::MakeSwitch(content, "swStaIp");
    rows->addWidget(tbUseStaIp = screens::MakeRow(content, "tbUseStaIp", "lbUseStaIp", "Use STA Mode IP", swStaIp));
    edStaIp = new QLineEdit(content);
    edStaIp->setObjectName("edStaIp");
    // The entry sits in a cell whose hidden frame recStaIp shows around it when the text is not a
    // valid IPv4 address.
    rows->addWidget(tbStaIp = screens::MakeRow(content, "tbStaIp", "lbStaIp", "STA Mode IP",
                                               screens::MakeRefusableCell(content, recStaIp, "recStaIp", edStaIp)));
    sbReadTimeout = new QSpinBox(content);
    sbReadTimeout->setObjectName("sbReadTimeout");
    sbReadTimeout->setRange(0, 999999);
    sbReadTimeout->setSingleStep(100);
    rows->addWidget(tbReadTimeout = screens::MakeRow(content, "tbReadTimeout", "lbReadTimeout", "Read Timeout (ms)",
                                                     sbReadTimeout));
    rows->addSpacing(kGroupGap);
    cbLang = Combo(content, "cbLang");
    rows->addWidget(screens::MakeRow(content, "tbLang", "lbLang", "Language", cbLang));
    cbNightMode = Combo(content, "cbNightMode");
    rows->addWidget(screens::MakeRow(content, "tbNightMode", "lbNightMode", "Night Mode", cbNightMode));
    rows->addSpacing(kGroupGap);
    rows->addWidget(tbLocation = TapRow(content, "tbLocation", "Location"));
    rows->addSpacing(kGroupGap);
    cbLedTimeout = Combo(content, "cbLedTimeout");
    rows->addWidget(TbLEDTimeout = screens::MakeRow(content, "TbLEDTimeout", "lbLedTimeout", "Finder LED Auto-Off",
                                                    cbLedTimeout));
    cbWifiTimeout = Combo(content, "cbWifiTimeout");
    rows->addWidget(ToolBar2 = screens::MakeRow(content, "ToolBar2", "lbWifiTimeout", "WiFi Auto-Off", cbWifiTimeout));
    cbPowerTimeout = Combo(content, "cbPowerTimeout");
    rows->addWidget(TbPowerTimeout = screens::MakeRow(content, "TbPowerTimeout", "lbPowerTimeout", "Auto Shut Down",
                                                      cbPowerTimeout));
    SwPowerOnAutoPreviousTask = screens::MakeSwitch(content, "SwPowerOnAutoPreviousTask");
    rows->addWidget(screens::MakeRow(content, "TbPowerOnAutoPreviousTask", "lbAutoRun", "Auto-Run Task",
                                     SwPowerOnAutoPreviousTask));
    rows->addWidget(tbChange = TapRow(content, "tbChange", "WiFi Network"));
    rows->addWidget(tbResponseTime = TapRow(content, "tbResponseTime", "Response Time"));
    rows->addSpacing(kGroupGap);
    rows->addWidget(tbHelp = TapRow(content, "tbHelp", "Help"));
    rows->addWidget(LbMcVersion = VersionLine(content, "LbMcVersion"));
    rows->addWidget(LbAppVersion = VersionLine(content, "LbAppVersion"));
    rows->addStretch(1);
    page->addWidget(vsb, 1);
    fr_StatusFooter = new Tfr_StatusFooter(this);
    fr_StatusFooter->setObjectName("fr_StatusFooter");
    page->addSpacing(1);
    page->addWidget(fr_StatusFooter);

    app::KeyboardScroller::Attach(keyboardScroller_, this, vsb, nullptr);
    // Each binder maps its box's entries to whole minutes and labels them with TimeoutText; the
    // values are added further down.
    ledTimeouts_ = std::make_unique<app::ComboBinder<int>>(cbLedTimeout, &Tf_Settings::TimeoutText);
    wifiTimeouts_ = std::make_unique<app::ComboBinder<int>>(cbWifiTimeout, &Tf_Settings::TimeoutText);
    powerTimeouts_ = std::make_unique<app::ComboBinder<int>>(cbPowerTimeout, &Tf_Settings::TimeoutText);
    // The lambda captures this, so the destructor must unsubscribe before the page is gone.
    connectionSubscription_ = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>(
        [this](const QuorConnectionChangedMessage&) { ui::RunHandler([this] { OnConnectionChanged(); }); });
    // These three rows are built but never shown, and RefreshRows keeps passing false for the two
    // STA rows.
    tbReadTimeout->hide();
    tbUseStaIp->hide();
    tbStaIp->hide();
    // The count is static, so the row shows at once if enough taps were counted before this page
    // was built.
    tbResponseTime->setVisible(VersionClickCount >= kVersionTapsToUnlock);
    {
        // Language names are each language's own name: never translated.
        const QSignalBlocker mute(cbLang);
        // A name's position is the index the language manager selects by, so the box order must
        // follow FillLanguageNames.
        std::vector<std::string> names;
        app::GetLangManager().FillLanguageNames(names);
        for (const std::string& name : names)
            cbLang->addItem(QString::fromStdString(name));
    }
    FillNightModes();
    // The lists are in minutes; 0 reads as disabled through TimeoutText, so only the WiFi and
    // power boxes offer turning off.
    for (int minutes : {3, 5, 10, 30})
        ledTimeouts_->Add(minutes);
    for (int minutes : {0, 3, 5, 10, 30})
        wifiTimeouts_->Add(minutes);
    for (int minutes : {0, 15, 30})
        powerTimeouts_->Add(minutes);
    ShowVersions();

    ui::Connect(btBack, &QToolButton::clicked, this, [this] { btBackClick(); });
    ui::Connect(swUseCom, &ui::Switch::toggled, this, [this] { swUseComSwitch(); });
    ui::Connect(CbSerialPort, &QComboBox::currentIndexChanged, this, [this] { CbSerialPortChange(); });
    ui::Connect(swStaIp, &ui::Switch::toggled, this, [this] { swStaIpSwitch(); });
    ui::Connect(edStaIp, &QLineEdit::textChanged, this, [this] { edStaIpValidating(); });
    ui::Connect(sbReadTimeout, &QSpinBox::valueChanged, this, [this] { sbReadTimeoutChange(); });
    ui::Connect(cbLang, &QComboBox::currentIndexChanged, this, [this] { cbLangChange(); });
    ui::Connect(cbNightMode, &QComboBox::currentIndexChanged, this, [this] { cbNightModeChange(); });
    ui::Connect(tbLocation->rectClick, &ui::ClickArea::clicked, this, [this] { tbLocationrectClickClick(); });
    ui::Connect(cbLedTimeout, &QComboBox::currentIndexChanged, this, [this] { cbLedTimeoutChange(); });
    ui::Connect(cbWifiTimeout, &QComboBox::currentIndexChanged, this, [this] { cbWifiTimeoutChange(); });
    ui::Connect(cbPowerTimeout, &QComboBox::currentIndexChanged, this, [this] { cbPowerTimeoutChange(); });
    ui::Connect(SwPowerOnAutoPreviousTask, &ui::Switch::toggled, this,
                [this] { SwPowerOnAutoPreviousTaskSwitch(); });
    ui::Connect(tbChange->rectClick, &ui::ClickArea::clicked, this, [this] { tbChangerectClickClick(); });
    ui::Connect(tbHelp->rectClick, &ui::ClickArea::clicked, this, [this] { tbHelprectClickClick(); });
    ui::Connect(tbResponseTime->rectClick, &ui::ClickArea::clicked, this, [this] { tbResponseTimerectClickClick(); });
    ui::Connect(LbAppVersion, &ui::ClickLabel::clicked, this, [this] { LbAppVersionClick(); });
    // Both version lines feed the same tap count.
    ui::Connect(LbMcVersion, &ui::ClickLabel::clicked, this, [this] { LbAppVersionClick(); });
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
}

Tf_Settings::~Tf_Settings()
{
    app::MessageBus::Default().Unsubscribe(connectionSubscription_);
}

std::string Tf_Settings::TimeoutText(int minutes)
{
    if (minutes == 0)
        return Translate("Disabled");
    // For example 10 gives the translated "%s min" with 10 filled in.
    return FormatTranslated("%s min", {std::to_string(minutes)});
}

void Tf_Settings::FillNightModes()
{
    const QSignalBlocker mute(cbNightMode);
    // The items are remade in the current language while the index is kept; muting stops the
    // rebuild from calling the night manager. Item order is the mode number: the handler passes
    // the index to SetMode and FormShow selects GetMode.
    const int index = cbNightMode->currentIndex();
    cbNightMode->clear();
    for (const char* mode : {"Off", "On", "Auto"})
        cbNightMode->addItem(ui::Tr(mode));
    cbNightMode->setCurrentIndex(index);
}

void Tf_Settings::LanguageChanged()
{
    // Night mode items and version lines hold text translated when they were filled, so a language
    // change rebuilds them; language names stay as they are.
    FillNightModes();
    ShowVersions();
}

void Tf_Settings::FormShow()
{
    // The footer is brought up to date with the current connection each time the page opens.
    fr_StatusFooter->OnConnectionOrStatusChanged();
    {
        const QSignalBlocker mute(swUseCom);
        swUseCom->setChecked(ConnectorUtil::Instance().GetCommType() == kCommSerial);
    }
    {
        const QSignalBlocker mute(swStaIp);
        // The STA switch always opens off.
        swStaIp->setChecked(false);
    }
    {
        const QSignalBlocker mute(edStaIp);
        edStaIp->setText(QString::fromStdString(ConnectorUtil::Instance().GetIp()));
    }
    // The refusal frame starts hidden whatever the stored address; it comes back only when the
    // entry text changes.
    recStaIp->hide();
    {
        const QSignalBlocker mute(sbReadTimeout);
        sbReadTimeout->setValue(ConnectorUtil::Instance().GetTimeoutMs());
    }
    RefreshRows();
    SelectMuted(cbLang, app::GetLangManager().CurrentIndex());
    SelectMuted(cbNightMode, app::GetNightManager().GetMode());
    // The time-out boxes are blanked first, so without a connection they show no stale tracker
    // value; ReadDeviceSettings fills them when a connection exists.
    for (QComboBox* box : {cbLedTimeout, cbWifiTimeout, cbPowerTimeout})
        SelectMuted(box, -1);
    if (GetAppCore().Connection())
        ReadDeviceSettings();
}

void Tf_Settings::FormClose(ui::CloseAction&)
{
    // The typed address is stored on close whether or not the refusal frame shows.
    ConnectorUtil::Instance().SetIp(edStaIp->text().toStdString());
}

void Tf_Settings::btBackClick()
{
    Close();
}

void Tf_Settings::swUseComSwitch()
{
    ConnectorUtil::Instance().SetCommType(swUseCom->isChecked() ? kCommSerial : kCommNetwork);
    RefreshRows();
}

void Tf_Settings::CbSerialPortChange()
{
    // -1 means nothing is selected; the stored name is then kept.
    if (CbSerialPort->currentIndex() >= 0)
        ConnectorUtil::Instance().SetSerialName(CbSerialPort->currentText().toStdString());
}

void Tf_Settings::swStaIpSwitch()
{
    RefreshRows();
}

void Tf_Settings::edStaIpValidating()
{
    recStaIp->setVisible(!IsValidIPv4(edStaIp->text().toStdString()));
}

void Tf_Settings::sbReadTimeoutChange()
{
    ConnectorUtil::Instance().SetTimeoutMs(sbReadTimeout->value());
}

void Tf_Settings::cbLangChange()
{
    app::GetLangManager().SelectByIndex(cbLang->currentIndex());
}

void Tf_Settings::cbNightModeChange()
{
    app::GetNightManager().SetMode(cbNightMode->currentIndex());
}

void Tf_Settings::tbLocationrectClickClick()
{
    app::GetFormsMan().OpenForm(GetLocationForm());
}

void Tf_Settings::RefreshRows()
{
    // The port row's visibility follows the serial switch; the STA rows get false each time.
    app::ShowControlBelow(tbComPort, tbUseCom, swUseCom->isChecked(), false);
    app::ShowControlBelow(tbUseStaIp, tbUseCom, false, false);
    app::ShowControlBelow(tbStaIp, tbUseStaIp, false, false);
    // The port list is read only while serial is chosen.
    if (swUseCom->isChecked())
        FillSerialPorts();
}

void Tf_Settings::FillSerialPorts()
{
    const std::string storedName = ConnectorUtil::Instance().GetSerialName();
    const QString stored = QString::fromStdString(storedName);
    {
        const QSignalBlocker mute(CbSerialPort);
        std::vector<std::string> ports;
        // When listing fails the box keeps its earlier entries.
        if (serialPorts.List(ports)) {
            CbSerialPort->clear();
            for (const std::string& port : ports)
                CbSerialPort->addItem(QString::fromStdString(port));
        }
        // A port without a driver of its own (a pseudo-terminal, an adapter's node) is still
        // there: listed, it stays the chosen one.
        if (CbSerialPort->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0 && serialPorts.Present(storedName))
            CbSerialPort->addItem(stored);
    }
    // The selection is the last item equal to the stored name, else the first item, else -1 for an
    // empty box. With ports A and B and stored B it is 1; with stored C gone it is 0.
    int selected = CbSerialPort->count() > 0 ? 0 : -1;
    for (int i = 0; i < CbSerialPort->count(); ++i)
        if (CbSerialPort->itemText(i) == stored)
            selected = i;
    // Persisting the shown port keeps the connector and the box in agreement.
    SelectMuted(CbSerialPort, selected);
    // A stored port that is really gone is replaced by the first one at once.
    if (selected >= 0)
        ConnectorUtil::Instance().SetSerialName(CbSerialPort->itemText(selected).toStdString());
}

void Tf_Settings::ReadDeviceSettings()
{
    CMC_Quor* quor = GetAppCore().Connection();
    // Rows for features the tracker lacks are disabled, and their boxes stay blank from FormShow.
    const bool hasLight = quor->HasLight();
    const bool hasAutoShutDown = quor->HasAutoShutDown();
    TbLEDTimeout->setEnabled(hasLight);
    TbPowerTimeout->setEnabled(hasAutoShutDown);

    uint32_t wifi = 0;
    uint32_t led = 0;
    uint32_t power = 0;
    bool autoRun = false;
    // Each read runs only if all before it succeeded, so the first failure skips the rest; reads
    // for missing features are skipped and leave their value at 0.
    MountResult result = quor->GetWifiTimeout(wifi);
    if (result == kMrOk && hasLight)
        result = quor->GetLedTimeout(led);
    if (result == kMrOk && hasAutoShutDown)
        result = quor->GetPowerTimeout(power);
    if (result == kMrOk)
        result = quor->GetAutoRunTask(autoRun);
    // A failed read drops the connection and leaves every box as it was.
    if (result != kMrOk) {
        GetAppCore().Disconnect(true, false);
        app::ShowToast("Cannot get device settings");
        return;
    }

    if (hasLight)
        SelectMuted(cbLedTimeout, TimeoutIndex(*ledTimeouts_, led));
    SelectMuted(cbWifiTimeout, TimeoutIndex(*wifiTimeouts_, wifi));
    if (hasAutoShutDown)
        SelectMuted(cbPowerTimeout, TimeoutIndex(*powerTimeouts_, power));
    {
        const QSignalBlocker mute(SwPowerOnAutoPreviousTask);
        SwPowerOnAutoPreviousTask->setChecked(autoRun);
    }
    // Element 0 of the tracker's version array is kept so ShowVersions can redraw the line after a
    // language change.
    trackerVersion_ = quor->version[0].Value();
    ShowVersions();
}

void Tf_Settings::ShowVersions()
{
    LbAppVersion->setText(QString::fromStdString(
        Format("%s %s", {Translate("App Ver."), GetAppCore().VersionText()})));
    // Until a tracker has been read the device line is left as it is.
    if (!trackerVersion_)
        return;
    const int32_t version = *trackerVersion_;
    char model[3];
    // The low byte as two upper-case hex digits fills model's three chars with the terminator. For
    // 0x0001020A the model is "0A" and the version reads 1.2, from bits 16 to 23 and 8 to 15.
    std::snprintf(model, sizeof model, "%02X", static_cast<unsigned>(version & 0xFF));
    LbMcVersion->setText(QString::fromStdString(Format("%s %s %s %d.%d", {Translate("Model"), model,
                                                                         Translate("Device Ver."),
                                                                         (version >> 16) & 0xFF, (version >> 8) & 0xFF})));
}

void Tf_Settings::OnConnectionChanged()
{
    // Reads only while this page is on top and a connection exists, so a disconnect changes
    // nothing shown.
    if (app::GetFormsMan().TopForm() == this && GetAppCore().Connection())
        ReadDeviceSettings();
}

void Tf_Settings::WithConnection(void (*continuation)(void* user, int result))
{
    // The continuation gets this page as user and kConnectDone here; after the popup it gets the
    // popup's result, which each continuation checks.
    if (GetAppCore().Connection())
        continuation(this, app::kConnectDone);
    else
        app::GetShellHooks().ShowConnectPopup(continuation, this);
}

void Tf_Settings::cbLedTimeoutChange()
{
    WithConnection(&Tf_Settings::ApplyLedTimeout);
}

void Tf_Settings::cbWifiTimeoutChange()
{
    WithConnection(&Tf_Settings::ApplyWifiTimeout);
}

void Tf_Settings::cbPowerTimeoutChange()
{
    WithConnection(&Tf_Settings::ApplyPowerTimeout);
}

void Tf_Settings::SwPowerOnAutoPreviousTaskSwitch()
{
    WithConnection(&Tf_Settings::ApplyAutoRunTask);
}

void Tf_Settings::ApplyTimeout(const app::ComboBinder<int>& binder, TimeoutSetter set)
{
    // The connection may have gone since the popup connected (its settings read failed), and
    // the tracker's value may be none of the box's: then there is nothing to write.
    CMC_Quor* quor = GetAppCore().Connection();
    // Empty when the box has no selection, as after FormShow or a tracker value none of the
    // entries match.
    const std::optional<int> minutes = binder.TrySelectedValue();
    if (!quor || !minutes)
        return;
    // Minutes become seconds: 10 becomes 600. A failed write shows the toast and disconnects.
    if ((quor->*set)(*minutes * 60) != kMrOk) {
        app::ShowToast("Communication error");
        GetAppCore().Disconnect(true, false);
    }
}

void Tf_Settings::ApplyWifiTimeout(void* user, int result)
{
    // user is the page WithConnection passed.
    auto* page = static_cast<Tf_Settings*>(user);
    if (result == app::kConnectDone)
        page->ApplyTimeout(*page->wifiTimeouts_, &CMC_Quor::SetWifiTimeout);
}

void Tf_Settings::ApplyLedTimeout(void* user, int result)
{
    auto* page = static_cast<Tf_Settings*>(user);
    if (result == app::kConnectDone)
        page->ApplyTimeout(*page->ledTimeouts_, &CMC_Quor::SetLedTimeout);
}

void Tf_Settings::ApplyPowerTimeout(void* user, int result)
{
    auto* page = static_cast<Tf_Settings*>(user);
    if (result == app::kConnectDone)
        page->ApplyTimeout(*page->powerTimeouts_, &CMC_Quor::SetPowerTimeout);
}

void Tf_Settings::ApplyAutoRunTask(void* user, int result)
{
    auto* page = static_cast<Tf_Settings*>(user);
    // The connection is checked again because it may be gone by the time the popup returns; then
    // the switch's current state is written.
    CMC_Quor* quor = GetAppCore().Connection();
    if (result != app::kConnectDone || !quor)
        return;
    if (quor->SetAutoRunTask(page->SwPowerOnAutoPreviousTask->isChecked()) != kMrOk) {
        app::ShowToast("Communication error");
        GetAppCore().Disconnect(true, false);
    }
}

void Tf_Settings::tbChangerectClickClick()
{
    // Stored before leaving so the connector has the typed address when the WiFi page opens.
    ConnectorUtil::Instance().SetIp(edStaIp->text().toStdString());
    // A WiFi page that already holds a record opens without talking to the tracker; otherwise the
    // record is read first, which needs a connection.
    if (GetWifiConfigForm()->HasRecord())
        app::GetFormsMan().OpenForm(GetWifiConfigForm());
    else
        WithConnection(&Tf_Settings::OpenWifiConfig);
}

void Tf_Settings::OpenWifiConfig(void*, int result)
{
    CMC_Quor* quor = GetAppCore().Connection();
    if (result != app::kConnectDone || !quor)
        return;
    // The record is filled by ReadWifiConfig and handed to the WiFi page only when the read
    // succeeds.
    auto record = std::make_unique<WifiConfigRecord>();
    record->mode = 2;
    if (quor->ReadWifiConfig(*record) != kMrOk) {
        GetAppCore().Disconnect(true, false);
        app::ShowToast("Cannot get device settings");
        return;
    }
    GetWifiConfigForm()->SetRecord(std::move(record));
    app::GetFormsMan().OpenForm(GetWifiConfigForm());
}

void Tf_Settings::tbHelprectClickClick()
{
    app::GetBrowserForm()->ShowPage("help", "connect-help.html", {});
}

void Tf_Settings::tbResponseTimerectClickClick()
{
    // The page is given the current connection, possibly null, before it opens; it does not own
    // it.
    GetResponseTimeForm()->Connection = GetAppCore().Connection();
    app::GetFormsMan().OpenForm(GetResponseTimeForm());
}

void Tf_Settings::LbAppVersionClick()
{
    // Every tap still counts after the unlock; showing a row already shown changes nothing.
    if (++VersionClickCount >= kVersionTapsToUnlock)
        tbResponseTime->show();
}

Tf_Settings* GetSettingsForm()
{
    // Built on the first call and never deleted, so its subscription lasts the whole run.
    static Tf_Settings* form = new Tf_Settings();
    return form;
}
