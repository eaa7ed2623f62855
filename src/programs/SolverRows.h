#pragma once

// The linked rows of a time-lapse page on screen: each solver entry with the check box that
// ticks it and the number box that holds its value. Reads the rows for the solver and shows
// what the solver made of them. Every write from here is muted (Tag -1), so that the page's
// change handlers see only the user's changes.

#include "programs/SolverSelector.h"
#include "ui/Tag.h"

#include <span>
#include <vector>

class QCheckBox;
class QObject;

namespace ui {
class NumberBox;
}

class SolverRows {
public:
    void Add(SolverSelector entry, QCheckBox* check, ui::NumberBox* box);

    std::span<const SolverSelector> Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    QCheckBox* Check(size_t index) const { return checks_[index]; }
    ui::NumberBox* Box(size_t index) const { return boxes_[index]; }
    // The row whose number box is that object, or -1.
    int IndexOfBox(const QObject* box) const;

    std::vector<RowInput> Inputs() const;
    std::vector<double> Values() const;
    std::vector<bool> Ticked() const;
    void SetTicked(const std::vector<bool>& ticked) const;
    // Every row's tick, the value shown when the solver knows it, the opacity and the enabling.
    void Show(const std::vector<RowView>& views) const;

private:
    std::vector<SolverSelector> entries_;
    std::vector<QCheckBox*> checks_;
    std::vector<ui::NumberBox*> boxes_;
};

// Runs write with the control's Tag at -1, which its change handler ignores, then sets the
// Tag back to 0.
template <class Write>
void Muted(QObject* control, Write&& write)
{
    ui::SetTag(control, -1);
    write();
    ui::SetTag(control, 0);
}

// A number box's value set from code, which the page's handlers do not see.
void SetMuted(ui::NumberBox* box, double value);
