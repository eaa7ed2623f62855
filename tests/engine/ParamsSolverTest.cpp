/*
 * Tests CParamsSolver, which holds 14 named parameters linked by eight named relations, each
 * parameter listing its relations and each relation its members. Calc derives one parameter from
 * one relation's other members. It returns false when the result is undetermined, throws
 * runtime_error "div by zero" on a zero divisor, and throws Exception for a relation the parameter
 * is not in. SetValue fixes a given value and derives the others through the relations
 * depth-first. When any derivation fails it returns false and leaves the whole solver as it was.
 * Snapshot, Relation and NamesOf read a solver's state and links so tests can compare them bit for
 * bit and in order.
 */
#include "engine/ParamsSolver.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The order here is the order of Snapshot's arrays and of every all-parameter loop.
const std::array<std::string, 14> kParamNames = {
    "T_Total", "N_Cycles", "T_Video",    "A_Total",  "A_Cycle", "V_Total", "V_Cycle",
    "A_Range", "N_Swings", "T_Cycle",    "T_Exposure", "T_Settle", "T_Move", "Fps"};

// Built from the given solver's own members on each call, so the pointers it returns belong to
// that solver. at() throws for an unknown name.
ParamRelation& Relation(CParamsSolver& s, const std::string& name)
{
    const std::map<std::string, ParamRelation*> all = {
        {"g_tTC", &s.g_tTC},       {"g_t4", &s.g_t4},         {"g_aTC", &s.g_aTC},
        {"g_avCycle", &s.g_avCycle}, {"g_vidFps", &s.g_vidFps}, {"g_avTotal", &s.g_avTotal},
        {"g_avcEff", &s.g_avcEff}, {"g_swings", &s.g_swings}};
    return *all.at(name);
}

// Keeps the link order, so the comparisons check order as well as content.
std::vector<std::string> NamesOf(const std::vector<ParamRelation*>& relations)
{
    std::vector<std::string> names;
    for (const ParamRelation* r : relations) {
        names.push_back(r->name);
    }
    return names;
}

std::vector<std::string> NamesOf(const std::vector<CParamsSolver::Param*>& params)
{
    std::vector<std::string> names;
    for (const CParamsSolver::Param* p : params) {
        names.push_back(p->name);
    }
    return names;
}

// Every value (to the bit) and flag of a solver, to show that nothing changed.
struct Snapshot {
    explicit Snapshot(CParamsSolver& s)
    {
        for (std::size_t i = 0; i < kParamNames.size(); ++i) {
            const CParamsSolver::Param* p = s.GetParam(kParamNames[i]);
            std::memcpy(&bits[i], &p->value, sizeof bits[i]);
            known[i] = p->known;
            fixed[i] = p->fixed;
        }
    }
    // The defaulted comparison compares the three arrays element by element.
    bool operator==(const Snapshot&) const = default;

    std::array<unsigned long long, 14> bits{};
    std::array<bool, 14> known{};
    std::array<bool, 14> fixed{};
};

// Handlers are tried in order, so a misuse Exception is reported before the runtime_error handler
// can match. Any other exception type escapes to gtest as an uncaught failure.
void ExpectDivByZero(const std::function<void()>& f)
{
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const Exception&) {
        ADD_FAILURE() << "misuse error in place of a zero divisor";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "div by zero");
    }
}

} // namespace

