/*
 * Builds the page that edits the tracker's WiFi record and writes it back. FormShow copies the
 * record handed over by SetRecord into the entries: UTF-8 for display, with the original bytes
 * kept for any entry left unchanged. The AP and station switches always stay opposite, and each
 * one enables its own group of rows. Apply needs a connection, then checks every entry and writes
 * a new record. After a successful write, a busy panel covers the page for kApplyWaitMs; then the
 * connection is dropped and the page closes. Closing the page frees the record and empties both
 * password entries.
 */
#include "screens/Tf_WifiConfig.h"

#include "screens/Tf_SettingsRows.h"
#include "screens/Tfr_StatusFooter.h"

#include "app/AppCore.h"
#include "app/ShellHooks.h"
#include "app/Toaster.h"
#include "astro/AstroFormat.h"
#include "driver/WifiConfigRecord.h"
#include "foundation/RtlUtil.h"
#include "ui/AniIndicator.h"
#include "ui/ClearButton.h"
#include "ui/EventBoundary.h"
#include "ui/PasswordEdit.h"
#include "ui/Switch.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Milliseconds the busy panel stays up after a successful write, before EndApplyWait drops the
// connection and the page closes.
constexpr uint32_t kApplyWaitMs = 3000;

// Refuses typing that would make the text longer than its record field holds in bytes, so
// that a text of wide characters never overruns the field.
class ByteLimit : public QValidator {
public:
    // MakeEdit passes the same number as the character limit, so an entry is held to both limits.
    // With 32: sixteen two-byte characters make 32 bytes and pass; a seventeenth makes 34 and is
    // refused.
    ByteLimit(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
    State validate(QString& input, int&) const override
    {
        // Returning Invalid rejects the edit outright, so the entry never holds text over the
        // limit.
        return input.toUtf8().size() <= maxBytes_ ? Acceptable : Invalid;
    }

private:
    int maxBytes_;
};

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxChars, bool secret)
{
    // Only the two password entries are made with secret set, and ForgetSecrets casts exactly
    // those two to PasswordEdit.
    QLineEdit* edit = secret ? new ui::PasswordEdit(parent) : new QLineEdit(parent);
    edit->setObjectName(name);
    // setMaxLength counts UTF-16 units while the validator counts UTF-8 bytes; for plain ASCII the
    // two agree.
    edit->setMaxLength(maxChars);
    edit->setValidator(new ByteLimit(maxChars, edit));
    ui::EnableClearButton(edit);
    edit->setMinimumWidth(230);
    // Return ends the editing, which also validates the entry.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
    return edit;
}

// Copies the text into its field with a NUL, cut at a character's start when it cannot fit;
// the converted bytes are wiped afterwards, as they may be a password.
template <size_t N>
void CopyText(const QString& text, char (&field)[N])
{
    QByteArray bytes = text.toUtf8();
    // One byte of the field is kept for the terminating NUL.
    size_t n = std::min(static_cast<size_t>(bytes.size()), N - 1);
    // Steps back while the byte at the cut is a UTF-8 continuation byte. Example for a 33-byte
    // field: 31 ASCII bytes plus a two-byte character is 33 bytes, so n starts at 32. The byte
    // there is the second half of that character, so n drops to 31 and the whole character is left
    // out.
    while (n > 0 && n < static_cast<size_t>(bytes.size()) && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, bytes.constData(), n);
    field[n] = '\0';
    // Overwrites the QByteArray's converted bytes before it is released.
    bytes.fill('\0');
}

// A record text as the page shows it; the converted bytes are wiped, as they may be a password.
QString Shown(const char* bytes)
{
    std::string text = DeviceTextToUtf8(bytes);
    QString shown = QString::fromStdString(text);
    // Zeroes the std::string's bytes; the QString returned still holds the text.
    std::fill(text.begin(), text.end(), '\0');
    return shown;
}

// An entry the user left as the record showed it goes back as the record's own bytes, whatever
// they are (a text of a single-byte code page stays so); an edited one as its UTF-8.
template <size_t N>
void CopyEntry(const QLineEdit* edit, const char (*original)[N], char (&field)[N])
{
    // original is null when no record was handed over, and then every entry is converted. The
    // comparison is against the same conversion FillFromRecord showed, so an untouched entry
    // matches exactly.
    if (original != nullptr && edit->text() == Shown(*original))
        std::memcpy(field, *original, N);
    else
        CopyText(edit->text(), field);
}

} // namespace

