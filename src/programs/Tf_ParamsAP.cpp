/*
 * Runs the astrophotography parameter page. Its widgets are built once, in the constructor, and
 * every user edit goes through ParamChange to BuildTask. BuildTask reads the controls into a
 * TaskParams record, validates it against the connected tracker, and updates the error, the
 * required-time text and the rows' visibility. Writes from code (profile loads, ShowTaskParams)
 * are muted with Tag -1 and followed by one BuildTask. Opening loads the auto profile, and closing
 * saves the controls back into it. The page subscribes to connection changes only while it is
 * shown.
 */
#include "programs/Tf_ParamsAP.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/LangManager.h"
#include "app/LocManager.h"
#include "app/QuorStatus.h"
#include "astro/AstroFormat.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"
#include "programs/PageParts.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramLayout.h"
#include "programs/Tf_ProfileSave.h"
#include "programs/Tfr_ProfileList.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/EventBoundary.h"
#include "ui/NumberBox.h"
#include "ui/Switch.h"
#include "ui/Tag.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.141592653589793;
// The profile store's key for this page's profiles, also used to fill the profile list.
constexpr const char* kProfileKey = "p.aph";
constexpr int kBoxWidth = 140;
// The upper limit of the exposure, interval, photo count and dithering boxes.
constexpr double kBoxMax = 999999;

// The preset entries, in the combo's order; the empty value ("Custom") follows them.
const TrackingRate kPresets[] = {{0, 1.0}, {2, 1.0}, {1, 1.0}, {0, 0.5}, {0, 2.0}};

// Kind 1 is lunar, 2 is solar, and every other kind falls back to sidereal.
double BaseRate(int32_t kind)
{
    switch (kind) {
    case 1:
        return kLunarRate;
    case 2:
        return kSolarRate;
    default:
        return kSiderealRate;
    }
}

// A preset's rate in degrees per second.
double PresetDegreesPerSecond(const TrackingRate& rate)
{
    // The base rate times the multiplier, converted from radians to degrees; a multiplier of 0.5
    // halves it.
    return BaseRate(rate.kind) * rate.multiplier / kPi * 180.0;
}

// The required time is shown in hours below this; beyond it, extreme custom rates would give
// figures of dozens of digits that say nothing more.
constexpr double kMostHoursShown = 1e9;
// The text shown in place of a duration of 1e9 hours or more.
constexpr const char* kTooManyHours = "> 999999999";
// An end after the clocks' last year is not shown.
constexpr const char* kNoEnd = "—";

QDateTime LastEndShown()
{
    // The latest end that is still shown as a clock time; later ends show kNoEnd.
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
}

// Sets a control from code with its Tag at -1, so that its change handler ignores the change.
template <class Set>
void Muted(QObject* control, Set set)
{
    // ParamChange ignores a sender whose Tag is -1, so this write triggers no BuildTask.
    ui::SetTag(control, -1);
    set();
    ui::SetTag(control, 0);
}

} // namespace

using namespace pageparts;