// Both link directions are checked. Each parameter's relations and each relation's members must
// appear in the listed order and point into this solver.
TEST(ParamsSolver, NewSolverHasEveryParameterUnknownAndLinksMirrorTheEquations)
{
    CParamsSolver s;
    const std::map<std::string, std::vector<std::string>> relationsOf = {
        {"T_Total", {"g_tTC", "g_avTotal"}},
        {"N_Cycles", {"g_tTC", "g_aTC", "g_vidFps"}},
        {"T_Video", {"g_vidFps"}},
        {"A_Total", {"g_aTC", "g_avTotal", "g_swings"}},
        {"A_Cycle", {"g_aTC", "g_avCycle", "g_avcEff"}},
        {"V_Total", {"g_avTotal", "g_avcEff"}},
        {"V_Cycle", {"g_avCycle"}},
        {"A_Range", {"g_swings"}},
        {"N_Swings", {"g_swings"}},
        {"T_Cycle", {"g_tTC", "g_t4", "g_avcEff"}},
        {"T_Exposure", {"g_t4"}},
        {"T_Settle", {"g_t4"}},
        {"T_Move", {"g_t4", "g_avCycle"}},
        {"Fps", {"g_vidFps"}}};
    const std::map<std::string, std::vector<std::string>> membersOf = {
        {"g_tTC", {"T_Total", "N_Cycles", "T_Cycle"}},
        {"g_t4", {"T_Cycle", "T_Exposure", "T_Settle", "T_Move"}},
        {"g_aTC", {"A_Total", "N_Cycles", "A_Cycle"}},
        {"g_avCycle", {"A_Cycle", "T_Move", "V_Cycle"}},
        {"g_vidFps", {"N_Cycles", "T_Video", "Fps"}},
        {"g_avTotal", {"A_Total", "T_Total", "V_Total"}},
        {"g_avcEff", {"A_Cycle", "T_Cycle", "V_Total"}},
        {"g_swings", {"A_Total", "A_Range", "N_Swings"}}};

    for (const std::string& name : kParamNames) {
        SCOPED_TRACE(name);
        CParamsSolver::Param* p = s.GetParam(name);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->known);
        EXPECT_FALSE(p->fixed);
        EXPECT_EQ(p->owner, &s);
        EXPECT_EQ(NamesOf(p->relations), relationsOf.at(name));
        for (const ParamRelation* r : p->relations) {
            EXPECT_EQ(r, &Relation(s, r->name)) << "relation of another solver";
        }
    }
    for (const auto& [name, members] : membersOf) {
        SCOPED_TRACE(name);
        const ParamRelation& r = Relation(s, name);
        EXPECT_EQ(r.name, name);
        EXPECT_EQ(NamesOf(r.members), members);
        for (const CParamsSolver::Param* m : r.members) {
            EXPECT_EQ(m, s.GetParam(m->name)) << "member of another solver";
        }
    }
}

TEST(ParamsSolver, GetParamMatchesNamesExactly)
{
    CParamsSolver s;
    EXPECT_EQ(s.GetParam("T_Exposure"), &s.T_Exposure);
    EXPECT_EQ(s.GetParam("Fps"), &s.Fps);
    for (const std::string& name : kParamNames) {
        ASSERT_NE(s.GetParam(name), nullptr);
        EXPECT_EQ(s.GetParam(name)->name, name);
    }
    const std::vector<std::string> strangers = {
        "t_exposure", "FPS", "fps", "Fps ", " Fps", "", "g_tTC", "T_Exposur", std::string("Fps\0", 4), "T_Exposure2"};
    for (const std::string& name : strangers) {
        EXPECT_EQ(s.GetParam(name), nullptr) << '"' << name << '"';
    }
}

// The destination comes first. Every flag it had set is overwritten, including fixed on N_Cycles,
// while owner and relation pointers stay its own.
TEST(ParamsSolver, CopyStateCopiesValuesAndFlagsOnly)
{
    CParamsSolver src;
    src.N_Cycles.value = 300;
    src.N_Cycles.known = true;
    src.T_Cycle.value = 10;
    src.T_Cycle.known = true;
    src.T_Cycle.fixed = true;

    CParamsSolver dst;
    for (const std::string& name : kParamNames) {
        CParamsSolver::Param* p = dst.GetParam(name);
        p->value = 7;
        p->known = true;
        p->fixed = true;
    }
    CParamsSolver::CopyState(dst, src);

    EXPECT_EQ(Snapshot(dst), Snapshot(src));
    EXPECT_EQ(dst.N_Cycles.value, 300);
    EXPECT_TRUE(dst.N_Cycles.known);
    EXPECT_FALSE(dst.N_Cycles.fixed);
    EXPECT_TRUE(dst.T_Cycle.fixed);
    EXPECT_FALSE(dst.Fps.known);
    EXPECT_EQ(dst.T_Cycle.owner, &dst);
    EXPECT_EQ(dst.T_Cycle.relations.front(), &dst.g_tTC);
}

