/*
 * Keeps the observer's site either from the location sensor or from typed degrees, minutes and
 * seconds, and stores it through SaveReading. A sensor change arrives through
 * LocSensorLocationChanged and LocSensor_OnChange, which moves the work onto the main thread.
 * There it either refreshes the page's read-out rows or, while TmOneShotBackground runs, saves the
 * first valid reading as the start-up read. FormShow sets the switch from the stored choice.
 * SwcLocationGpsSwitch starts the sensor or fills the manual fields. FormClose commits the choice
 * and saves the site, then turns the sensor off.
 */
#include "screens/Tf_Location.h"

#include "screens/Tf_SettingsRows.h"

#include "app/LocManager.h"
#include "app/Toaster.h"
#include "astro/AstroFormat.h"
#include "astro/CLocation.h"
#include "foundation/Exception.h"
#include "foundation/MainThread.h"
#include "ui/EventBoundary.h"
#include "ui/LocationSensor.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The background read gives up after this long; TmOneShotBackgroundTimer then turns the sensor off
// with a toast.
constexpr uint32_t kBackgroundLimitMs = 20000;
constexpr double kPi = 3.141592653589793;

// Shared by every page in the process, not kept per instance; RefreshSensorRows and
// SwcLocationGpsSwitch read it each time they run.
bool g_showAltitude = true;

// Plain entry box without step buttons; QSpinBox clamps typed values into [min, max].
QSpinBox* NumberBox(QWidget* parent, const char* name, int min, int max)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(min, max);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumSize(46, 36);
    return box;
}

QLabel* Unit(QWidget* parent, const char* name, const char* sign)
{
    auto* label = new QLabel(QString::fromUtf8(sign), parent);
    label->setObjectName(name);
    return label;
}

// The buttons join an exclusive group, so checking one unchecks the other.
QToolButton* Hemisphere(QWidget* parent, const char* name, std::string_view text, QButtonGroup* group)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setMinimumSize(40, 36);
    ui::SetText(button, text);
    group->addButton(button);
    return button;
}

// A read-out row: its caption and the value, "---" until a reading fills it.
QFrame* ValueRow(QWidget* parent, const char* name, const char* captionName, std::string_view caption,
                 const char* valueName, QLabel*& value)
{
    value = new QLabel(QStringLiteral("---"));
    value->setObjectName(valueName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return screens::MakeRow(parent, name, captionName, caption, value);
}

// The degrees, minutes and seconds of one angle with its two hemisphere buttons.
QWidget* AngleEntry(QWidget* parent, const char* const names[6], int maxDegrees, QSpinBox*& d, QSpinBox*& m,
                    QSpinBox*& s, QToolButton*& positive, std::string_view positiveText, QToolButton*& negative,
                    std::string_view negativeText, const char* const buttonNames[2])
{
    // Degrees run 0..maxDegrees and minutes and seconds run 0..59. With 89 the highest latitude
    // that can be typed is 89°59′59″, and with 179 the highest longitude is 179°59′59″.
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(d = NumberBox(entry, names[0], 0, maxDegrees));
    row->addWidget(Unit(entry, names[1], "\u00B0"));
    row->addWidget(m = NumberBox(entry, names[2], 0, 59));
    row->addWidget(Unit(entry, names[3], "\u2032"));
    row->addWidget(s = NumberBox(entry, names[4], 0, 59));
    row->addWidget(Unit(entry, names[5], "\u2033"));
    row->addSpacing(6);
    auto* group = new QButtonGroup(entry);
    group->setExclusive(true);
    row->addWidget(positive = Hemisphere(entry, buttonNames[0], positiveText, group));
    row->addWidget(negative = Hemisphere(entry, buttonNames[1], negativeText, group));
    return entry;
}

// An angle of whole degrees, minutes and seconds in radians.
double AngleOf(const QSpinBox* d, const QSpinBox* m, const QSpinBox* s, bool positive)
{
    // Example: 45°30′36″ gives 45 + 30/60 + 36/3600 = 45.51°, about 0.7943 rad. The negative
    // hemisphere button turns it into -0.7943.
    const double degrees = (d->value() + m->value() / 60.0) + s->value() / 3600.0;
    return degrees * (positive ? 1 : -1) * kPi / 180;
}

void ShowAngle(double angle, QSpinBox* d, QSpinBox* m, QSpinBox* s, QToolButton* positive, QToolButton* negative)
{
    // std::stoi throws when a part is not a number. The sign picks the hemisphere button, and the
    // exclusive group clears the other.
    const AngleParts parts = FormatAngleParts(angle, true, 2);
    (parts.sign >= 0 ? positive : negative)->setChecked(true);
    d->setValue(std::stoi(parts.units));
    m->setValue(std::stoi(parts.minutes));
    s->setValue(std::stoi(parts.seconds));
}

} // namespace