// The row frames start null because they are built in the body from widgets initialised here;
// edDps_ holds five decimals in the range 0 to 1.
Tf_ParamsAP::Tf_ParamsAP(QWidget* parent)
    : Tf_ParamsBase(parent), btBack_(new QPushButton), btAction_(new QPushButton), vsb_(new QScrollArea),
      sbExposure_(MakeNumberBox("sbExposure", 0, 1, kBoxMax)),
      sbInterExpInterval_(MakeNumberBox("sbInterExpInterval", 0, 1, kBoxMax)),
      cbPictures_(program_layout::MakeCheckBox("cbPictures")),
      sbPictures_(MakeNumberBox("sbPictures", 0, 1, kBoxMax)), lbSessionLength_(new QLabel),
      labSessionLength_(MakeCaption("LabSessionLength", "Required Time/End Time")), cbObject_(new QComboBox),
      tbRate_(nullptr), tbDps_(nullptr), edDps_(MakeNumberBox("EdDps", 5, 0, 1)), tbDithering_(nullptr),
      cbDithering_(program_layout::MakeCheckBox("CbDithering")),
      sbDithering_(MakeNumberBox("SbDithering", 2, 0, kBoxMax)),
      swWifiOffOnStart_(new ui::Switch), profileList_(new Tfr_ProfileList), frStatusFooter_(new Tfr_StatusFooter),
      rates_(cbObject_, &RateItemText)
{
    setObjectName("f_ParamsAP");
    SetCaption("Astrophotography");

    btBack_->setObjectName("btBack");
    btAction_->setObjectName("btAction");
    // The header carries the Back and Run buttons; btAction_ is the button BuildTask enables and
    // disables.
    QFrame* header = MakeHeader(btBack_, "Back", "Astrophotography", btAction_, "Run");

    auto* layUnlimited = new QWidget;
    layUnlimited->setObjectName("layUnlimited");
    // The fixed width keeps the photos row's layout steady when BuildTask hides sbPictures_ for
    // unlimited photos.
    layUnlimited->setFixedWidth(kBoxWidth);
    auto* unlimitedLayout = new QHBoxLayout(layUnlimited);
    unlimitedLayout->setContentsMargins(0, 0, 0, 0);
    unlimitedLayout->addWidget(sbPictures_);

    lbSessionLength_->setObjectName("lbSessionLength");
    // The required-time label only displays text, so it is disabled.
    lbSessionLength_->setEnabled(false);
    lbSessionLength_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The caption stays hidden unless LoadProfile finds a language that needs it.
    labSessionLength_->hide();
    auto* sessionRow = new QFrame;
    sessionRow->setObjectName("tbSessionLength");
    sessionRow->setMinimumHeight(46);
    auto* sessionLayout = new QHBoxLayout(sessionRow);
    sessionLayout->setContentsMargins(10, 10, 10, 10);
    sessionLayout->addWidget(labSessionLength_, 1);
    sessionLayout->addWidget(lbSessionLength_, 1);

    cbObject_->setObjectName("cbObject");
    cbObject_->setMinimumHeight(36);
    // The presets go in first in kPresets' order, then the null entry for Custom, which
    // CustomIndex finds.
    for (const TrackingRate& preset : kPresets)
        rates_.Add(Nullable<TrackingRate>(preset));
    rates_.Add(Nullable<TrackingRate>());
    // A page built but not opened yet still answers status messages: until the first load the
    // rate is the profile's default, sidereal.
    Muted(cbObject_, [this] { cbObject_->setCurrentIndex(0); });
    tbRate_ = MakeRow("TbRate", MakeCaption("Label1", "Tracking Rate"), {cbObject_});
    // The rate names are long: here the combo box takes the room, not the caption.
    auto* rateLayout = static_cast<QHBoxLayout*>(tbRate_->layout());
    // Stretch 0 for the caption and 1 for the combo box.
    rateLayout->setStretch(0, 0);
    rateLayout->setStretch(1, 1);
    tbDps_ = MakeRow("TbDps", MakeCaption("LabDps", "Deg/Sec"), {edDps_});

    tbDithering_ = MakeRow("TbDithering", MakeCaption("LabDithering", "Dithering Range (Arcmin)"),
                           {cbDithering_, sbDithering_});
    swWifiOffOnStart_->setObjectName("swWifiOffOnStart");
    frStatusFooter_->setObjectName("fr_StatusFooter");

    auto* rows = new QWidget;
    rows->setObjectName("vsbContent");
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 1, 0, 0);
    rowsLayout->setSpacing(1);
    rowsLayout->addWidget(MakeRow("ToolBar2", MakeCaption("Label3", "Exposure (Sec)"), {sbExposure_}));
    rowsLayout->addWidget(MakeRow("ToolBar3", MakeCaption("Label2", "Photo Interval (Sec)"), {sbInterExpInterval_}));
    rowsLayout->addWidget(MakeRow("tbPictures", MakeCaption("Label4", "Photos"), {cbPictures_, layUnlimited}));
    rowsLayout->addWidget(sessionRow);
    rowsLayout->addWidget(tbRate_);
    rowsLayout->addWidget(tbDps_);
    rowsLayout->addWidget(tbDithering_);
    rowsLayout->addWidget(MakeRow("ToolBar5", MakeCaption("Label5", "WiFi Off on Run"), {swWifiOffOnStart_}));
    rowsLayout->addSpacing(11);
    // Stretch 1 lets the profile list take the rows' remaining height.
    rowsLayout->addWidget(profileList_, 1);
    vsb_->setObjectName("vsb");
    vsb_->setWidgetResizable(true);
    vsb_->setFrameShape(QFrame::NoFrame);
    vsb_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vsb_->setWidget(rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    // ErrorBar is the bar that ShowError writes BuildTask's error text into.
    layout->addWidget(ErrorBar());
    layout->addWidget(vsb_, 1);
    layout->addSpacing(1);
    layout->addWidget(frStatusFooter_);

    app::AlignBackButton(btBack_);
    app::KeyboardScroller::Attach(keyboardScroller_, this, vsb_, nullptr);
    for (ui::NumberBox* box : {sbExposure_, sbInterExpInterval_, sbPictures_, edDps_, sbDithering_}) {
        // Both the final change and the tracking change rebuild the record, so the required time
        // follows a value while it is being dragged or typed.
        ui::Connect(box, &ui::NumberBox::changed, this, [this, box] { ParamChange(box); });
        ui::Connect(box, &ui::NumberBox::changedTracking, this, [this, box] { ParamChange(box); });
    }
    for (QCheckBox* box : {cbPictures_, cbDithering_})
        ui::Connect(box, &QCheckBox::toggled, this, [this, box] { ParamChange(box); });
    // Changing the rate shows or hides the custom Deg/Sec row through BuildTask.
    ui::Connect(cbObject_, &QComboBox::currentIndexChanged, this, [this] { ParamChange(cbObject_); });
    ui::Connect(btBack_, &QPushButton::clicked, this, [this] { Close(); });
    ui::Connect(btAction_, &QPushButton::clicked, this, [this] { DoAction(); });
    ui::Connect(profileList_->SaveButton(), &QPushButton::clicked, this, [this] { ProfileListSaveClick(); });
    // Choosing a profile in the list loads it into the controls at once.
    profileList_->OnProfileSelected = [this] { LoadProfile(profileList_->SelectedName()); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
}

Tf_ParamsAP::~Tf_ParamsAP()
{
    // Unsubscribes in case the page is destroyed while still shown.
    if (connectionSubscription_)
        app::MessageBus::Default().Unsubscribe(connectionSubscription_);
}

void Tf_ParamsAP::Open()
{
    // The auto profile's name is cleared afterwards, so the save dialog proposes no name until the
    // user loads or saves one.
    LoadProfile(profiles::kAutoProfile);
    currentProfileName_.clear();
    app::GetFormsMan().OpenForm(this);
}

void Tf_ParamsAP::FormShow()
{
    // Pending events are handled before the list is filled and the page refreshed.
    QCoreApplication::processEvents();
    profileList_->Fill(GetProfileKey());
    Refresh();
    // Subscribing only when the id is 0 avoids a second subscription when the page is shown again;
    // FormClose resets the id.
    if (!connectionSubscription_)
        connectionSubscription_ = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>(
            [this](const QuorConnectionChangedMessage&) { OnConnectionChanged(); });
}

void Tf_ParamsAP::FormClose()
{
    if (connectionSubscription_) {
        app::MessageBus::Default().Unsubscribe(connectionSubscription_);
        connectionSubscription_ = 0;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The close handler also runs when the name dialog covers the page: the name the user
    // loaded or saved last stays the one the dialog proposes.
    const std::string current = currentProfileName_;
    // SaveProfile overwrites currentProfileName_ with the auto name; the line after it restores
    // the name.
    SaveProfile(profiles::kAutoProfile);
    currentProfileName_ = current;
}

void Tf_ParamsAP::OnConnectionChanged()
{
    // Whether the tracker can dither changes the dithering row and the record; a running
    // program keeps its Stop button.
    RefreshActionState();
}

void Tf_ParamsAP::ParamChange(QObject* sender)
{
    // Only the user's edits rebuild; muted writes leave the rebuild to their caller.
    if (ui::Tag(sender) != -1)
        BuildTask(nullptr);
}

void Tf_ParamsAP::ProfileListSaveClick()
{
    // The dialog proposes the current name and saves under the name the user confirms.
    GetProfileSaveForm()->Show(currentProfileName_, [this](const std::string& name) { SaveProfile(name); });
}

void Tf_ParamsAP::LanguageChanged()
{
    // The required time's text is composed here; the rate names follow through their binder.
    RefreshActionState();
}

std::string Tf_ParamsAP::RateItemText(const Nullable<TrackingRate>& value)
{
    // Presets are named by their rate, and the null entry is the translated "Custom".
    return value.HasValue() ? FormatTrackingRate(value.Value()) : Translate("Custom");
}

Nullable<TrackingRate> Tf_ParamsAP::SelectedRate() const
{
    return rates_.SelectedValue();
}

int Tf_ParamsAP::CustomIndex() const
{
    return rates_.IndexOf(Nullable<TrackingRate>());
}

// Takes a rate in degrees per second; a rate that classifies to no preset entry selects Custom.
int Tf_ParamsAP::RateToIndex(double degreesPerSecond) const
{
    Nullable<TrackingRate> key;
    TrackingRate classified;
    // The classifier works in radians per second, so the rate is converted from degrees first; on
    // failure the key stays null.
    if (ClassifyTrackingRate(degreesPerSecond / 180.0 * kPi, classified))
        key = classified;
    const int index = rates_.IndexOf(key);
    // A classified rate that is not one of the combo's entries returns -1 from IndexOf and also
    // falls back to Custom.
    return index >= 0 ? index : CustomIndex();
}

// The record is returned even when it is invalid; the error only disables Run and is reported
// through errorText when asked for.
TaskParams Tf_ParamsAP::BuildTask(std::string* errorText)
{
    const bool pictures = cbPictures_->isChecked();
    const Nullable<TrackingRate> selected = SelectedRate();
    const bool custom = !selected.HasValue();
    std::string error;

    TaskParams record;
    record.wifiOffOnStart = swWifiOffOnStart_->IsChecked();
    record.mode = kShootingAstrophotography;
    record.clockwise = app::GetLocManager().IsNorthern();
    const double exposure = sbExposure_->Value();
    // The base period is the interval plus the exposure: an exposure of 120 s and an interval of 5
    // s give 125 s.
    record.basePeriod = sbInterExpInterval_->Value() + exposure;
    // A count of 0 stands for unlimited photos.
    record.count = pictures ? static_cast<int32_t>(sbPictures_->Value()) : 0;
    if (!custom) {
        record.rate = PresetDegreesPerSecond(selected.Value());
    } else {
        record.rate = edDps_->Value();
        // The tracker's limit is converted from radians to degrees, the unit of the custom box.
        if (record.rate > CMC_Quor::MaxTrackingRate() / kPi * 180.0)
            error = Translate("Invalid Speed");
    }
    record.exposure = exposure;
    CMC_Quor* connection = GetAppCore().Connection();
    // Without a connection dithering is assumed possible, so the profile's choice is kept.
    const bool ditherPossible = !connection || connection->SupportsDithering();
    record.dither = cbDithering_->isChecked() && ditherPossible;
    // The box is in arcminutes and the record in degrees: 30 arcmin become 0.5.
    record.ditherAngle = sbDithering_->Value() / 60.0;
    // Dithering moves by the dithering angle at the tracking rate: without a rate the move
    // never ends and the period has no value.
    if (error.empty() && record.dither && record.rate == 0.0)
        error = Translate("Dithering needs a tracking rate above 0");
    record.period = PeriodWithDither(record);
    if (error.empty()) {
        TaskParams checked = record;
        // Example: 125 s at 0.00418 deg/s gives a cycle angle of about 0.52 degrees.
        checked.cycleAngle = record.period * record.rate;
        if (connection && !connection->FitsDeviceUnits(checked)) {
            // Testing the rate alone tells apart a rate the tracker cannot hold from a combination
            // it cannot hold.
            TaskParams rateAlone;
            rateAlone.rate = record.rate;
            error = connection->FitsDeviceUnits(rateAlone) ? Translate("The tracker cannot hold these values")
                                                           : Translate("Invalid Speed");
        } else {
            // The cycle angle is stored only when the tracker accepts it; otherwise it keeps
            // TaskParams' default.
            record.cycleAngle = checked.cycleAngle;
        }
    }

    lbSessionLength_->setText(QString::fromStdString(SessionLengthText(record, pictures)));
    sbPictures_->setVisible(pictures);
    // The Deg/Sec row is shown, below the rate row, only when Custom is selected.
    app::ShowControlBelow(tbDps_, tbRate_, custom, false);
    sbDithering_->setVisible(cbDithering_->isChecked());
    tbDithering_->setEnabled(ditherPossible);
    btAction_->setEnabled(error.empty());
    ShowError(error);
    if (errorText)
        *errorText = error;
    return record;
}

std::string Tf_ParamsAP::SessionLengthText(const TaskParams& record, bool pictures) const
{
    // With a count of 0 this is 0; a non-finite period gives an empty text.
    const double seconds = record.period * record.count;
    if (!std::isfinite(seconds))
        return {};
    // Unlimited photos show an infinite duration and no end.
    if (!pictures)
        return FormatTranslated("%s hour(s)", {"∞"});
    const double hours = seconds / 3600.0;
    const std::string duration =
        FormatTranslated("%s hour(s)", {hours < kMostHoursShown ? FormatFloat("0.0", hours) : kTooManyHours});
    const AppCore& core = GetAppCore();
    QDateTime start = QDateTime::fromMSecsSinceEpoch(core.NowMs());
    if (IsOwnProgramRunning() && core.GetParams()) {
        // The running program's start, from its start tick (low 32 bits of the clock).
        const int64_t sinceStart =
            TickDifference(static_cast<uint32_t>(core.NowMs()), static_cast<uint32_t>(core.GetParams()->startTick));
        start = start.addSecs(-sinceStart / 1000);
    }
    // Compared as doubles, so that no count of seconds is converted beyond its range.
    if (seconds > static_cast<double>(start.secsTo(LastEndShown())))
        return duration + " | " + kNoEnd;
    const QDateTime end = start.addSecs(static_cast<int64_t>(seconds));
    // An end on the start's day shows only the time; a later end also shows the weekday.
    const QString pattern = start.date() == end.date() ? "hh:mm AP" : "ddd hh:mm AP";
    return duration + " | " + end.toString(pattern).toStdString();
}

void Tf_ParamsAP::ShowTaskParams(const TaskParams& record)
{
    // Each control is written muted, and one BuildTask at the end recomputes from all of them
    // together.
    Muted(sbExposure_, [&] { sbExposure_->SetValue(record.exposure); });
    Muted(cbPictures_, [&] { cbPictures_->setChecked(record.count != 0); });
    Muted(sbPictures_, [&] { sbPictures_->SetValue(record.count); });
    Muted(cbObject_, [&] { cbObject_->setCurrentIndex(RateToIndex(record.rate)); });
    Muted(edDps_, [&] { edDps_->SetValue(record.rate); });
    // The inverse of BuildTask: the interval is the base period minus the exposure.
    Muted(sbInterExpInterval_, [&] { sbInterExpInterval_->SetValue(record.basePeriod - record.exposure); });
    Muted(cbDithering_, [&] { cbDithering_->setChecked(record.dither != 0); });
    // The dithering angle is written only when dithering is on, converted from degrees back to
    // arcminutes; otherwise the box keeps its value.
    if (record.dither)
        Muted(sbDithering_, [&] { sbDithering_->SetValue(record.ditherAngle * 60.0); });
    BuildTask(nullptr);
}

void Tf_ParamsAP::SetEditable(bool editable)
{
    // btBack_ and btAction_ are not in this list, so Back and the action button keep their state.
    for (QWidget* control : std::initializer_list<QWidget*>{sbExposure_, cbPictures_, sbPictures_, cbObject_, edDps_,
                                                             sbInterExpInterval_, cbDithering_, sbDithering_,
                                                             swWifiOffOnStart_, profileList_})
        control->setEnabled(editable);
}

QAbstractButton* Tf_ParamsAP::GetActionButton()
{
    return btAction_;
}

QScrollArea* Tf_ParamsAP::GetScrollBox()
{
    return vsb_;
}

int Tf_ParamsAP::GetShootingMode() const
{
    return kShootingAstrophotography;
}

std::string Tf_ParamsAP::GetProfileKey() const
{
    return kProfileKey;
}

void Tf_ParamsAP::LoadProfile(const std::string& name)
{
    // The callback writes every control muted from the stored fields, using the given defaults for
    // absent ones.
    const profiles::LoadedProfile loaded = profiles::LoadProfile(kProfileKey, name, [this](profiles::ProfileFields& f) {
        Muted(sbExposure_, [&] { sbExposure_->SetValue(f.GetDouble("exp", 120.0)); });
        // The profile stores "infpics" for unlimited photos, the inverse of the Photos check box.
        Muted(cbPictures_, [&] { cbPictures_->setChecked(!f.GetBool("infpics", false)); });
        Muted(sbPictures_, [&] { sbPictures_->SetValue(f.GetInt("pics", 5)); });
        Muted(cbObject_, [&] {
            cbObject_->setCurrentIndex(f.GetBool("track_dps", false)
                                           ? CustomIndex()
                                           : RateToIndex(f.GetDouble("track", 0.004178074616516597)));
        });
        Muted(edDps_, [&] { edDps_->SetValue(f.GetDouble("dps", 0.06667)); });
        Muted(sbInterExpInterval_, [&] { sbInterExpInterval_->SetValue(f.GetInt("ixi", 0)); });
        CMC_Quor* connection = GetAppCore().Connection();
        // Dithering comes back ticked only if the connected tracker can dither.
        const bool dithering = (!connection || connection->SupportsDithering()) && f.GetBool("dithering", false);
        Muted(cbDithering_, [&] { cbDithering_->setChecked(dithering); });
        Muted(sbDithering_, [&] { sbDithering_->SetValue(f.GetDouble("dithering_amin", 0.0)); });
    });
    swWifiOffOnStart_->SetChecked(loaded.wifiOffOnStart);
    currentProfileName_ = loaded.name;
    // One rebuild after all the muted writes.
    BuildTask(nullptr);
    // The caption is needed only where the required time's text is not self-explaining.
    const std::string language = app::GetLangManager().CurrentCode();
    // The caption is shown only for Japanese and Chinese.
    labSessionLength_->setVisible(language == "ja" || language == "zh");
}

void Tf_ParamsAP::SaveProfile(const std::string& name)
{
    currentProfileName_ = name;
    const Nullable<TrackingRate> selected = SelectedRate();
    profiles::SaveProfile(kProfileKey, name, swWifiOffOnStart_->IsChecked(), [&](profiles::ProfileFields& f) {
        f.SetDouble("exp", sbExposure_->Value());
        f.SetBool("infpics", !cbPictures_->isChecked());
        f.SetInt("pics", static_cast<int32_t>(sbPictures_->Value()));
        f.SetBool("track_dps", !selected.HasValue());
        // A preset is stored as its rate in degrees per second under "track"; Custom is stored as
        // "track_dps", with the box's rate always saved under "dps".
        if (selected.HasValue())
            f.SetDouble("track", PresetDegreesPerSecond(selected.Value()));
        f.SetDouble("dps", edDps_->Value());
        f.SetInt("ixi", static_cast<int32_t>(sbInterExpInterval_->Value()));
        f.SetBool("dithering", cbDithering_->isChecked());
        f.SetDouble("dithering_amin", sbDithering_->Value());
    });
}

Tf_ParamsAP* GetParamsAPForm()
{
    // Created on first call and never deleted, so every caller gets the same page.
    static Tf_ParamsAP* form = new Tf_ParamsAP;
    return form;
}
