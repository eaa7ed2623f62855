/*
 * Runs one page for both the Regular and Long Time-lapse programs, and the regular flag picks the
 * mode, caption, profile key and exposure control. Three solver rows join the shared time rows:
 * frame period, swing range and total speed. Recompute feeds the ticked values, plus the swing
 * count while a swing is ticked, into a CParamsSolver and shows the derived rows. BuildTask passes
 * the controls and Recompute's result to BuildTimeLapseTask. It then shows that result's error,
 * red marks and refusal, and the refusal alone decides whether the action is enabled. Profile
 * fields and running records are loaded with change handlers muted, so loading does not start a
 * recompute per field.
 */
#include "programs/Tf_ParamsRegLong.h"

#include "app/QuorStatus.h"
#include "app/TStyleChangedMessage.h"
#include "app/Tfr_ErrNumBox.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramLayout.h"
#include "programs/TimeLapseTask.h"
#include "programs/Tfr_ProfileList.h"
#include "ui/NumberBox.h"
#include "ui/Opacity.h"
#include "ui/Switch.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These frame periods are the profile defaults when T_Cycle is missing: 4 s for Regular and 120 s
// for Long.
constexpr double kRegularInterval = 4.0; // s, the default frame periods
constexpr double kLongInterval = 120.0;
constexpr int kMarkWidth = 3; // the red rim round a refused value

// A number box on a red rectangle that marks its value refused.
app::Tfr_ErrNumBox* MakeMarkedBox(const char* frameName, const char* rectName, const char* boxName, int digits,
                                  double min, double max, double value)
{
    // The red rectangle stays hidden until BuildTask marks the value refused.
    auto* frame = new app::Tfr_ErrNumBox;
    frame->setObjectName(frameName);
    frame->rectErr->setObjectName(rectName);
    frame->rectErr->hide();
    program_layout::SetUpNumberBox(frame->numbox, boxName, digits, min, max, value);
    frame->layout()->setContentsMargins(kMarkWidth, kMarkWidth, kMarkWidth, kMarkWidth);
    // Adds the mark's width on every side, so a 100 by 36 box gives a frame of 106 by 42.
    frame->setFixedSize(frame->numbox->width() + 2 * kMarkWidth, frame->numbox->height() + 2 * kMarkWidth);
    return frame;
}

// A row holding a marked box keeps its box in line with the other rows' boxes.
void AlignMarkedRow(QFrame* row)
{
    const QMargins m = row->layout()->contentsMargins();
    // Trims one pixel from the top and bottom and kMarkWidth from the right to make up for the
    // wider frame. For example, margins (10, 5, 10, 5) become (10, 4, 7, 4).
    row->layout()->setContentsMargins(m.left(), m.top() - 1, m.right() - kMarkWidth, m.bottom() - 1);
}

} // namespace

Tf_ParamsRegLong::Tf_ParamsRegLong(QWidget* parent) : Tf_ParamsTimeLapse("[Regular/Long] Time-lapse", parent)
{
    using namespace program_layout;
    setObjectName("f_ParamsRegLong");

    // Keeps the exposure row's label in the column of the ticked rows; never seen, never used.
    QCheckBox* cbExposure_doNothing = MakeCheckBox("cbExposure_doNothing");
    cbExposure_doNothing->setChecked(true);
    cbExposure_doNothing->setEnabled(false);
    ui::SetOpacity(cbExposure_doNothing, 0.0);
    layExposure_ = MakeMarkedBox("layExposure", "Rect_t_exposure", "sbExposure", 0, 1, 999999, 6);
    sbExposure_ = layExposure_->numbox;
    // Regular mode shows this fixed "0.5" in place of the exposure box, and Open swaps the two.
    lbFixedExposure_ = new QLabel("0.5");
    lbFixedExposure_->setObjectName("lbFixedExposure");
    lbFixedExposure_->setAlignment(Qt::AlignCenter);
    // As wide as the marked box, so the column keeps its width when the two swap.
    lbFixedExposure_->setMinimumWidth(layExposure_->width());
    lbFixedExposure_->hide();
    auto* exposureCell = new QWidget;
    auto* exposureLayout = new QHBoxLayout(exposureCell);
    exposureLayout->setContentsMargins(0, 0, 0, 0);
    exposureLayout->addWidget(layExposure_);
    exposureLayout->addWidget(lbFixedExposure_);

    cbInterval_ = MakeCheckBox("cbInterval");
    cbInterval_->setChecked(true);
    sbInterval_ = MakeNumberBox("sbInterval", 2, 1, 999999, 6);
    cbSwingRange_ = MakeCheckBox("cbSwingRange");
    cbSwingRange_->setChecked(true);
    sbSwingRange_ = MakeNumberBox("sbSwingRange", 2, 0, 720, 120);
    sbSwings_ = MakeNumberBox("sbSwings", 0, 1, 999999, 1);
    // Starts disabled; Recompute enables it whenever the page's own program is not running.
    sbSwings_->setEnabled(false);
    cbSpeed_ = MakeCheckBox("cbSpeed");
    sbSpeedDph_ = MakeMarkedBox("sbSpeedDph", "rectErr", "numbox", 2, 0, 720, 60);
    swClockwise_ = new ui::Switch;
    swClockwise_->setObjectName("swClockwise");
    swClockwise_->SetChecked(true);

    QVBoxLayout* column = Column();
    AlignMarkedRow(AddRow(column, "tbExposure", cbExposure_doNothing, "Exposure (Sec)", exposureCell));
    AddTimeRows(false);
    AddRow(column, "tbInterval", cbInterval_, "Frame Period (Sec)", sbInterval_);
    tbSwingRange_ = AddRow(column, "tbSwingRange", cbSwingRange_, "Swing Range (Deg)", sbSwingRange_);
    // Directly under the swing range, shown only while a swing is ticked.
    tbSwings_ = AddRow(column, "tbSwings", MakeCheckSpace(), "Swing Count", sbSwings_);
    AlignMarkedRow(AddRow(column, "tbSpeed", cbSpeed_, "Speed (Deg/Hr)", sbSpeedDph_));
    AddRow(column, "tbDir", nullptr, "Clockwise", swClockwise_);
    AddWifiRowAndProfiles("tbWifiOnOff", 0);
    app::KeyboardScroller::Attach(keyboardScroller_, this, vsb_, nullptr);
    // The red rims are painted now and again on every style change; the subscription is released
    // in the destructor.
    const auto paintMarks = [this] {
        program_layout::PaintRefused(layExposure_->rectErr);
        program_layout::PaintRefused(sbSpeedDph_->rectErr);
    };
    paintMarks();
    styleSubscription_ =
        app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>([paintMarks](const auto&) { paintMarks(); });

    // These three rows go to the solver through rows_. The speed row is shown per hour, matching
    // the box's degrees per hour.
    rows_.Add({"T_Cycle", RowUnit::Plain}, cbInterval_, sbInterval_);
    rows_.Add({"A_Range", RowUnit::Plain}, cbSwingRange_, sbSwingRange_);
    rows_.Add({"V_Total", RowUnit::PerHour}, cbSpeed_, sbSpeedDph_->numbox);
    ConnectHandlers({sbSwings_, sbExposure_});
}

