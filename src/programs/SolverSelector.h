#pragma once

// The linked rows of the time-lapse pages. Each row is a value the user may fix by ticking
// it; a fresh parameter solver is fed the ticked rows (after the page's own fixed inputs)
// and every row then shows what the solver knows. The rows of a page keep a fixed order:
// the order of feeding, of display and of the names in a profile's "selects" text.
// Free of widgets: the pages read their check boxes and number boxes into RowInput and
// write RowView back.

#include "engine/ParamsSolver.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How a row's number box relates to its solver parameter.
enum class RowUnit {
    Plain,   // the same value
    Hours,   // the box in hours, the solver in seconds
    PerHour, // the box per hour, the solver per second
};

// One linked row.
struct SolverSelector {
    std::string param; // the solver parameter's name
    RowUnit unit = RowUnit::Plain;
    bool wholeShown = false; // a known value is shown rounded to a whole number

    double ToSolver(double box) const;
    double ToBox(double value) const;
};

// What a page reads from one row.
struct RowInput {
    bool ticked = false;
    double box = 0.0;
};

// What one row shows after a solve.
struct RowView {
    bool ticked = false;       // the user's value was taken (known and fixed)
    bool known = false;        // full opacity when known, nearly invisible otherwise
    std::optional<double> box; // the value to show; none keeps the box's last value
    bool checkEnabled = false; // the row may be ticked or unticked
    bool boxEnabled = false;   // the value may be edited
};

// The index of the row whose parameter has exactly that name, or -1.
int FindSelector(std::span<const SolverSelector> rows, std::string_view name);

// The row's parameter in that solver.
CParamsSolver::Param& SelectorParam(CParamsSolver& solver, const SolverSelector& row);

// Fixes the parameter of every ticked row, in row order. A value the solver refuses (a zero
// divisor) is not taken; the row then shows unticked.
void FeedTicked(CParamsSolver& solver, std::span<const SolverSelector> rows, std::span<const RowInput> inputs);

// What every row shows after the feeding; while the page's own program runs nothing is
// editable.
std::vector<RowView> ViewRows(CParamsSolver& solver, std::span<const SolverSelector> rows, bool running);

// The names of the ticked rows in row order, joined by ";"; "" when none is ticked.
std::string SelectsText(std::span<const SolverSelector> rows, const std::vector<bool>& ticked);

// Whether a "selects" text names that parameter.
bool SelectsNames(std::string_view selects, std::string_view name);

// Which rows a stored "selects" text ticks, tried on a solver the caller has prepared: each
// name in the text's order ticks its row and fixes its value (the box converted) unless the
// names before it have already derived that parameter; names of no row are skipped.
std::vector<bool> TicksFromSelects(CParamsSolver& solver, std::span<const SolverSelector> rows,
                                   std::string_view text, std::span<const double> boxes);