Tf_Location::Tf_Location(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_Location");
    SetCaption("Longitude");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(1);
    tbTool = screens::MakeToolBar(this, "tbTool", btBack, "btBack", "Back", lbTitle, "lbTitle", "Location");
    page->addWidget(tbTool);

    SwcLocationGps = screens::MakeSwitch(this, "SwcLocationGps");
    page->addWidget(screens::MakeRow(this, "tbUseGps", "Label9", "Use Location Sensor", SwcLocationGps));

    layGps = new QWidget(this);
    layGps->setObjectName("layGps");
    auto* gps = new QVBoxLayout(layGps);
    gps->setContentsMargins(0, 0, 0, 0);
    gps->setSpacing(1);
    tbGpsStatus = new QFrame(layGps);
    tbGpsStatus->setObjectName("tbGpsStatus");
    tbGpsStatus->setMinimumHeight(screens::kRowHeight);
    auto* status = new QHBoxLayout(tbGpsStatus);
    status->setContentsMargins(10, 2, 10, 2);
    lbGpsStatus = new QLabel(QStringLiteral("--info--"), tbGpsStatus);
    lbGpsStatus->setObjectName("lbGpsStatus");
    lbGpsStatus->setAlignment(Qt::AlignCenter);
    lbGpsStatus->setEnabled(false);
    status->addWidget(lbGpsStatus, 1);
    SpinnerGpsWaiting = screens::MakeBusyIndicator(tbGpsStatus, "SpinnerGpsWaiting");
    status->addWidget(SpinnerGpsWaiting);
    gps->addWidget(tbGpsStatus);
    layReading = new QWidget(layGps);
    layReading->setObjectName("layReading");
    auto* reading = new QVBoxLayout(layReading);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(1);
    reading->addWidget(ValueRow(layReading, "tbGpsLat", "Label3", "Latitude", "lbGpsLat", lbGpsLat));
    reading->addWidget(tbGpsLong = ValueRow(layReading, "tbGpsLong", "Label1", "Longitude", "lbGpsLong", lbGpsLong));
    reading->addWidget(tbGpsAlt = ValueRow(layReading, "tbGpsAlt", "Label7", "Altitude (m)", "lbGpsAlt", lbGpsAlt));
    gps->addWidget(layReading);
    page->addWidget(layGps);

    layManual = new QWidget(this);
    layManual->setObjectName("layManual");
    auto* manual = new QVBoxLayout(layManual);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->setSpacing(1);
    static const char* const kLatNames[] = {"EdLatD", "Label4", "EdLatM", "Label5", "EdLatS", "Label6"};
    static const char* const kLatButtons[] = {"BtnLatN", "BtnLatS"};
    manual->addWidget(screens::MakeRow(layManual, "tbManualLat", "lbLat", "Latitude",
                                       AngleEntry(layManual, kLatNames, 89, EdLatD, EdLatM, EdLatS, BtnLatN, "N",
                                                  BtnLatS, "S", kLatButtons)));
    static const char* const kLonNames[] = {"EdLonD", "LbLonD", "EdLonM", "LbLonM", "EdLonS", "LbLonS"};
    static const char* const kLonButtons[] = {"BtnLonW", "BtnLonE"};
    manual->addWidget(screens::MakeRow(layManual, "tbManualLong", "Label2", "Longitude",
                                       AngleEntry(layManual, kLonNames, 179, EdLonD, EdLonM, EdLonS, BtnLonW, "W",
                                                  BtnLonE, "E", kLonButtons)));
    // Whole metres only; the box clamps to -1000..8848.
    EdAltMeters = NumberBox(layManual, "EdAltMeters", -1000, 8848);
    EdAltMeters->setMinimumWidth(90);
    manual->addWidget(tbManualAlt = screens::MakeRow(layManual, "tbManualAlt", "Label8", "Altitude (m)", EdAltMeters));
    page->addWidget(layManual);
    page->addStretch(1);

    TmOneShotBackground = new ui::Timer(this);
    TmOneShotBackground->SetInterval(kBackgroundLimitMs);
    TmOneShotBackground->OnTimer = [this] { TmOneShotBackgroundTimer(); };
    LocSensor = new ui::LocationSensor(this);
    // Sensor updates go through LocSensorLocationChanged to LocSensor_OnChange, which queues the
    // work onto the main thread.
    LocSensor->OnLocationChanged = [this] { LocSensorLocationChanged(); };

    ui::Connect(btBack, &QToolButton::clicked, this, [this] { btBackClick(); });
    ui::Connect(SwcLocationGps, &QAbstractButton::toggled, this, [this] { SwcLocationGpsSwitch(); });
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
}