TEST(ParamsSolver, TwoSolversNeverShareState)
{
    CParamsSolver a;
    CParamsSolver b;
    const Snapshot before(b);
    // T_Total 100 and T_Cycle 10 derive N_Cycles = 100 / 10 = 10 through g_tTC.
    EXPECT_TRUE(a.T_Total.SetValue(100));
    EXPECT_TRUE(a.T_Cycle.SetValue(10));
    EXPECT_EQ(a.N_Cycles.value, 10);
    EXPECT_EQ(Snapshot(b), before);
}

// One rule of one parameter: the other members' values, then a value, an
// undetermined answer or a zero divisor.
struct Rule {
    const char* param;
    const char* relation;
    std::map<std::string, double> inputs;
    // expected is read only for Value.
    enum { Value, Undetermined, DivByZero } outcome;
    double expected;
};

// Used by gtest to describe a failing Rule by its parameter, relation and inputs.
void PrintTo(const Rule& rule, std::ostream* os)
{
    *os << rule.param << " from " << rule.relation;
    for (const auto& [name, v] : rule.inputs) {
        *os << ' ' << name << '=' << v;
    }
}

class CalcRule : public ::testing::TestWithParam<Rule> {};

TEST_P(CalcRule, ComputesFromTheOtherMembers)
{
    const Rule& rule = GetParam();
    CParamsSolver s;
    // Inputs are written as raw values without the known flag, so Calc reads values only.
    for (const auto& [name, v] : rule.inputs) {
        s.GetParam(name)->value = v;
    }
    CParamsSolver::Param* p = s.GetParam(rule.param);
    const ParamRelation& r = Relation(s, rule.relation);
    // The 42 marker shows that an undetermined result leaves the value untouched, and the final
    // checks show that Calc never sets known or fixed.
    p->value = 42;
    switch (rule.outcome) {
    case Rule::Value:
        EXPECT_TRUE(p->Calc(r));
        EXPECT_EQ(p->value, rule.expected);
        break;
    case Rule::Undetermined:
        EXPECT_FALSE(p->Calc(r));
        EXPECT_EQ(p->value, 42);
        break;
    case Rule::DivByZero:
        ExpectDivByZero([&] { p->Calc(r); });
        break;
    }
    EXPECT_FALSE(p->known);
    EXPECT_FALSE(p->fixed);
}

// Short names for the outcome column of the table below.
constexpr auto V = Rule::Value;
constexpr auto U = Rule::Undetermined;
constexpr auto Z = Rule::DivByZero;