Tf_WifiConfig::Tf_WifiConfig(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_WifiConfig");
    SetCaption("WiFi Settings");
    QVBoxLayout* page = screens::MakeColumn(this);
    page->setSpacing(0);
    // The back button reads Cancel, because leaving this way writes nothing.
    tbTool = screens::MakeToolBar(this, "tbTool", btBack, "btBack", "Cancel", lbTitle, "lbTitle", "WiFi Network");
    btnApply = screens::AddToolBarButton(tbTool, "btnApply", "Apply");
    page->addWidget(tbTool);

    QVBoxLayout* rows = nullptr;
    vsb = screens::MakeScrollBox(this, "vsb", rows);
    QWidget* content = vsb->widget();

    swAp = screens::MakeSwitch(content, "swAp");
    rows->addWidget(screens::MakeRow(content, "tbAP", "lbAp", "Access Point Mode", swAp));
    QVBoxLayout* ap = nullptr;
    layAp = screens::MakeGroup(content, "layAp", ap);
    edApSSID = MakeEdit(layAp, "edApSSID", 32, false);
    ap->addWidget(screens::MakeRow(layAp, "ToolBar1", "lbApSsid", "SSID",
                                   screens::MakeRefusableCell(layAp, recApSSID, "recApSSID", edApSSID)));
    cbApSec = new QComboBox(layAp);
    cbApSec->setObjectName("cbApSec");
    cbApSec->setMinimumWidth(240);
    // The order of these items is the index that SecurityCode and SecurityIndex translate; index 0
    // (Open) also hides the password row and skips its check.
    for (const char* item : {"Open", "WPA PSK", "WPA2 PSK", "WPA/WPA2 PSK"})
        cbApSec->addItem(QString::fromLatin1(item));
    // Called once after the items exist, so the first item is translated from the start and not
    // only on a later language change.
    LanguageChanged();
    tbApSec = screens::MakeRow(layAp, "tbApSec", "lbApSec", "Security", cbApSec);
    ap->addWidget(tbApSec);
    edApPass = MakeEdit(layAp, "edApPass", 63, true);
    tbApPass = screens::MakeRow(layAp, "tbApPass", "lbApPass", "Password",
                                screens::MakeRefusableCell(layAp, recApPass, "recApPass", edApPass));
    ap->addWidget(tbApPass);
    rows->addWidget(layAp);

    swSta = screens::MakeSwitch(content, "swSta");
    rows->addWidget(screens::MakeRow(content, "tbSTA", "lbSta", "Station Mode", swSta));
    QVBoxLayout* sta = nullptr;
    laySta = screens::MakeGroup(content, "laySta", sta);
    edStaSSID = MakeEdit(laySta, "edStaSSID", 32, false);
    sta->addWidget(screens::MakeRow(laySta, "ToolBar3", "lbStaSsid", "SSID",
                                    screens::MakeRefusableCell(laySta, recStaSSID, "recStaSSID", edStaSSID)));
    edStaPass = MakeEdit(laySta, "edStaPass", 63, true);
    sta->addWidget(screens::MakeRow(laySta, "tbStaPass", "lbStaPass", "Password",
                                    screens::MakeRefusableCell(laySta, recStaPass, "recStaPass", edStaPass)));
    auto* note = new QLabel(laySta);
    note->setObjectName("Label11");
    note->setWordWrap(true);
    note->setContentsMargins(10, 4, 10, 4);
    ui::SetText(note, "Both SSID and Password are case-sensitive");
    sta->addWidget(note);
    swStaDhcp = screens::MakeSwitch(laySta, "swStaDhcp");
    tbStaDhcp = screens::MakeRow(laySta, "tbStaDhcp", "lbStaDhcp", "Use DHCP", swStaDhcp);
    sta->addWidget(tbStaDhcp);
    edStaFixedIp = MakeEdit(laySta, "edStaFixedIp", 15, false);
    app::SetNumericKeyboard(edStaFixedIp);
    tbStaFixedIp = screens::MakeRow(laySta, "tbStaFixedIp", "lbStaFixedIp", "Fixed IP",
                                    screens::MakeRefusableCell(laySta, recStaFixedIp, "recStaFixedIp", edStaFixedIp));
    sta->addWidget(tbStaFixedIp);
    rows->addWidget(laySta);
    // The stretch keeps the rows packed at the top when the scroll box is taller than they are.
    rows->addStretch(1);
    page->addWidget(vsb, 1);
    fr_StatusFooter = new Tfr_StatusFooter(this);
    fr_StatusFooter->setObjectName("fr_StatusFooter");
    page->addSpacing(1);
    page->addWidget(fr_StatusFooter);

    // The busy panel is a child of the form but not in its layout; SetBusy and resizeEvent size it
    // to cover the whole page.
    panelBusy = new QFrame(this);
    panelBusy->setObjectName("panelBusy");
    panelBusy->setAttribute(Qt::WA_StyledBackground);
    panelBusy->setAutoFillBackground(true);
    auto* busy = new QVBoxLayout(panelBusy);
    busy->addStretch(1);
    aniBusy = new ui::AniIndicator(panelBusy);
    aniBusy->setObjectName("aniBusy");
    busy->addWidget(aniBusy, 0, Qt::AlignHCenter);
    auto* busyText = new QLabel(panelBusy);
    busyText->setObjectName("lbBusy");
    busyText->setAlignment(Qt::AlignCenter);
    busyText->setWordWrap(true);
    ui::SetText(busyText, "Applying WiFi Settings...");
    busy->addWidget(busyText);
    busy->addStretch(1);
    panelBusy->hide();

    app::KeyboardScroller::Attach(keyboardScroller_, this, vsb, nullptr);

    // Stays disabled until Apply succeeds; FormShow disables it again each time the page opens.
    TmAfterApplyWait = new ui::Timer(this);
    TmAfterApplyWait->SetInterval(kApplyWaitMs);
    TmAfterApplyWait->OnTimer = [this] { TmAfterApplyWaitTimer(); };

    // Both switches start on, as the page's layout has them, until a record sets them.
    swAp->setChecked(true);
    swSta->setChecked(true);

    ui::Connect(btBack, &QToolButton::clicked, this, [this] { btBackClick(); });
    ui::Connect(btnApply, &QToolButton::clicked, this, [this] { btnApplyClick(); });
    ui::Connect(swAp, &ui::Switch::toggled, this, [this] { SyncModeSwitches(swAp); });
    ui::Connect(swSta, &ui::Switch::toggled, this, [this] { SyncModeSwitches(swSta); });
    ui::Connect(cbApSec, &QComboBox::currentIndexChanged, this, [this] { cbApSecChange(); });
    ui::Connect(swStaDhcp, &ui::Switch::toggled, this, [this] { swStaDhcpSwitch(); });
    ui::Connect(edApSSID, &QLineEdit::editingFinished, this, [this] { ValidateApSsid(); });
    ui::Connect(edApPass, &QLineEdit::editingFinished, this, [this] { ValidateApPassword(); });
    ui::Connect(edStaSSID, &QLineEdit::editingFinished, this, [this] { ValidateStaSsid(); });
    ui::Connect(edStaPass, &QLineEdit::editingFinished, this, [this] { ValidateStaPassword(); });
    ui::Connect(edStaFixedIp, &QLineEdit::editingFinished, this, [this] { ValidateStaFixedIp(); });
    // The form's show, close and key-up hooks route to the handlers below.
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnKeyUp = [this](ui::KeyUpEvent& event) { FormKeyUp(event); };
}

