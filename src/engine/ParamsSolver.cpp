/*
 * Implements the solver. The constructor wires each relation to its member parameters and each
 * parameter to its relations. SetValue copies the owner's state into a fresh working solver, fixes
 * the named parameter there and propagates. Propagate visits each relation of a newly known
 * parameter; when exactly one member is still unknown, it asks that member's Calc to solve for it
 * from the others, then recurses from it. A "div by zero" runtime_error from Guarded or DivByZero
 * throws the working copy away and leaves the owner as it was, while other exceptions pass
 * through. Parameters are paired between solvers by position through InSolverOrder.
 */
#include "engine/ParamsSolver.h"

#include "foundation/Exception.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// SetValue recognises the failure by comparing what() with this text, so only errors with exactly
// this message become a false return.
constexpr std::string_view kDivByZero = "div by zero";

[[noreturn]] void DivByZero()
{
    throw std::runtime_error(std::string(kDivByZero));
}

// a / b, where a zero numerator makes 0 whatever the divisor.
double Guarded(double a, double b)
{
    // A zero numerator wins over a zero divisor: Guarded(0, 0) is 0, while Guarded(5, 0) throws.
    if (a == 0.0) {
        return 0.0;
    }
    if (b == 0.0) {
        DivByZero();
    }
    return a / b;
}

// Counts and cycle times derived from others never drop below 1.
double AtLeast1(double x)
{
    // 0.25 becomes 1, and 3.5 stays 3.5.
    return x <= 1.0 ? 1.0 : x;
}

// The parameters of a solver in solver order, the order of lookup and copying.
template <class P, class Solver>
std::array<P*, CParamsSolver::kParamCount> InSolverOrder(Solver& s)
{
    // Both the const and non-const forms list the fourteen members in one order, so CopyState can
    // pair them by index.
    return {&s.T_Total, &s.N_Cycles, &s.T_Video, &s.A_Total, &s.A_Cycle, &s.V_Total, &s.V_Cycle,
            &s.A_Range, &s.N_Swings, &s.T_Cycle, &s.T_Exposure, &s.T_Settle, &s.T_Move, &s.Fps};
}

[[noreturn]] void NotItsRelation(const CParamsSolver::Param& p, const ParamRelation& r)
{
    // Its message differs from the div-by-zero text, so it always leaves SetValue.
    throw Exception(r.name + " is not a relation of " + p.name);
}

} // namespace

ParamRelation::ParamRelation(std::string name) : name(std::move(name)) {}

void ParamRelation::Add(std::initializer_list<Param*> params)
{
    for (Param* p : params) {
        // Links both sides; the member order is the order Propagate scans for an unknown.
        p->relations.push_back(this);
        members.push_back(p);
    }
}

CParamsSolver::Param::Param(CParamsSolver* owner, std::string name) : owner(owner), name(std::move(name)) {}

bool CParamsSolver::Param::SetValue(double v)
{
    // A full solver with its own relations; only the value, known and fixed flags come from the
    // owner.
    CParamsSolver work;
    CopyState(work, *owner);
    // Always found, because both solvers carry the same fourteen names.
    Param* q = work.GetParam(name);
    q->value = v;
    q->fixed = true;
    try {
        q->Propagate();
    } catch (const std::runtime_error& e) {
        // A const char* compared with a string_view compares the text, not the pointer.
        if (e.what() != kDivByZero) {
            throw;
        }
        return false;
    }
    // Reached only when propagation finished without a zero divisor.
    CopyState(*owner, work);
    return true;
}

void CParamsSolver::Param::Propagate()
{
    // Marked before the scan, so this parameter counts as known in its own relations and is never
    // solved again. Parameters already known in the copied state are never recomputed.
    known = true;
    for (ParamRelation* r : relations) {
        Param* unknown = nullptr;
        bool several = false;
        for (Param* m : r->members) {
            if (m->known) {
                continue;
            }
            if (unknown != nullptr) {
                several = true;
                break;
            }
            unknown = m;
        }
        // Recursion is depth first: the newly derived parameter's relations are worked through
        // before this parameter's remaining ones, which then see it as known. When Calc returns
        // false, the member stays unknown and nothing follows from it.
        if (unknown != nullptr && !several && unknown->Calc(*r)) {
            unknown->Propagate();
        }
    }
}

bool CParamsSolver::CT_Total::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_tTC) {
        value = s.N_Cycles.value * s.T_Cycle.value;
    } else if (&r == &s.g_avTotal) {
        value = Guarded(s.A_Total.value, s.V_Total.value);
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CN_Cycles::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_tTC) {
        // 100 s total in 4 s cycles gives 25 cycles.
        value = AtLeast1(Guarded(s.T_Total.value, s.T_Cycle.value));
    } else if (&r == &s.g_aTC) {
        // No angle to turn in cycles of no angle leaves the count open.
        const double total = s.A_Total.value;
        const double cycle = s.A_Cycle.value;
        if (total == 0.0) {
            if (cycle == 0.0) {
                return false;
            }
            value = 1.0;
        } else {
            if (cycle == 0.0) {
                DivByZero();
            }
            // Cycles count positions including the first, so 90 degrees in 30-degree steps gives
            // 90 / 30 + 1 = 4.
            value = AtLeast1(total / cycle + 1.0);
        }
    } else if (&r == &s.g_vidFps) {
        // 10 s of video at 25 fps gives 250 cycles.
        value = AtLeast1(s.T_Video.value * s.Fps.value);
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CT_Video::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_vidFps) {
        NotItsRelation(*this, r);
    }
    value = Guarded(s.N_Cycles.value, s.Fps.value);
    return true;
}