Tf_Location::~Tf_Location() = default;

void Tf_Location::ShowAltitudeRows(bool show)
{
    g_showAltitude = show;
}

bool Tf_Location::AltitudeRowsShown()
{
    return g_showAltitude;
}

void Tf_Location::StartBackgroundRead()
{
    if (app::GetLocManager().GetUseSensor() && !TmOneShotBackground->Enabled())
        StartRead(true);
}

void Tf_Location::StartRead(bool background)
{
    // Activation can fail, for example with no sensor, so Active() is checked afterwards instead
    // of trusting the request.
    LocSensor->SetActive(true);
    if (LocSensor->Active()) {
        // A background read only arms the timeout; the first valid reading is saved later in
        // LocSensor_OnChange.
        if (background)
            TmOneShotBackground->SetEnabled(true);
        else
            RefreshSensorRows();
    } else if (background) {
        // Reached only for a background read with no sensor; no timer is armed, so nothing else
        // follows.
        app::ShowToast("Cannot read location sensor");
    } else {
        // The page's own read shows "No Location Sensor" through RefreshSensorRows instead of a
        // toast.
        RefreshSensorRows();
    }
}

Tf_Location::Reading Tf_Location::ReadSensor() const
{
    Reading r;
    r.latitude = LocSensor->Latitude() * kPi / 180;
    // The sensor's degrees become radians, and the longitude is negated to keep Reading's
    // West-positive sign.
    r.longitude = -(LocSensor->Longitude() * kPi / 180);
    const double altitude = LocSensor->Altitude();
    // A missing altitude does not spoil a reading; it counts as 0 m. Only latitude and longitude
    // decide validity.
    r.altitude = std::isnan(altitude) ? 0 : altitude;
    r.valid = !std::isnan(r.latitude) && !std::isnan(r.longitude);
    return r;
}

void Tf_Location::RefreshSensorRows()
{
    // There are three outcomes: a valid reading shows the value rows; an active sensor without a
    // fix shows "No Signal" with the spinner; an inactive sensor shows "No Location Sensor"
    // without it.
    bool shown = false;
    if (LocSensor->Active()) {
        const Reading r = ReadSensor();
        if (r.valid) {
            lbGpsLat->setText(QString::fromStdString(FormatLatitude(r.latitude)));
            lbGpsLong->setText(QString::fromStdString(FormatLongitude(r.longitude)));
            lbGpsAlt->setText(QString::number(std::llround(r.altitude)));
            shown = true;
        } else {
            ui::SetText(lbGpsStatus, "No Signal");
            SpinnerGpsWaiting->show();
        }
    } else {
        ui::SetText(lbGpsStatus, "No Location Sensor");
        SpinnerGpsWaiting->hide();
    }
    tbGpsStatus->setVisible(!shown);
    layReading->setVisible(shown);
    tbGpsAlt->setVisible(g_showAltitude);
}

void Tf_Location::SaveReading(const Reading& reading)
{
    // Callers check validity first; both of them, LocSensor_OnChange and FormClose, pass only
    // valid readings or the always-valid manual one.
    if (!reading.valid)
        throw Exception("Error: Tf_Location::SaveReading()");
    app::CLocManager& site = app::GetLocManager();
    site.SetLatitude(reading.latitude);
    site.SetLongitude(reading.longitude);
    site.SetAltitude(reading.altitude);
    site.SetLocationSet(true);
    // The site's change event fires on every save, including one whose values equal the stored
    // ones.
    GetLocation()->NotifyChanged(nullptr);
}