Tf_WifiConfig::~Tf_WifiConfig() = default;

void Tf_WifiConfig::LanguageChanged()
{
    // The security names are technical terms; only the open network has a word of its own.
    cbApSec->setItemText(0, ui::Tr("Open"));
}

void Tf_WifiConfig::SetRecord(std::unique_ptr<WifiConfigRecord> record)
{
    // Replaces any record held; the page reads it only in FillFromRecord and Apply.
    record_ = std::move(record);
}

int32_t Tf_WifiConfig::SecurityCode(int index)
{
    // Record codes for the combo indices 0 to 3. An index out of range, such as -1 for no
    // selection, gives the last code.
    static constexpr int32_t kCodes[] = {0, 2, 3, 4};
    return index >= 0 && index < 4 ? kCodes[index] : 4;
}

int Tf_WifiConfig::SecurityIndex(int32_t code)
{
    // Casting to unsigned sends every code that is not 0, 2 or 3 to the last item, including
    // negative codes and 1. For indices 0 to 3, SecurityIndex(SecurityCode(i)) gives back i.
    switch (static_cast<uint32_t>(code)) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 3;
    }
}

void Tf_WifiConfig::FormShow()
{
    fr_StatusFooter->OnConnectionOrStatusChanged();
    // Filling comes first, so the two row-visibility updates that follow read the filled values.
    // They run even when filling changed nothing and so emitted no signal.
    FillFromRecord();
    cbApSecChange();
    swStaDhcpSwitch();
    // Any wait left over from an earlier Apply is cancelled, and the busy panel is hidden.
    TmAfterApplyWait->SetEnabled(false);
    SetBusy(false);
}