bool CParamsSolver::CA_Total::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_aTC) {
        // The inverse of the count rule: 4 cycles of 30 degrees turn (4 - 1) * 30 = 90 degrees.
        value = (s.N_Cycles.value - 1.0) * s.A_Cycle.value;
    } else if (&r == &s.g_avTotal) {
        value = s.T_Total.value * s.V_Total.value;
    } else if (&r == &s.g_swings) {
        value = s.A_Range.value * s.N_Swings.value;
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CA_Cycle::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_aTC) {
        // With one cycle the divisor is 0, so this throws unless A_Total is 0.
        value = Guarded(s.A_Total.value, s.N_Cycles.value - 1.0);
    } else if (&r == &s.g_avCycle) {
        value = s.T_Move.value * s.V_Cycle.value;
    } else if (&r == &s.g_avcEff) {
        value = s.T_Cycle.value * s.V_Total.value;
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CV_Total::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_avTotal) {
        value = Guarded(s.A_Total.value, s.T_Total.value);
    } else if (&r == &s.g_avcEff) {
        value = Guarded(s.A_Cycle.value, s.T_Cycle.value);
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CV_Cycle::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_avCycle) {
        NotItsRelation(*this, r);
    }
    value = Guarded(s.A_Cycle.value, s.T_Move.value);
    return true;
}

bool CParamsSolver::CA_Range::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_swings) {
        NotItsRelation(*this, r);
    }
    value = Guarded(s.A_Total.value, s.N_Swings.value);
    return true;
}

bool CParamsSolver::CN_Swings::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_swings) {
        NotItsRelation(*this, r);
    }
    value = Guarded(s.A_Total.value, s.A_Range.value);
    return true;
}

bool CParamsSolver::CT_Cycle::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_tTC) {
        value = AtLeast1(Guarded(s.T_Total.value, s.N_Cycles.value));
    } else if (&r == &s.g_t4) {
        // The sum of exposure, settle and move, held to at least 1 s.
        value = AtLeast1((s.T_Exposure.value + s.T_Settle.value) + s.T_Move.value);
    } else if (&r == &s.g_avcEff) {
        value = AtLeast1(Guarded(s.A_Cycle.value, s.V_Total.value));
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CT_Exposure::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_t4) {
        NotItsRelation(*this, r);
    }
    // Unlike T_Cycle, the three parts of g_t4 are not held to at least 1.
    value = (s.T_Cycle.value - s.T_Settle.value) - s.T_Move.value;
    return true;
}

bool CParamsSolver::CT_Settle::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_t4) {
        NotItsRelation(*this, r);
    }
    value = (s.T_Cycle.value - s.T_Exposure.value) - s.T_Move.value;
    return true;
}

bool CParamsSolver::CT_Move::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r == &s.g_t4) {
        value = (s.T_Cycle.value - s.T_Exposure.value) - s.T_Settle.value;
    } else if (&r == &s.g_avCycle) {
        value = Guarded(s.A_Cycle.value, s.V_Cycle.value);
    } else {
        NotItsRelation(*this, r);
    }
    return true;
}

bool CParamsSolver::CFps::Calc(const ParamRelation& r)
{
    const CParamsSolver& s = *owner;
    if (&r != &s.g_vidFps) {
        NotItsRelation(*this, r);
    }
    value = Guarded(s.N_Cycles.value, s.T_Video.value);
    return true;
}

CParamsSolver::CParamsSolver()
{
    // Each parameter's relations keep the order of these calls, and Propagate visits them in that
    // order; N_Cycles, for one, has g_tTC, g_aTC, then g_vidFps.
    g_tTC.Add({&T_Total, &N_Cycles, &T_Cycle});
    g_t4.Add({&T_Cycle, &T_Exposure, &T_Settle, &T_Move});
    g_aTC.Add({&A_Total, &N_Cycles, &A_Cycle});
    g_avCycle.Add({&A_Cycle, &T_Move, &V_Cycle});
    g_vidFps.Add({&N_Cycles, &T_Video, &Fps});
    g_avTotal.Add({&A_Total, &T_Total, &V_Total});
    g_avcEff.Add({&A_Cycle, &T_Cycle, &V_Total});
    g_swings.Add({&A_Total, &A_Range, &N_Swings});
}

CParamsSolver::Param* CParamsSolver::GetParam(const std::string& name)
{
    for (Param* p : InSolverOrder<Param>(*this)) {
        if (p->name == name) {
            return p;
        }
    }
    return nullptr;
}

void CParamsSolver::CopyState(CParamsSolver& dst, const CParamsSolver& src)
{
    const auto from = InSolverOrder<const Param>(src);
    const auto to = InSolverOrder<Param>(dst);
    for (std::size_t i = 0; i < kParamCount; ++i) {
        // Only state is copied; relations and owner pointers stay dst's own.
        to[i]->value = from[i]->value;
        to[i]->known = from[i]->known;
        to[i]->fixed = from[i]->fixed;
    }
}