void Tf_Location::LocSensor_OnChange()
{
    // The sensor may report off the main thread. The QPointer drops the queued call if the page
    // has been deleted before it runs.
    QueueOnMainThread([form = QPointer<Tf_Location>(this)] {
        if (!form)
            return;
        if (form->TmOneShotBackground->Enabled()) {
            const Reading r = form->ReadSensor();
            // Invalid readings during the background read are ignored; the timer keeps waiting for
            // a valid one until it expires.
            if (!r.valid)
                return;
            form->TmOneShotBackground->SetEnabled(false);
            SaveReading(r);
            form->LocSensor->SetActive(false);
            app::ShowToast("Location Updated");
        } else {
            form->RefreshSensorRows();
        }
    });
}

void Tf_Location::FormShow()
{
    {
        // The blocker keeps setChecked from firing toggled, so SwcLocationGpsSwitch runs exactly
        // once. The explicit call after it still runs when the stored choice equals the switch's
        // current state.
        const QSignalBlocker mute(SwcLocationGps);
        SwcLocationGps->setChecked(app::GetLocManager().GetUseSensor());
    }
    SwcLocationGpsSwitch();
}

void Tf_Location::FormClose(ui::CloseAction&)
{
    // A number being typed counts: the box takes it when it loses the focus.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    app::CLocManager& site = app::GetLocManager();
    const bool useSensor = SwcLocationGps->isChecked();
    site.SetUseSensor(useSensor);
    if (useSensor) {
        // A sensor choice without a valid reading at close is not stored as on; the saved site
        // then keeps its old values.
        const Reading r = ReadSensor();
        if (r.valid)
            SaveReading(r);
        else
            site.SetUseSensor(false);
    } else {
        // Switch off: the typed fields always replace the site, even when they are unchanged.
        SaveReading(ManualReading());
    }
    if (LocSensor->Active())
        LocSensor->SetActive(false);
}

void Tf_Location::SwcLocationGpsSwitch()
{
    const bool on = SwcLocationGps->isChecked();
    layGps->setVisible(on);
    layManual->setVisible(!on);
    // A background read still running ends here, without a toast; the page takes the sensor.
    TmOneShotBackground->SetEnabled(false);
    if (on) {
        StartRead(false);
        return;
    }
    // Turning the sensor off here means a later sensor change cannot overwrite the manual fields.
    LocSensor->SetActive(false);
    tbManualAlt->setVisible(g_showAltitude);
    // The fields come from the stored site, so they show the last saved values, whether those came
    // from the sensor or were typed.
    FillManualFields();
}

void Tf_Location::LocSensorLocationChanged()
{
    LocSensor_OnChange();
}

void Tf_Location::btBackClick()
{
    Close();
}

// Runs only if no valid reading arrived within kBackgroundLimitMs; a successful read disables this
// timer first.
void Tf_Location::TmOneShotBackgroundTimer()
{
    TmOneShotBackground->SetEnabled(false);
    LocSensor->SetActive(false);
    app::ShowToast("Cannot read location sensor");
}

void Tf_Location::FillManualFields()
{
    const app::CLocManager& site = app::GetLocManager();
    ShowAngle(site.GetLatitude(), EdLatD, EdLatM, EdLatS, BtnLatN, BtnLatS);
    ShowAngle(site.GetLongitude(), EdLonD, EdLonM, EdLonS, BtnLonW, BtnLonE);
    // The cast through float then int truncates toward zero: 123.9 m shows 123, and -5.7 m shows
    // -5.
    EdAltMeters->setValue(static_cast<int>(static_cast<float>(site.GetAltitude())));
}

Tf_Location::Reading Tf_Location::ManualReading() const
{
    Reading r;
    // Latitude is positive when N is checked; longitude is positive when W is checked, matching
    // Reading's signs.
    r.latitude = AngleOf(EdLatD, EdLatM, EdLatS, BtnLatN->isChecked());
    r.longitude = AngleOf(EdLonD, EdLonM, EdLonS, BtnLonW->isChecked());
    r.altitude = EdAltMeters->value();
    // Typed values are always valid, since the boxes clamp every field to its range.
    r.valid = true;
    return r;
}

Tf_Location* GetLocationForm()
{
    // Built on the first call, which the main menu's constructor makes for the background read,
    // and never deleted.
    static Tf_Location* form = new Tf_Location();
    return form;
}