// The cases show the bounds. N_Cycles and T_Cycle never fall below 1, e.g. 3 / 10 = 0.3 becomes 1
// and g_t4's sum 0.6 becomes 1. N_Cycles from g_aTC is A_Total / A_Cycle + 1, with -10 / 1 + 1 =
// -9 raised to 1. A_Cycle divides by N_Cycles - 1, so N_Cycles 1 gives 0 for A_Total 0 but a zero
// divisor for A_Total 10. A zero over zero gives 0 or 1 instead of an error, except N_Cycles from
// g_aTC, which is undetermined. T_Exposure may go negative.
INSTANTIATE_TEST_SUITE_P(
    ParamsSolver, CalcRule,
    ::testing::Values(
        Rule{"T_Total", "g_tTC", {{"N_Cycles", 300}, {"T_Cycle", 10}}, V, 3000},
        Rule{"T_Total", "g_avTotal", {{"A_Total", 90}, {"V_Total", 0.025}}, V, 90 / 0.025},
        Rule{"T_Total", "g_avTotal", {{"A_Total", 0}, {"V_Total", 0}}, V, 0},
        Rule{"T_Total", "g_avTotal", {{"A_Total", 5}, {"V_Total", 0}}, Z, 0},
        Rule{"N_Cycles", "g_tTC", {{"T_Total", 3600}, {"T_Cycle", 7}}, V, 3600.0 / 7},
        Rule{"N_Cycles", "g_tTC", {{"T_Total", 3}, {"T_Cycle", 10}}, V, 1},
        Rule{"N_Cycles", "g_tTC", {{"T_Total", 0}, {"T_Cycle", 0}}, V, 1},
        Rule{"N_Cycles", "g_tTC", {{"T_Total", 10}, {"T_Cycle", 0}}, Z, 0},
        Rule{"N_Cycles", "g_aTC", {{"A_Total", 90}, {"A_Cycle", 0.7}}, V, 90 / 0.7 + 1},
        Rule{"N_Cycles", "g_aTC", {{"A_Total", -10}, {"A_Cycle", 1}}, V, 1},
        Rule{"N_Cycles", "g_aTC", {{"A_Total", 0}, {"A_Cycle", 2}}, V, 1},
        Rule{"N_Cycles", "g_aTC", {{"A_Total", 0}, {"A_Cycle", 0}}, U, 0},
        Rule{"N_Cycles", "g_aTC", {{"A_Total", 5}, {"A_Cycle", 0}}, Z, 0},
        Rule{"N_Cycles", "g_vidFps", {{"T_Video", 10}, {"Fps", 25}}, V, 250},
        Rule{"N_Cycles", "g_vidFps", {{"T_Video", 0.02}, {"Fps", 25}}, V, 1},
        Rule{"T_Video", "g_vidFps", {{"N_Cycles", 301}, {"Fps", 30}}, V, 301.0 / 30},
        Rule{"T_Video", "g_vidFps", {{"N_Cycles", 0}, {"Fps", 0}}, V, 0},
        Rule{"T_Video", "g_vidFps", {{"N_Cycles", 300}, {"Fps", 0}}, Z, 0},
        Rule{"A_Total", "g_aTC", {{"N_Cycles", 181}, {"A_Cycle", 0.7}}, V, (181 - 1) * 0.7},
        Rule{"A_Total", "g_avTotal", {{"T_Total", 3600}, {"V_Total", 0.025}}, V, 3600 * 0.025},
        Rule{"A_Total", "g_swings", {{"A_Range", 120}, {"N_Swings", 2.5}}, V, 300},
        Rule{"A_Cycle", "g_aTC", {{"A_Total", 120}, {"N_Cycles", 600}}, V, 120.0 / 599},
        Rule{"A_Cycle", "g_aTC", {{"A_Total", 0}, {"N_Cycles", 1}}, V, 0},
        Rule{"A_Cycle", "g_aTC", {{"A_Total", 10}, {"N_Cycles", 1}}, Z, 0},
        Rule{"A_Cycle", "g_avCycle", {{"T_Move", 2}, {"V_Cycle", 1.5}}, V, 3},
        Rule{"A_Cycle", "g_avcEff", {{"T_Cycle", 6}, {"V_Total", 0.1}}, V, 6 * 0.1},
        Rule{"V_Total", "g_avTotal", {{"A_Total", 90}, {"T_Total", 3600}}, V, 90.0 / 3600},
        Rule{"V_Total", "g_avTotal", {{"A_Total", 0}, {"T_Total", 0}}, V, 0},
        Rule{"V_Total", "g_avTotal", {{"A_Total", 90}, {"T_Total", 0}}, Z, 0},
        Rule{"V_Total", "g_avcEff", {{"A_Cycle", 0.7}, {"T_Cycle", 6}}, V, 0.7 / 6},
        Rule{"V_Total", "g_avcEff", {{"A_Cycle", 3}, {"T_Cycle", 0}}, Z, 0},
        Rule{"V_Cycle", "g_avCycle", {{"A_Cycle", 0.7}, {"T_Move", 3}}, V, 0.7 / 3},
        Rule{"V_Cycle", "g_avCycle", {{"A_Cycle", 3}, {"T_Move", 0}}, Z, 0},
        Rule{"A_Range", "g_swings", {{"A_Total", 100}, {"N_Swings", 3}}, V, 100.0 / 3},
        Rule{"A_Range", "g_swings", {{"A_Total", 360}, {"N_Swings", 0}}, Z, 0},
        Rule{"N_Swings", "g_swings", {{"A_Total", 100}, {"A_Range", 30}}, V, 100.0 / 30},
        Rule{"N_Swings", "g_swings", {{"A_Total", 10}, {"A_Range", 40}}, V, 0.25},
        Rule{"N_Swings", "g_swings", {{"A_Total", 0}, {"A_Range", 0}}, V, 0},
        Rule{"N_Swings", "g_swings", {{"A_Total", 100}, {"A_Range", 0}}, Z, 0},
        Rule{"T_Cycle", "g_tTC", {{"T_Total", 3600}, {"N_Cycles", 7}}, V, 3600.0 / 7},
        Rule{"T_Cycle", "g_tTC", {{"T_Total", 100}, {"N_Cycles", 300}}, V, 1},
        Rule{"T_Cycle", "g_tTC", {{"T_Total", 0}, {"N_Cycles", 0}}, V, 1},
        Rule{"T_Cycle", "g_tTC", {{"T_Total", 3600}, {"N_Cycles", 0}}, Z, 0},
        Rule{"T_Cycle", "g_t4", {{"T_Exposure", 0.1}, {"T_Settle", 0.2}, {"T_Move", 2.2}}, V, (0.1 + 0.2) + 2.2},
        Rule{"T_Cycle", "g_t4", {{"T_Exposure", 0.2}, {"T_Settle", 0.1}, {"T_Move", 0.3}}, V, 1},
        Rule{"T_Cycle", "g_avcEff", {{"A_Cycle", 0.7}, {"V_Total", 0.1}}, V, 0.7 / 0.1},
        Rule{"T_Cycle", "g_avcEff", {{"A_Cycle", 0.05}, {"V_Total", 0.1}}, V, 1},
        Rule{"T_Cycle", "g_avcEff", {{"A_Cycle", 0}, {"V_Total", 0}}, V, 1},
        Rule{"T_Cycle", "g_avcEff", {{"A_Cycle", 3}, {"V_Total", 0}}, Z, 0},
        Rule{"T_Exposure", "g_t4", {{"T_Cycle", 0.7}, {"T_Settle", 0.1}, {"T_Move", 0.2}}, V, (0.7 - 0.1) - 0.2},
        Rule{"T_Exposure", "g_t4", {{"T_Cycle", 1}, {"T_Settle", 2}, {"T_Move", 0.5}}, V, -1.5},
        Rule{"T_Settle", "g_t4", {{"T_Cycle", 0.7}, {"T_Exposure", 0.1}, {"T_Move", 0.2}}, V, (0.7 - 0.1) - 0.2},
        Rule{"T_Move", "g_t4", {{"T_Cycle", 0.7}, {"T_Exposure", 0.1}, {"T_Settle", 0.2}}, V, (0.7 - 0.1) - 0.2},
        Rule{"T_Move", "g_avCycle", {{"A_Cycle", 0.7}, {"V_Cycle", 3}}, V, 0.7 / 3},
        Rule{"T_Move", "g_avCycle", {{"A_Cycle", 3}, {"V_Cycle", 0}}, Z, 0},
        Rule{"Fps", "g_vidFps", {{"N_Cycles", 300}, {"T_Video", 12}}, V, 25},
        Rule{"Fps", "g_vidFps", {{"N_Cycles", 0}, {"T_Video", 0}}, V, 0},
        Rule{"Fps", "g_vidFps", {{"N_Cycles", 300}, {"T_Video", 0}}, Z, 0}));