Tf_ParamsRegLong::~Tf_ParamsRegLong()
{
    app::MessageBus::Default().Unsubscribe(styleSubscription_);
}

void Tf_ParamsRegLong::Open()
{
    const std::string name = ModeName(GetShootingMode());
    SetCaption(name);
    ui::SetText(headerLabel_, name);
    // Regular shows the fixed exposure label; Long shows the editable marked box.
    lbFixedExposure_->setVisible(regular);
    layExposure_->setVisible(!regular);
    OpenPage();
}

bool Tf_ParamsRegLong::Recompute()
{
    CParamsSolver solver;
    solver.Fps.SetValue(SelectedFps());
    const bool swingTicked = cbSwingRange_->isChecked();
    // The swing count enters the solver only while the swing range is ticked.
    if (swingTicked)
        solver.N_Swings.SetValue(sbSwings_->Value());
    FeedTicked(solver, rows_.Entries(), rows_.Inputs());
    // A swing range of 0 turns nowhere: no total angle, and no swings to count.
    const bool noSwing = swingTicked && sbSwingRange_->Value() == 0.0;
    // Sets the total angle only when the solver left it unknown, so a derived value is kept.
    if (noSwing && !solver.A_Total.known)
        solver.A_Total.SetValue(0.0);
    const bool running = IsOwnProgramRunning();
    rows_.Show(ViewRows(solver, rows_.Entries(), running));
    // When the total angle is known without the range, the swing range tick is disabled.
    if (!solver.A_Range.known && solver.A_Total.known)
        cbSwingRange_->setEnabled(false);
    // The swing count row shows only while a swing is ticked with a non-zero range.
    app::ShowControlBelow(tbSwings_, tbSwingRange_, cbSwingRange_->isChecked() && !noSwing, false);
    sbSwings_->setEnabled(!running);
    // The task is determined only when cycle time, angle per cycle and total speed are all known.
    return solver.T_Cycle.known && solver.A_Cycle.known && solver.V_Total.known;
}

TaskParams Tf_ParamsRegLong::BuildTask(std::string* errorText)
{
    TimeLapseInputs in;
    in.determined = Recompute();
    in.regular = regular;
    in.wifiOffOnStart = swWifiOffOnStart_->IsChecked();
    in.clockwise = swClockwise_->IsChecked();
    in.interval = sbInterval_->Value();
    in.countLimited = cbPictures_->isChecked() || !cbPictures_->isEnabled();
    in.pictures = sbPictures_->Value();
    in.exposure = sbExposure_->Value();
    in.speedDph = sbSpeedDph_->numbox->Value();
    in.swingTicked = cbSwingRange_->isChecked();
    in.swings = sbSwings_->Value();
    in.swingRange = sbSwingRange_->Value();
    const TimeLapseTask task = BuildTimeLapseTask(in, ConnectedTrackerFits());
    // Only a refusal disables Run; the bar may still show an error without one.
    btAction_->setEnabled(task.refusal.empty());
    ShowError(task.error);
    layExposure_->rectErr->setVisible(task.exposureMark);
    sbSpeedDph_->rectErr->setVisible(task.speedMark);
    if (errorText)
        *errorText = task.refusal;
    return task.record;
}

