#include "programs/SolverRows.h"

#include "programs/ProgramLayout.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGraphicsOpacityEffect>

namespace {

// A row the solver does not know is nearly invisible but keeps its place.
constexpr double kUnknownOpacity = 0.01f;

} // namespace

void SolverRows::Add(SolverSelector entry, QCheckBox* check, QDoubleSpinBox* box)
{
    entries_.push_back(std::move(entry));
    checks_.push_back(check);
    boxes_.push_back(box);
}

int SolverRows::IndexOfBox(const QObject* box) const
{
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i] == box)
            return static_cast<int>(i);
    return -1;
}

std::vector<RowInput> SolverRows::Inputs() const
{
    std::vector<RowInput> inputs;
    for (size_t i = 0; i < Count(); ++i)
        inputs.push_back({checks_[i]->isChecked(), program_layout::BoxValue(boxes_[i])});
    return inputs;
}

std::vector<double> SolverRows::Values() const
{
    std::vector<double> values;
    for (const QDoubleSpinBox* box : boxes_)
        values.push_back(program_layout::BoxValue(box));
    return values;
}

std::vector<bool> SolverRows::Ticked() const
{
    std::vector<bool> ticked;
    for (const QCheckBox* check : checks_)
        ticked.push_back(check->isChecked());
    return ticked;
}

void SolverRows::SetTicked(const std::vector<bool>& ticked) const
{
    for (size_t i = 0; i < Count(); ++i)
        Muted(checks_[i], [&] { checks_[i]->setChecked(ticked[i]); });
}

void SolverRows::Show(const std::vector<RowView>& views) const
{
    for (size_t i = 0; i < Count(); ++i) {
        const RowView& view = views[i];
        QCheckBox* check = checks_[i];
        QDoubleSpinBox* box = boxes_[i];
        Muted(check, [&] { check->setChecked(view.ticked); });
        if (view.box)
            SetMuted(box, *view.box);
        SetBoxOpacity(box, view.known ? 1.0 : kUnknownOpacity);
        check->setEnabled(view.checkEnabled);
        box->setEnabled(view.boxEnabled);
    }
}

void SetMuted(QDoubleSpinBox* box, double value)
{
    Muted(box, [&] { program_layout::SetBoxValue(box, value); });
}

void SetBoxOpacity(QWidget* box, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(box->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(box);
        box->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double BoxOpacity(const QWidget* box)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(box->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}