TEST(ParamsSolver, CalcRefusesARelationTheParameterIsNotIn)
{
    CParamsSolver s;
    // T_Video is not a member of g_tTC, nor T_Cycle of g_swings.
    EXPECT_THROW(s.T_Video.Calc(s.g_tTC), Exception);
    EXPECT_THROW(s.T_Cycle.Calc(s.g_swings), Exception);
}

// A sequence of changes on a new solver and the state it must end in. Parameters
// not listed are unknown and not fixed.
struct Change {
    const char* param;
    double value;
    // The return SetValue must give; false means the change is dropped.
    bool applied;
};
struct Expected {
    const char* param;
    double value;
    // True for given values, false for derived ones.
    bool fixed;
};
struct Scenario {
    const char* title;
    std::vector<Change> changes;
    // Must list every parameter known at the end; any other must be unknown and not fixed.
    std::vector<Expected> known;
};

void PrintTo(const Scenario& sc, std::ostream* os)
{
    for (const Change& c : sc.changes) {
        *os << c.param << '=' << c.value << ' ';
    }
}

class SetValueScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(SetValueScenario, DerivesDepthFirst)
{
    const Scenario& sc = GetParam();
    CParamsSolver s;
    for (const Change& c : sc.changes) {
        // Each change's return is checked, but later changes still run after a mismatch.
        EXPECT_EQ(s.GetParam(c.param)->SetValue(c.value), c.applied) << c.param << " = " << c.value;
    }
    for (const std::string& name : kParamNames) {
        SCOPED_TRACE(name);
        const CParamsSolver::Param* p = s.GetParam(name);
        const Expected* e = nullptr;
        for (const Expected& k : sc.known) {
            if (name == k.param) {
                e = &k;
            }
        }
        if (e == nullptr) {
            EXPECT_FALSE(p->known);
            EXPECT_FALSE(p->fixed);
            continue;
        }
        EXPECT_TRUE(p->known);
        EXPECT_EQ(p->fixed, e->fixed);
        // Exact equality, so derived values must match the same arithmetic order as written in the
        // scenarios, e.g. 120.0 / 599 / 6.
        EXPECT_EQ(p->value, e->value);
    }
}

