/*
 * Maps the linked rows of a time-lapse page onto a parameter solver without touching widgets. Each
 * SolverSelector names a solver parameter and converts between the box's unit and the solver's.
 * FeedTicked fixes the ticked rows in row order, and ViewRows then turns the solver's state into
 * what each row shows. A profile stores the ticked rows as a ";"-joined names text (SelectsText),
 * and TicksFromSelects turns that text back into ticks.
 */
#include "programs/SolverSelector.h"

#include "astro/SkyHelpers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// The boxes' unit factor: single precision in the boxes, exact in a double.
constexpr double kSecondsPerHour = 3600.0f;

// Splits on every ";" with empty pieces kept: "a;;b" gives "a", "", "b", a trailing ";" gives an
// empty last name, and an empty text gives no names.
std::vector<std::string_view> SplitNames(std::string_view text)
{
    std::vector<std::string_view> names;
    if (text.empty())
        return names;
    size_t start = 0;
    for (;;) {
        // For the last piece, end is npos, and substr with npos - start takes the rest of the
        // text.
        const size_t end = text.find(';', start);
        names.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return names;
        start = end + 1;
    }
}

} // namespace

// Box to solver units: 2 hours become 7200 seconds, and 3600 per hour becomes 1 per second.
double SolverSelector::ToSolver(double box) const
{
    switch (unit) {
    case RowUnit::Hours:
        return box * kSecondsPerHour;
    case RowUnit::PerHour:
        return box / kSecondsPerHour;
    case RowUnit::Plain:
        break;
    }
    return box;
}

// The inverse of ToSolver, rounded afterwards when the row shows whole numbers: 5400 seconds
// become 1.5 hours, then 2 when wholeShown.
double SolverSelector::ToBox(double value) const
{
    switch (unit) {
    case RowUnit::Hours:
        value /= kSecondsPerHour;
        break;
    case RowUnit::PerHour:
        value *= kSecondsPerHour;
        break;
    case RowUnit::Plain:
        break;
    }
    if (!wholeShown)
        return value;
    // The boxes hold far less than 32 bits; the clamp only keeps the rounding defined.
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // Clamping to the int32 range keeps RoundToInt's input representable.
    return RoundToInt(std::clamp(value, kLow, kHigh));
}

int FindSelector(std::span<const SolverSelector> rows, std::string_view name)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].param == name)
            return static_cast<int>(i);
    return -1;
}

// A row naming a parameter the solver lacks is a programming error and throws std::logic_error
// rather than returning a null reference.
CParamsSolver::Param& SelectorParam(CParamsSolver& solver, const SolverSelector& row)
{
    CParamsSolver::Param* param = solver.GetParam(row.param);
    if (param == nullptr)
        throw std::logic_error("no solver parameter " + row.param);
    return *param;
}

void FeedTicked(CParamsSolver& solver, std::span<const SolverSelector> rows, std::span<const RowInput> inputs)
{
    // inputs must be at least as long as rows; an unticked row leaves its parameter to the solver.
    for (size_t i = 0; i < rows.size(); ++i)
        if (inputs[i].ticked)
            SelectorParam(solver, rows[i]).SetValue(rows[i].ToSolver(inputs[i].box));
}

std::vector<RowView> ViewRows(CParamsSolver& solver, std::span<const SolverSelector> rows, bool running)
{
    std::vector<RowView> views;
    views.reserve(rows.size());
    for (const SolverSelector& row : rows) {
        const CParamsSolver::Param& p = SelectorParam(solver, row);
        RowView view;
        // A row shows as ticked only when its parameter is both known and fixed, meaning the
        // user's value was taken.
        view.ticked = p.known && p.fixed;
        view.known = p.known;
        if (p.known)
            view.box = row.ToBox(p.value);
        // A value the solver derived (known but not fixed) cannot be ticked, and nothing can be
        // ticked while the page's program runs.
        view.checkEnabled = (!p.known || p.fixed) && !running;
        view.boxEnabled = p.known && p.fixed && !running;
        views.push_back(view);
    }
    return views;
}

std::string SelectsText(std::span<const SolverSelector> rows, const std::vector<bool>& ticked)
{
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!ticked[i])
            continue;
        if (!text.empty())
            text += ';';
        text += rows[i].param;
    }
    return text;
}

bool SelectsNames(std::string_view selects, std::string_view name)
{
    for (std::string_view n : SplitNames(selects))
        if (n == name)
            return true;
    return false;
}

// The text's names are tried in order on one solver, so each fixed value can derive the ones after
// it.
std::vector<bool> TicksFromSelects(CParamsSolver& solver, std::span<const SolverSelector> rows,
                                   std::string_view text, std::span<const double> boxes)
{
    std::vector<bool> ticked(rows.size(), false);
    for (std::string_view name : SplitNames(text)) {
        const int index = FindSelector(rows, name);
        if (index < 0)
            continue;
        CParamsSolver::Param& p = SelectorParam(solver, rows[index]);
        // Example: with "a;b", if fixing a already derived b, then b stays unticked and its stored
        // box value is ignored.
        if (p.known && !p.fixed)
            continue;
        // boxes is indexed by row, so it must hold one value per row.
        p.SetValue(rows[index].ToSolver(boxes[index]));
        ticked[index] = true;
    }
    return ticked;
}