void Tf_WifiConfig::FormClose(ui::CloseAction&)
{
    // Whatever closes the page during Apply's wait (the window, the navigator), the wait's
    // disconnect happens now: the tracker is restarting its WiFi and the link will not last.
    if (TmAfterApplyWait->Enabled())
        EndApplyWait();
    // After this the page holds no record, and both password entries are empty, until the next
    // SetRecord and show.
    SetBusy(false);
    record_.reset();
    ForgetSecrets();
}

void Tf_WifiConfig::FormKeyUp(ui::KeyUpEvent& event)
{
    // While busy, the hardware back key is swallowed, so the wait cannot be cut short from the
    // keyboard.
    if (busy_ && event.key == ui::kKeyHardwareBack)
        event.key = 0;
}

void Tf_WifiConfig::btBackClick()
{
    Close();
}

void Tf_WifiConfig::btnApplyClick()
{
    Apply();
}

void Tf_WifiConfig::cbApSecChange()
{
    // The password row shows only when the security is not Open (index 0).
    app::ShowControlBelow(tbApPass, tbApSec, cbApSec->currentIndex() != 0, true);
}

void Tf_WifiConfig::swStaDhcpSwitch()
{
    // The fixed-IP row shows only while DHCP is off.
    app::ShowControlBelow(tbStaFixedIp, tbStaDhcp, !swStaDhcp->isChecked(), true);
}

void Tf_WifiConfig::TmAfterApplyWaitTimer()
{
    AfterApplyWait();
}

void Tf_WifiConfig::FillFromRecord()
{
    // With no record, the entries keep whatever they last held.
    if (!record_)
        return;
    const WifiConfigRecord& r = *record_;
    // Mode 1 means station; any other value shows the access point mode. Apply writes 1 or 2.
    ui::Switch* mode = r.mode == 1 ? swSta : swAp;
    {
        // Muted so the toggled handler does not run here. setChecked emits nothing when the switch
        // is already on, so the explicit call below syncs the other switch in every case.
        const QSignalBlocker mute(mode);
        mode->setChecked(true);
    }
    SyncModeSwitches(mode);
    cbApSec->setCurrentIndex(SecurityIndex(r.apSecurity));
    edApSSID->setText(Shown(r.apName));
    edApPass->setText(Shown(r.apPassword));
    edStaSSID->setText(Shown(r.staName));
    edStaPass->setText(Shown(r.staPassword));
    // An empty fixed IP means DHCP.
    swStaDhcp->setChecked(r.staFixedIp[0] == '\0');
    edStaFixedIp->setText(Shown(r.staFixedIp));
    // Clears refusals left over from an earlier visit.
    for (QFrame* rect : {recApSSID, recApPass, recStaSSID, recStaPass, recStaFixedIp})
        rect->hide();
}

void Tf_WifiConfig::SyncModeSwitches(ui::Switch* sender)
{
    // The other switch is set opposite to the sender, so exactly one mode is on. Its signal is
    // muted so this does not run again for it.
    ui::Switch* other = sender == swAp ? swSta : swAp;
    {
        const QSignalBlocker mute(other);
        other->setChecked(!sender->isChecked());
    }
    // Only the active mode's group can be edited.
    layAp->setEnabled(swAp->isChecked());
    laySta->setEnabled(swSta->isChecked());
}

bool Tf_WifiConfig::Judge(bool refused, QFrame* rect, const char* toast)
{
    // Returns true when the entry is accepted.
    rect->setVisible(refused);
    if (refused)
        app::ShowToast(toast);
    return !refused;
}

bool Tf_WifiConfig::ValidateApSsid()
{
    // A group whose switch is off is never refused, so the inactive mode's entries may stay empty.
    return Judge(swAp->isChecked() && edApSSID->text().isEmpty(), recApSSID, "SSID must have at least 1 character");
}

bool Tf_WifiConfig::ValidateApPassword()
{
    // Checked only for the access point in a secured mode; length counts QString units, not bytes.
    return Judge(swAp->isChecked() && cbApSec->currentIndex() != 0 && edApPass->text().size() < 8, recApPass,
                 "Password must have at least 8 characters");
}

bool Tf_WifiConfig::ValidateStaSsid()
{
    return Judge(swSta->isChecked() && edStaSSID->text().isEmpty(), recStaSSID, "SSID must have at least 1 character");
}