// In CycleTimeFromItsParts, 30 + 0.5 + 1.5 gives T_Cycle 32, and V_Cycle 2 times T_Move 1.5 gives
// A_Cycle 3. T_Total 3200 / 32 gives 100 cycles, A_Total (100 - 1) * 3 = 297 and V_Total 3 / 32.
// In ZeroCountThenTotalTimeIsDropped, T_Cycle from g_tTC would divide 600 by N_Cycles 0, so the
// change is rejected. In GivenCycleTimeIsNotBounded, the lower bound of 1 applies only to derived
// cycle times.
INSTANTIATE_TEST_SUITE_P(
    ParamsSolver, SetValueScenario,
    ::testing::Values(
        Scenario{"AstroPageVideoLength",
                 {{"Fps", 30, true}, {"T_Cycle", 10, true}, {"T_Video", 10, true}},
                 {{"Fps", 30, true}, {"T_Cycle", 10, true}, {"T_Video", 10, true},
                  {"N_Cycles", 300, false}, {"T_Total", 3000, false}}},
        // V_Total comes from g_avcEff inside A_Cycle's walk, before A_Total reaches g_avTotal.
        Scenario{"SwingProgramDepthFirst",
                 {{"Fps", 30, true}, {"N_Swings", 1, true}, {"T_Total", 3600, true},
                  {"T_Cycle", 6, true}, {"A_Range", 120, true}},
                 {{"Fps", 30, true}, {"N_Swings", 1, true}, {"T_Total", 3600, true},
                  {"T_Cycle", 6, true}, {"A_Range", 120, true}, {"N_Cycles", 600, false},
                  {"T_Video", 20, false}, {"A_Total", 120, false}, {"A_Cycle", 120.0 / 599, false},
                  {"V_Total", 120.0 / 599 / 6, false}}},
        Scenario{"DerivedCycleTimeAtLeastOne",
                 {{"T_Total", 100, true}, {"N_Cycles", 300, true}},
                 {{"T_Total", 100, true}, {"N_Cycles", 300, true}, {"T_Cycle", 1, false}}},
        Scenario{"ZeroTotalTimeGivesOneCycle",
                 {{"T_Cycle", 5, true}, {"T_Total", 0, true}},
                 {{"T_Cycle", 5, true}, {"T_Total", 0, true}, {"N_Cycles", 1, false}}},
        Scenario{"NoAnglesLeaveTheCountOpen",
                 {{"A_Total", 0, true}, {"A_Cycle", 0, true}},
                 {{"A_Total", 0, true}, {"A_Cycle", 0, true}}},
        Scenario{"ZeroCountThenTotalTimeIsDropped",
                 {{"Fps", 30, true}, {"N_Cycles", 0, true}, {"T_Total", 600, false}},
                 {{"Fps", 30, true}, {"N_Cycles", 0, true}, {"T_Video", 0, false}}},
        Scenario{"OnePhotoCannotTurnAnAngle",
                 {{"N_Cycles", 1, true}, {"A_Total", 10, false}},
                 {{"N_Cycles", 1, true}}},
        Scenario{"OnePhotoWithNoAngle",
                 {{"N_Cycles", 1, true}, {"A_Total", 0, true}},
                 {{"N_Cycles", 1, true}, {"A_Total", 0, true}, {"A_Cycle", 0, false}}},
        Scenario{"FixingADerivedParameterKeepsTheOthers",
                 {{"T_Cycle", 6, true}, {"V_Total", 0, true}, {"A_Cycle", 2, true}},
                 {{"T_Cycle", 6, true}, {"V_Total", 0, true}, {"A_Cycle", 2, true}}},
        Scenario{"GivenCycleTimeIsNotBounded",
                 {{"T_Cycle", 0.5, true}},
                 {{"T_Cycle", 0.5, true}}},
        Scenario{"CycleTimeFromItsParts",
                 {{"T_Exposure", 30, true}, {"T_Settle", 0.5, true}, {"T_Move", 1.5, true},
                  {"V_Cycle", 2, true}, {"T_Total", 3200, true}},
                 {{"T_Exposure", 30, true}, {"T_Settle", 0.5, true}, {"T_Move", 1.5, true},
                  {"T_Cycle", 32, false}, {"V_Cycle", 2, true}, {"A_Cycle", 3, false},
                  {"T_Total", 3200, true}, {"N_Cycles", 100, false}, {"A_Total", 297, false},
                  {"V_Total", 3.0 / 32, false}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.title); });

TEST(ParamsSolver, DroppedChangeLeavesEveryValueAndFlag)
{
    CParamsSolver s;
    ASSERT_TRUE(s.N_Swings.SetValue(2));
    ASSERT_TRUE(s.N_Cycles.SetValue(1));
    const Snapshot before(s);
    // A_Range derives A_Total = 10 in the working copy, whose A_Cycle then meets N_Cycles - 1 = 0.
    EXPECT_FALSE(s.A_Range.SetValue(5));
    EXPECT_EQ(Snapshot(s), before);
    EXPECT_FALSE(s.A_Range.known);
    EXPECT_FALSE(s.A_Range.fixed);
    EXPECT_FALSE(s.A_Total.known);
}

// Calling Propagate directly lets the zero divisor out as an exception; SetValue reports the same
// failure by returning false.
TEST(ParamsSolver, PropagateRaisesDivByZero)
{
    CParamsSolver s;
    s.N_Cycles.value = 1;
    s.N_Cycles.known = true;
    s.A_Total.value = 10;
    ExpectDivByZero([&] { s.A_Total.Propagate(); });
}

TEST(ParamsSolver, GivenValuesAreUsedUnchanged)
{
    // The values include a negative, both zero signs, a huge value and NaN. None is checked or
    // changed, and memcmp compares each bit for bit.
    const double odd[] = {-3.5, 0.0, -0.0, 1e300, std::numeric_limits<double>::quiet_NaN()};
    for (double v : odd) {
        // A new solver on each pass keeps an earlier fixed N_Swings from affecting the next value.
        CParamsSolver s;
        EXPECT_TRUE(s.N_Swings.SetValue(v));
        EXPECT_EQ(std::memcmp(&s.N_Swings.value, &v, sizeof v), 0) << v;
        EXPECT_TRUE(s.N_Swings.known);
        EXPECT_TRUE(s.N_Swings.fixed);
    }
}
