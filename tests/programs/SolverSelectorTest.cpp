// The linked rows without widgets: the feeding, what each row shows, and the "selects" text.

#include "programs/SolverSelector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The Regular- and Long-Exposure page's rows.
const std::vector<SolverSelector> kRows = {
    {"T_Total", RowUnit::Hours},  {"T_Video", RowUnit::Plain},  {"N_Cycles", RowUnit::Plain},
    {"T_Cycle", RowUnit::Plain},  {"A_Range", RowUnit::Plain},  {"V_Total", RowUnit::PerHour},
};

// Each call starts from a fresh solver at 30 frames per second. FeedTicked takes one {ticked,
// value} pair per row, in kRows order, and ViewRows reads the rows back in that same order. The
// running flag goes straight through to ViewRows.
std::vector<RowView> Solve(const std::vector<RowInput>& inputs, bool running = false)
{
    CParamsSolver solver;
    solver.GetParam("Fps")->SetValue(30);
    FeedTicked(solver, kRows, inputs);
    return ViewRows(solver, kRows, running);
}

} // namespace

TEST(SolverSelectorTest, TickedRowsDeriveTheOthers)
{
    // Photos 150 and a frame period of 4 s at 30 fps.
    const std::vector<RowView> v =
        Solve({{false, 1}, {false, 10}, {true, 150}, {true, 4}, {false, 30}, {false, 90}});
    // Ticking 150 frames and a 4 s period fixes the first two rows. The total is 150 × 4 = 600 s,
    // which the Hours box shows as 600/3600. The video is 150 / 30 fps = 5 s.
    ASSERT_TRUE(v[0].box && v[1].box);
    EXPECT_DOUBLE_EQ(*v[0].box, 600.0 / 3600.0);
    EXPECT_DOUBLE_EQ(*v[1].box, 5.0);
    // A derived row counts as known but stays unticked, and both of its controls are locked.
    for (int i : {0, 1}) {
        EXPECT_TRUE(v[i].known);
        EXPECT_FALSE(v[i].ticked);
        EXPECT_FALSE(v[i].checkEnabled) << i;
        EXPECT_FALSE(v[i].boxEnabled) << i;
    }
    for (int i : {2, 3}) {
        EXPECT_TRUE(v[i].ticked);
        EXPECT_TRUE(v[i].checkEnabled);
        EXPECT_TRUE(v[i].boxEnabled);
    }
    // A_Range and V_Total cannot be derived here, so they show no value. Their tick box stays free
    // so the user can choose them, but the number box is locked.
    for (int i : {4, 5}) {
        EXPECT_FALSE(v[i].known);
        EXPECT_FALSE(v[i].box);
        EXPECT_TRUE(v[i].checkEnabled);
        EXPECT_FALSE(v[i].boxEnabled);
    }
}

TEST(SolverSelectorTest, UnitsOfTheBoxes)
{
    // 90 degrees per hour and a frame period of 4 s: 0.1 degree per frame.
    const std::vector<RowView> v =
        Solve({{false, 1}, {false, 10}, {false, 150}, {true, 4}, {false, 30}, {true, 90}});
    // V_Total reaches the solver as 90/3600 = 0.025 degrees per second and comes back to the box
    // as 90.
    EXPECT_DOUBLE_EQ(*v[5].box, 90.0);
    // The third field makes ToBox whole numbers: 27.5 gives 28, 0.95 gives 1, and 1e300 is held at
    // the int maximum.
    const SolverSelector whole{"N_Cycles", RowUnit::Plain, true};
    EXPECT_EQ(whole.ToBox(27.5), 28);
    EXPECT_EQ(whole.ToBox(0.95), 1);
    EXPECT_EQ(whole.ToBox(1e300), 2147483647);
    EXPECT_EQ(kRows[0].ToSolver(1.0), 3600.0);
    EXPECT_EQ(kRows[5].ToSolver(90.0), 0.025);
}

TEST(SolverSelectorTest, AValueTheSolverRefusesShowsUnticked)
{
    // A swing of 30 degrees makes a total angle; no speed at a known frame period turns
    // nothing per frame, and the count would divide by zero.
    CParamsSolver solver;
    solver.GetParam("Fps")->SetValue(30);
    solver.GetParam("N_Swings")->SetValue(1);
    // V_Total is ticked at 0. The solver refuses it, so the row reads back unticked and unknown,
    // while the other two ticks stand.
    FeedTicked(solver, kRows, std::vector<RowInput>{{false, 1}, {false, 10}, {false, 150}, {true, 4}, {true, 30}, {true, 0}});
    const std::vector<RowView> v = ViewRows(solver, kRows, false);
    EXPECT_TRUE(v[3].ticked);
    EXPECT_TRUE(v[4].ticked);
    EXPECT_FALSE(v[5].ticked);
    EXPECT_FALSE(v[5].known);
}

TEST(SolverSelectorTest, NothingIsEditableWhileTheProgramRuns)
{
    // While the program runs, every control is locked whatever was ticked.
    for (const RowView& v : Solve({{true, 1}, {false, 10}, {false, 150}, {true, 4}, {false, 30}, {true, 90}}, true)) {
        EXPECT_FALSE(v.checkEnabled);
        EXPECT_FALSE(v.boxEnabled);
    }
}

TEST(SolverSelectorTest, SelectsText)
{
    // Ticked names are joined with ';' in row order, and no ticks give an empty text. FindSelector
    // matches the case exactly and returns -1 when nothing matches.
    EXPECT_EQ(SelectsText(kRows, {true, false, true, false, false, true}), "T_Total;N_Cycles;V_Total");
    EXPECT_EQ(SelectsText(kRows, {false, false, false, false, false, false}), "");
    EXPECT_EQ(FindSelector(kRows, "A_Range"), 4);
    EXPECT_EQ(FindSelector(kRows, "a_range"), -1);
    EXPECT_EQ(FindSelector(kRows, ""), -1);
}

TEST(SolverSelectorTest, TicksFromSelectsKeepOnlyConsistentNames)
{
    const std::vector<double> boxes{1, 10, 150, 4, 30, 90};
    struct Case {
        const char* text;
        std::vector<bool> ticked;
    };
    // Names may come in any order. Unknown names and empty pieces are skipped, and a repeated name
    // ticks once. In the second case the boxes say 1 h, yet 150 × 4 s is only 600 s, and T_Cycle
    // ends unticked.
    const Case cases[] = {
        {"", {false, false, false, false, false, false}},
        {"T_Total;N_Cycles;T_Cycle", {true, false, true, false, false, false}},
        {"T_Cycle;V_Total", {false, false, false, true, false, true}},
        {"V_Total;nothing;;T_Cycle", {false, false, false, true, false, true}},
        {"T_Total;T_Total", {true, false, false, false, false, false}},
        {";", {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CParamsSolver solver;
        EXPECT_EQ(TicksFromSelects(solver, kRows, c.text, boxes), c.ticked);
    }
}