bool Tf_WifiConfig::ValidateStaPassword()
{
    // An empty station password is accepted; only lengths 1 to 7 are refused.
    const qsizetype length = edStaPass->text().size();
    return Judge(swSta->isChecked() && length >= 1 && length <= 7, recStaPass,
                 "Password must have at least 8 characters");
}

bool Tf_WifiConfig::ValidateStaFixedIp()
{
    // Checked only while station mode is on and DHCP is off.
    return Judge(swSta->isChecked() && !swStaDhcp->isChecked() && !IsValidIPv4(edStaFixedIp->text().toStdString()),
                 recStaFixedIp, "Invalid IPv4 IP");
}

void Tf_WifiConfig::Apply()
{
    // With no connection, the connect popup is shown instead. ApplyAfterConnect retries only when
    // connecting succeeds, and the entries are checked on that retry.
    CMC_Quor* quor = GetAppCore().Connection();
    if (!quor) {
        app::GetShellHooks().ShowConnectPopup(&Tf_WifiConfig::ApplyAfterConnect, this);
        return;
    }
    // The checks stop at the first refusal, so at most one toast shows; checks after it keep their
    // rectangles as they were.
    if (!ValidateApSsid() || !ValidateApPassword() || !ValidateStaSsid() || !ValidateStaPassword() ||
        !ValidateStaFixedIp())
        return;

    WifiConfigRecord record;
    // The inverse of FillFromRecord's mapping: 1 for station, 2 for access point.
    record.mode = swSta->isChecked() ? 1 : 2;
    record.apSecurity = SecurityCode(cbApSec->currentIndex());
    // The held record supplies the original bytes that unchanged entries keep.
    const WifiConfigRecord* read = record_.get();
    CopyEntry(edApSSID, read ? &read->apName : nullptr, record.apName);
    CopyEntry(edApPass, read ? &read->apPassword : nullptr, record.apPassword);
    CopyEntry(edStaSSID, read ? &read->staName : nullptr, record.staName);
    CopyEntry(edStaPass, read ? &read->staPassword : nullptr, record.staPassword);
    // With DHCP on, no fixed IP is copied into the new record.
    if (!swStaDhcp->isChecked())
        CopyEntry(edStaFixedIp, read ? &read->staFixedIp : nullptr, record.staFixedIp);
    // On a failed write the page stays open and editable, with no wait started.
    if (quor->WriteWifiConfig(record) != kMrOk) {
        app::ShowToast("Failed to apply WiFi settings");
        return;
    }
    // The timer fires AfterApplyWait once kApplyWaitMs has passed.
    SetBusy(true);
    TmAfterApplyWait->SetEnabled(true);
}

void Tf_WifiConfig::ApplyAfterConnect(void* user, int result)
{
    // Any other result leaves the page as it was, with nothing written.
    if (result == app::kConnectDone)
        static_cast<Tf_WifiConfig*>(user)->Apply();
}

void Tf_WifiConfig::AfterApplyWait()
{
    // EndApplyWait disables the timer before Close, so FormClose finds it off and does not
    // disconnect a second time.
    EndApplyWait();
    Close();
    SetBusy(false);
}

void Tf_WifiConfig::EndApplyWait()
{
    TmAfterApplyWait->SetEnabled(false);
    GetAppCore().Disconnect(true, false);
}

void Tf_WifiConfig::SetBusy(bool busy)
{
    busy_ = busy;
    // The panel is resized here too, because the form may have been resized while the panel was
    // hidden.
    panelBusy->setGeometry(rect());
    panelBusy->setVisible(busy);
    // Raised so the panel stays above every sibling made after it.
    panelBusy->raise();
}

void Tf_WifiConfig::ForgetSecrets()
{
    // Both are PasswordEdit because MakeEdit was called with secret set for them. Masking is
    // restored so that a revealed password does not show on the next visit.
    for (QLineEdit* edit : {edApPass, edStaPass}) {
        static_cast<ui::PasswordEdit*>(edit)->SetRevealed(false);
        edit->setText(QString()); // unlike clear(), leaves no undo step holding the text
    }
}

void Tf_WifiConfig::resizeEvent(QResizeEvent* event)
{
    ui::Form::resizeEvent(event);
    panelBusy->setGeometry(rect());
}

Tf_WifiConfig* GetWifiConfigForm()
{
    // Made without a parent on the first call and never deleted, so every later call returns the
    // same page.
    static Tf_WifiConfig* form = new Tf_WifiConfig();
    return form;
}
