/*
 * Runs the Astro Time-lapse page, where the tracker follows the sky at one of five preset rates
 * while the camera shoots one frame per cycle. The constructor fills the rate combo from kRates,
 * in that order, so a combo index is also an index into kRates. Inside the page a rate is in
 * rad/s. Records and profiles hold it in degrees per second, and ToDegrees and RateToIndex convert
 * between the two. Recompute seeds a solver with the frame rate and a cycle time built from
 * exposure and rate. BuildTask runs it first and only reports whether the connected tracker can
 * hold the record.
 */
#include "programs/Tf_ParamsATL.h"

#include "app/LocManager.h"
#include "astro/AstroFormat.h"
#include "astro/SkyHelpers.h"
#include "engine/QuorManager.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramLayout.h"
#include "programs/TimeLapseTask.h"
#include "programs/Tfr_ProfileList.h"

#include "ui/NumberBox.h"
#include "ui/Switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerHalfTurn = 180.0f;
constexpr int kSpacerHeight = 11;

// The tracking rates the page offers, in the combo's order.
constexpr std::array<TrackingRate, 5> kRates{{{0, 1.0}, {2, 1.0}, {1, 1.0}, {0, 0.5}, {0, 2.0}}};

// The base rate of a kind, rad/s; 3 is sidereal too, and an unknown kind does not move.
double BaseRate(int32_t kind)
{
    switch (kind) {
    case 0:
    case 3:
        return kSiderealRate;
    case 1:
        return kLunarRate;
    case 2:
        return kSolarRate;
    default:
        return 0.0;
    }
}

double RateOf(const TrackingRate& rate)
{
    // Scales the kind's base rate by the multiplier, so {0, 0.5} gives half the sidereal rate and
    // an unknown kind gives 0.
    return BaseRate(rate.kind) * rate.multiplier;
}

double ToDegrees(double radians)
{
    // Divides by pi and multiplies by 180, so pi rad/s becomes 180 degrees per second.
    return radians / kPi * kDegreesPerHalfTurn;
}

} // namespace

Tf_ParamsATL::Tf_ParamsATL(QWidget* parent) : Tf_ParamsTimeLapse("Astro Time-lapse", parent)
{
    using namespace program_layout;
    setObjectName("f_ParamsATL");
    sbExposure_ = MakeNumberBox("sbExposure", 0, 1, 999999, 5);
    cbObject_ = new QComboBox;
    cbObject_->setObjectName("cbObject");
    cbObject_->setMinimumHeight(36);
    // The binder shows each entry through FormatTrackingRate. Adding kRates in order makes combo
    // index i hold kRates[i], which RateToIndex relies on.
    rateBinder_ = std::make_unique<app::ComboBinder<TrackingRate>>(cbObject_, &FormatTrackingRate);
    for (const TrackingRate& rate : kRates)
        rateBinder_->Add(rate);

    QVBoxLayout* column = Column();
    AddRow(column, "ToolBar2", nullptr, "Exposure (Sec)", sbExposure_);
    AddTimeRows(true);
    AddRow(column, "ToolBar3", nullptr, "Tracking Rate", cbObject_);
    AddWifiRowAndProfiles("ToolBar1", kSpacerHeight);

    ConnectHandlers({cbObject_, sbExposure_});
}

Tf_ParamsATL::~Tf_ParamsATL() = default;

void Tf_ParamsATL::Open()
{
    OpenPage();
}

double Tf_ParamsATL::SelectedRate() const
{
    // An empty combo (index -1) falls back to kRates[0], the sidereal entry.
    return RateOf(rateBinder_->TrySelectedValue().value_or(kRates[0]));
}

bool Tf_ParamsATL::Recompute()
{
    CParamsSolver solver;
    solver.Fps.SetValue(SelectedFps());
    // The cycle time depends on both exposure and rate, so either control changes every derived
    // row.
    solver.T_Cycle.SetValue(CycleTime(sbExposure_->Value(), SelectedRate()));
    FeedTicked(solver, rows_.Entries(), rows_.Inputs());
    rows_.Show(ViewRows(solver, rows_.Entries(), IsOwnProgramRunning()));
    return true;
}

TaskParams Tf_ParamsATL::BuildTask(std::string* errorText)
{
    // Refreshes the rows first, so the pictures box read below holds the solver's current value.
    Recompute();
    AstroTimeLapseInputs in;
    in.wifiOffOnStart = swWifiOffOnStart_->IsChecked();
    in.clockwise = app::GetLocManager().IsNorthern();
    in.rate = SelectedRate();
    in.exposure = sbExposure_->Value();
    // A disabled pictures tick also counts as a limited count.
    in.countLimited = cbPictures_->isChecked() || !cbPictures_->isEnabled();
    in.pictures = sbPictures_->Value();
    const TaskParams record = BuildAstroTimeLapseTask(in);
    // The action is enabled whatever the checks say; refusals reach the caller only through
    // errorText.
    btAction_->setEnabled(true);
    if (errorText)
        *errorText = DeviceUnitsError(record, ConnectedTrackerFits());
    return record;
}

