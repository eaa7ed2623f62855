#include "programs/Tf_ParamsRegLong.h"

#include "app/QuorStatus.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramLayout.h"
#include "programs/TimeLapseTask.h"
#include "programs/Tfr_ProfileList.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultFps = 30;
constexpr double kRegularInterval = 4.0; // s, the default frame periods
constexpr double kLongInterval = 120.0;

using program_layout::BoxValue;

} // namespace

Tf_ParamsRegLong::Tf_ParamsRegLong(QWidget* parent) : Tf_ParamsTimeLapse("[Regular/Long] Time-lapse", parent)
{
    using namespace program_layout;
    setObjectName("f_ParamsRegLong");

    // Keeps the exposure row's label in the column of the ticked rows; never seen, never used.
    QCheckBox* cbExposure_doNothing = MakeCheckBox("cbExposure_doNothing");
    cbExposure_doNothing->setChecked(true);
    cbExposure_doNothing->setEnabled(false);
    SetBoxOpacity(cbExposure_doNothing, 0.0);
    sbExposure_ = MakeNumberBox("sbExposure", 0, 1, 999999, 6);
    const ErrNumBox exposure = MakeErrNumBox("layExposure", "Rect_t_exposure", sbExposure_);
    layExposure_ = exposure.frame;
    rectExposure_ = exposure.rectErr;
    lbFixedExposure_ = new QLabel("0.5");
    lbFixedExposure_->setObjectName("lbFixedExposure");
    lbFixedExposure_->setAlignment(Qt::AlignCenter);
    lbFixedExposure_->setMinimumWidth(layExposure_->width());
    lbFixedExposure_->hide();
    auto* exposureCell = new QWidget;
    auto* exposureLayout = new QHBoxLayout(exposureCell);
    exposureLayout->setContentsMargins(0, 0, 0, 0);
    exposureLayout->addWidget(layExposure_);
    exposureLayout->addWidget(lbFixedExposure_);

    cbShootTime_ = MakeCheckBox("cbShootTime");
    cbShootTime_->setChecked(true);
    sbShootTimeHr_ = MakeNumberBox("sbShootTimeHr", 4, 0.0002, 999999, 1);
    cbVideoTime_ = MakeCheckBox("cbVideoTime");
    sbVideoTime_ = MakeNumberBox("sbVideoTime", 2, 1, 999999, 5);
    sbVideoTime_->setEnabled(false);
    cbPictures_ = MakeCheckBox("cbPictures");
    sbPictures_ = MakeNumberBox("sbPictures", 0, 1, 999999, 2000);
    sbPictures_->setEnabled(false);
    cbInterval_ = MakeCheckBox("cbInterval");
    cbInterval_->setChecked(true);
    sbInterval_ = MakeNumberBox("sbInterval", 2, 1, 999999, 6);
    cbSwingRange_ = MakeCheckBox("cbSwingRange");
    cbSwingRange_->setChecked(true);
    sbSwingRange_ = MakeNumberBox("sbSwingRange", 2, 0, 720, 120);
    sbSwings_ = MakeNumberBox("sbSwings", 0, 1, 999999, 1);
    sbSwings_->setEnabled(false);
    cbSpeed_ = MakeCheckBox("cbSpeed");
    sbSpeed_ = MakeNumberBox("numbox", 2, 0, 720, 60);
    const ErrNumBox speed = MakeErrNumBox("sbSpeedDph", "rectErr", sbSpeed_);
    rectSpeed_ = speed.rectErr;
    swClockwise_ = new QCheckBox;
    swClockwise_->setObjectName("swClockwise");
    swClockwise_->setChecked(true);

    QVBoxLayout* column = Column();
    AddRow(column, "tbExposure", cbExposure_doNothing, "Exposure (Sec)", exposureCell);
    AddRow(column, "tbShootTime", cbShootTime_, "Video Time Span (Hr)", sbShootTimeHr_);
    AddRow(column, "tbVideoTime", cbVideoTime_, "Video Length (Sec)", sbVideoTime_);
    AddFpsRow();
    AddRow(column, "tbPictures", cbPictures_, "Photos", sbPictures_);
    AddRow(column, "tbInterval", cbInterval_, "Frame Period (Sec)", sbInterval_);
    AddRow(column, "tbSwingRange", cbSwingRange_, "Swing Range (Deg)", sbSwingRange_);
    // Directly under the swing range, shown only while a swing is ticked.
    tbSwings_ = AddRow(column, "tbSwings", MakeCheckSpace(), "Swing Count", sbSwings_);
    AddRow(column, "tbSpeed", cbSpeed_, "Speed (Deg/Hr)", speed.frame);
    AddRow(column, "tbDir", nullptr, "Clockwise", swClockwise_);
    AddWifiRowAndProfiles("tbWifiOnOff", 0);

    rows_.Add({"T_Total", RowUnit::Hours}, cbShootTime_, sbShootTimeHr_);
    rows_.Add({"T_Video", RowUnit::Plain}, cbVideoTime_, sbVideoTime_);
    rows_.Add({"N_Cycles", RowUnit::Plain}, cbPictures_, sbPictures_);
    rows_.Add({"T_Cycle", RowUnit::Plain}, cbInterval_, sbInterval_);
    rows_.Add({"A_Range", RowUnit::Plain}, cbSwingRange_, sbSwingRange_);
    rows_.Add({"V_Total", RowUnit::PerHour}, cbSpeed_, sbSpeed_);
    ConnectHandlers({sbSwings_, sbExposure_});
}