void Tf_ParamsRegLong::ShowTaskParams(const TaskParams& record)
{
    const TimeLapseShown shown = ShowTimeLapseTask(record, SelectedFps());
    // Regular leaves the exposure box alone, since its exposure is fixed.
    if (!regular)
        SetMuted(sbExposure_, shown.exposure);
    SetMuted(sbShootTimeHr_, shown.shootTimeHr);
    SetMuted(sbVideoTime_, shown.videoTime);
    SetMuted(sbPictures_, shown.pictures);
    SetMuted(sbInterval_, shown.interval);
    SetMuted(sbSwingRange_, shown.swingRange);
    SetMuted(sbSwings_, shown.swings);
    SetMuted(sbSpeedDph_->numbox, shown.speedDph);
    // The switch is set directly rather than through SetMuted.
    swClockwise_->SetChecked(shown.clockwise);
    BuildTask(nullptr);
}

void Tf_ParamsRegLong::SetEditable(bool editable)
{
    sbExposure_->setEnabled(editable);
    cbFps_->setEnabled(editable);
    // Covers the tick and box of every solver row, including those AddTimeRows added.
    for (size_t i = 0; i < rows_.Count(); ++i) {
        rows_.Check(i)->setEnabled(editable);
        rows_.Box(i)->setEnabled(editable);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{sbSwings_, swClockwise_, swWifiOffOnStart_, profileList_})
        control->setEnabled(editable);
    // A page made editable again revalidates, which also refreshes the marks and the error bar.
    if (editable)
        BuildTask(nullptr);
}

int Tf_ParamsRegLong::GetShootingMode() const
{
    // The regular flag gives two modes on one page, each with its own profile array.
    return regular ? kShootingRegularTimeLapse : kShootingLongTimeLapse;
}

std::string Tf_ParamsRegLong::GetProfileKey() const
{
    return regular ? "p.reg" : "p.long";
}

void Tf_ParamsRegLong::ApplySelects(const std::string& selects)
{
    // Every tick is cleared first, so ticks the selects do not name stay off.
    rows_.SetTicked(std::vector<bool>(rows_.Count(), false));
    // No frame rate here: only the relations without it decide which ticks fit together.
    CParamsSolver solver;
    // Feeds the swing count when the selects include the swing range, as Recompute does.
    if (SelectsNames(selects, "A_Range"))
        solver.N_Swings.SetValue(sbSwings_->Value());
    rows_.SetTicked(TicksFromSelects(solver, rows_.Entries(), selects, rows_.Values()));
}

void Tf_ParamsRegLong::ReadProfileFields(profiles::ProfileFields& f)
{
    // Exposure is loaded only for Long; Regular keeps its fixed label.
    if (!regular)
        SetMuted(sbExposure_, f.GetDouble("T_Exposure", 119.0));
    SetMuted(sbShootTimeHr_, f.GetDouble("T_Total_H", 1.0));
    SetMuted(sbVideoTime_, f.GetDouble("T_Video", 10.0));
    SetMuted(sbPictures_, f.GetInt("N_Cycles", 150));
    // The default frame period depends on the mode.
    SetMuted(sbInterval_, f.GetDouble("T_Cycle", regular ? kRegularInterval : kLongInterval));
    SetMuted(sbSwingRange_, f.GetDouble("A_Range", 30.0));
    SetMuted(sbSwings_, f.GetInt("N_Swings", 1));
    SetMuted(sbSpeedDph_->numbox, f.GetDouble("V_Total_Dph", 90.0));
    swClockwise_->SetChecked(f.GetBool("dir", true));
}

void Tf_ParamsRegLong::WriteProfileFields(profiles::ProfileFields& f)
{
    if (!regular)
        f.SetDouble("T_Exposure", sbExposure_->Value());
    f.SetDouble("T_Total_H", sbShootTimeHr_->Value());
    f.SetDouble("T_Video", sbVideoTime_->Value());
    // Stored as an integer; the cast drops any fractional part.
    f.SetInt("N_Cycles", static_cast<int32_t>(sbPictures_->Value()));
    f.SetDouble("T_Cycle", sbInterval_->Value());
    f.SetDouble("A_Range", sbSwingRange_->Value());
    f.SetInt("N_Swings", static_cast<int32_t>(sbSwings_->Value()));
    f.SetDouble("V_Total_Dph", sbSpeedDph_->numbox->Value());
    f.SetBool("dir", swClockwise_->IsChecked());
}

Tf_ParamsRegLong* GetParamsRegLongForm()
{
    // Created on the first call and kept, one instance shared by both modes.
    static Tf_ParamsRegLong* form = new Tf_ParamsRegLong;
    return form;
}