void Tf_ParamsATL::ShowTaskParams(const TaskParams& record)
{
    const AstroTimeLapseShown shown = ShowAstroTimeLapseTask(record, SelectedFps());
    SetMuted(sbExposure_, shown.exposure);
    SetMuted(sbShootTimeHr_, shown.shootTimeHr);
    SetMuted(sbVideoTime_, shown.videoTime);
    SetMuted(sbPictures_, shown.pictures);
    // A rate with no entry gives -1 and leaves the combo empty until SetEditable(true) picks entry
    // 0.
    const int index = RateToIndex(record.rate);
    Muted(cbObject_, [&] { cbObject_->setCurrentIndex(index); });
    BuildTask(nullptr);
}

void Tf_ParamsATL::SetEditable(bool editable)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             cbShootTime_, sbShootTimeHr_, cbVideoTime_, sbVideoTime_, cbPictures_, sbPictures_, sbExposure_, cbFps_,
             cbObject_, swWifiOffOnStart_, profileList_})
        control->setEnabled(editable);
    // A disabled page returns here; RefreshActionState shows the running record instead.
    if (!editable)
        return;
    // A running program's rate of no entry left the box empty; what Run and the saved profile
    // take now is the default, and the box says so.
    if (cbObject_->currentIndex() < 0)
        Muted(cbObject_, [this] { cbObject_->setCurrentIndex(0); });
    BuildTask(nullptr);
}

int Tf_ParamsATL::GetShootingMode() const
{
    return kShootingAstroTimeLapse;
}

std::string Tf_ParamsATL::GetProfileKey() const
{
    return "p.atl";
}

int Tf_ParamsATL::RateToIndex(double rate) const
{
    TrackingRate found;
    // Converts degrees to radians before classifying; for example, 180 degrees per second becomes
    // pi rad/s. A classified kind or multiplier missing from kRates, such as kind 3, also gives
    // -1.
    if (!ClassifyTrackingRate(rate / kDegreesPerHalfTurn * kPi, found))
        return -1;
    for (size_t i = 0; i < kRates.size(); ++i)
        if (kRates[i].kind == found.kind && kRates[i].multiplier == found.multiplier)
            return static_cast<int>(i);
    return -1;
}

void Tf_ParamsATL::ApplySelects(const std::string& selects)
{
    // Clears every tick first, so ticks the selects do not name stay off.
    rows_.SetTicked(std::vector<bool>(rows_.Count(), false));
    // Stand-ins for the cycle and the frame rate: only which ticks fit together counts here.
    CParamsSolver solver;
    solver.T_Cycle.SetValue(10.0);
    solver.Fps.SetValue(30.0);
    rows_.SetTicked(TicksFromSelects(solver, rows_.Entries(), selects, rows_.Values()));
}

void Tf_ParamsATL::ReadProfileFields(profiles::ProfileFields& f)
{
    // Each default applies when the profile lacks the field, for example a 120 s exposure and 150
    // pictures.
    SetMuted(sbExposure_, f.GetDouble("exp", 120.0));
    SetMuted(sbShootTimeHr_, f.GetDouble("T_Total_H", 1.0));
    SetMuted(sbVideoTime_, f.GetDouble("T_Video", 10.0));
    SetMuted(sbPictures_, f.GetInt("pics", 150));
    // A rate the page does not offer loads as the default, sidereal.
    const int rate = RateToIndex(f.GetDouble("track", ToDegrees(kSiderealRate)));
    Muted(cbObject_, [&] { cbObject_->setCurrentIndex(rate < 0 ? 0 : rate); });
}

void Tf_ParamsATL::WriteProfileFields(profiles::ProfileFields& f)
{
    f.SetDouble("exp", sbExposure_->Value());
    f.SetDouble("T_Total_H", sbShootTimeHr_->Value());
    f.SetDouble("T_Video", sbVideoTime_->Value());
    f.SetInt("pics", static_cast<int32_t>(sbPictures_->Value()));
    // Saved in degrees per second, the unit RateToIndex reads back.
    f.SetDouble("track", ToDegrees(SelectedRate()));
}

Tf_ParamsATL* GetParamsATLForm()
{
    // Created on the first call and never deleted; later calls return the same page.
    static Tf_ParamsATL* form = new Tf_ParamsATL;
    return form;
}