Tf_ParamsRegLong::~Tf_ParamsRegLong() = default;

void Tf_ParamsRegLong::Open()
{
    const std::string name = ModeName(GetShootingMode());
    SetCaption(name);
    ui::SetText(headerLabel_, name);
    lbFixedExposure_->setVisible(regular);
    layExposure_->setVisible(!regular);
    OpenPage();
}

bool Tf_ParamsRegLong::Recompute()
{
    CParamsSolver solver;
    solver.Fps.SetValue(SelectedFps());
    const bool swingTicked = cbSwingRange_->isChecked();
    if (swingTicked)
        solver.N_Swings.SetValue(BoxValue(sbSwings_));
    FeedTicked(solver, rows_.Entries(), rows_.Inputs());
    // A swing range of 0 turns nowhere: no total angle, and no swings to count.
    const bool noSwing = swingTicked && BoxValue(sbSwingRange_) == 0.0;
    if (noSwing && !solver.A_Total.known)
        solver.A_Total.SetValue(0.0);
    const bool running = IsOwnProgramRunning();
    rows_.Show(ViewRows(solver, rows_.Entries(), running));
    if (!solver.A_Range.known && solver.A_Total.known)
        cbSwingRange_->setEnabled(false);
    tbSwings_->setVisible(cbSwingRange_->isChecked() && !noSwing);
    sbSwings_->setEnabled(!running);
    return solver.T_Cycle.known && solver.A_Cycle.known && solver.V_Total.known;
}

TaskParams Tf_ParamsRegLong::BuildTask(std::string* errorText)
{
    TimeLapseInputs in;
    in.determined = Recompute();
    in.regular = regular;
    in.wifiOffOnStart = swWifiOffOnStart_->isChecked();
    in.clockwise = swClockwise_->isChecked();
    in.interval = BoxValue(sbInterval_);
    in.countLimited = cbPictures_->isChecked() || !cbPictures_->isEnabled();
    in.pictures = BoxValue(sbPictures_);
    in.exposure = BoxValue(sbExposure_);
    in.speedDph = BoxValue(sbSpeed_);
    in.swingTicked = cbSwingRange_->isChecked();
    in.swings = BoxValue(sbSwings_);
    in.swingRange = BoxValue(sbSwingRange_);
    const TimeLapseTask task = BuildTimeLapseTask(in, ConnectedTrackerFits());
    btAction_->setEnabled(task.refusal.empty());
    ShowError(task.error);
    rectExposure_->setVisible(task.exposureMark);
    rectSpeed_->setVisible(task.speedMark);
    if (errorText)
        *errorText = task.refusal;
    return task.record;
}

void Tf_ParamsRegLong::ShowTaskParams(const TaskParams& record)
{
    const TimeLapseShown shown = ShowTimeLapseTask(record, SelectedFps());
    if (!regular)
        SetMuted(sbExposure_, shown.exposure);
    SetMuted(sbShootTimeHr_, shown.shootTimeHr);
    SetMuted(sbVideoTime_, shown.videoTime);
    SetMuted(sbPictures_, shown.pictures);
    SetMuted(sbInterval_, shown.interval);
    SetMuted(sbSwingRange_, shown.swingRange);
    SetMuted(sbSwings_, shown.swings);
    SetMuted(sbSpeed_, shown.speedDph);
    swClockwise_->setChecked(shown.clockwise);
    BuildTask(nullptr);
}

