/*
 * Keeps each linked row's solver entry, check box and number box in three parallel vectors,
 * indexed alike. It reads them out for the solver (Inputs, Values, Ticked) and writes solver
 * results back (SetTicked, Show). Every write goes through Muted, so change handlers that check
 * the Tag skip it.
 */
#include "programs/SolverRows.h"

#include "ui/NumberBox.h"
#include "ui/Opacity.h"

#include <QCheckBox>

namespace {

// A row the solver does not know is nearly invisible but keeps its place.
constexpr double kUnknownOpacity = 0.01f;

} // namespace

// The three vectors grow together, so one index addresses the same row in each.
void SolverRows::Add(SolverSelector entry, QCheckBox* check, ui::NumberBox* box)
{
    entries_.push_back(std::move(entry));
    checks_.push_back(check);
    boxes_.push_back(box);
}

int SolverRows::IndexOfBox(const QObject* box) const
{
    // A linear search by pointer identity; a page's row count is small.
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i] == box)
            return static_cast<int>(i);
    return -1;
}

std::vector<RowInput> SolverRows::Inputs() const
{
    std::vector<RowInput> inputs;
    for (size_t i = 0; i < Count(); ++i)
        inputs.push_back({checks_[i]->isChecked(), boxes_[i]->Value()});
    return inputs;
}

std::vector<double> SolverRows::Values() const
{
    std::vector<double> values;
    for (const ui::NumberBox* box : boxes_)
        values.push_back(box->Value());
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
    // ticked must hold at least Count entries; it is indexed without a check.
    for (size_t i = 0; i < Count(); ++i)
        Muted(checks_[i], [&] { checks_[i]->setChecked(ticked[i]); });
}

void SolverRows::Show(const std::vector<RowView>& views) const
{
    // views must hold one entry per row in row order, as ViewRows returns them.
    for (size_t i = 0; i < Count(); ++i) {
        const RowView& view = views[i];
        QCheckBox* check = checks_[i];
        ui::NumberBox* box = boxes_[i];
        Muted(check, [&] { check->setChecked(view.ticked); });
        // An empty value leaves the box showing its last number, for example for an unknown row.
        if (view.box)
            SetMuted(box, *view.box);
        // The box keeps its place in the layout even when it is nearly invisible.
        ui::SetOpacity(box, view.known ? 1.0 : kUnknownOpacity);
        check->setEnabled(view.checkEnabled);
        box->setEnabled(view.boxEnabled);
    }
}

void SetMuted(ui::NumberBox* box, double value)
{
    Muted(box, [&] { box->SetValue(value); });
}