void Tf_ParamsRegLong::SetEditable(bool editable)
{
    sbExposure_->setEnabled(editable);
    cbFps_->setEnabled(editable);
    for (size_t i = 0; i < rows_.Count(); ++i) {
        rows_.Check(i)->setEnabled(editable);
        rows_.Box(i)->setEnabled(editable);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{sbSwings_, swClockwise_, swWifiOffOnStart_, profileList_})
        control->setEnabled(editable);
    if (editable)
        BuildTask(nullptr);
}

int Tf_ParamsRegLong::GetShootingMode() const
{
    return regular ? kShootingRegularTimeLapse : kShootingLongTimeLapse;
}

std::string Tf_ParamsRegLong::GetProfileKey() const
{
    return regular ? "p.reg" : "p.long";
}

void Tf_ParamsRegLong::ApplySelects(const std::string& selects)
{
    rows_.SetTicked(std::vector<bool>(rows_.Count(), false));
    // No frame rate here: only the relations without it decide which ticks fit together.
    CParamsSolver solver;
    if (SelectsNames(selects, "A_Range"))
        solver.N_Swings.SetValue(BoxValue(sbSwings_));
    rows_.SetTicked(TicksFromSelects(solver, rows_.Entries(), selects, rows_.Values()));
}

void Tf_ParamsRegLong::LoadProfile(const std::string& name)
{
    std::string selects;
    const profiles::LoadedProfile loaded =
        profiles::LoadProfile(GetProfileKey(), name, [&](profiles::ProfileFields& f) {
            SelectFps(f.GetInt("Fps", kDefaultFps));
            if (!regular)
                SetMuted(sbExposure_, f.GetDouble("T_Exposure", 119.0));
            SetMuted(sbShootTimeHr_, f.GetDouble("T_Total_H", 1.0));
            SetMuted(sbVideoTime_, f.GetDouble("T_Video", 10.0));
            SetMuted(sbPictures_, f.GetInt("N_Cycles", 150));
            SetMuted(sbInterval_, f.GetDouble("T_Cycle", regular ? kRegularInterval : kLongInterval));
            SetMuted(sbSwingRange_, f.GetDouble("A_Range", 30.0));
            SetMuted(sbSwings_, f.GetInt("N_Swings", 1));
            SetMuted(sbSpeed_, f.GetDouble("V_Total_Dph", 90.0));
            swClockwise_->setChecked(f.GetBool("dir", true));
            selects = f.GetString("selects", "");
        });
    swWifiOffOnStart_->setChecked(loaded.wifiOffOnStart);
    SetCurrentProfileName(loaded.name);
    ApplySelects(selects);
    BuildTask(nullptr);
}

void Tf_ParamsRegLong::SaveProfile(const std::string& name)
{
    SetCurrentProfileName(name);
    profiles::SaveProfile(GetProfileKey(), name, swWifiOffOnStart_->isChecked(), [this](profiles::ProfileFields& f) {
        f.SetInt("Fps", SelectedFps());
        if (!regular)
            f.SetDouble("T_Exposure", BoxValue(sbExposure_));
        f.SetDouble("T_Total_H", BoxValue(sbShootTimeHr_));
        f.SetDouble("T_Video", BoxValue(sbVideoTime_));
        f.SetInt("N_Cycles", static_cast<int32_t>(BoxValue(sbPictures_)));
        f.SetDouble("T_Cycle", BoxValue(sbInterval_));
        f.SetDouble("A_Range", BoxValue(sbSwingRange_));
        f.SetInt("N_Swings", static_cast<int32_t>(BoxValue(sbSwings_)));
        f.SetDouble("V_Total_Dph", BoxValue(sbSpeed_));
        f.SetBool("dir", swClockwise_->isChecked());
        f.SetString("selects", SelectsText());
    });
}

Tf_ParamsRegLong* GetParamsRegLongForm()
{
    static Tf_ParamsRegLong* form = new Tf_ParamsRegLong;
    return form;
}
