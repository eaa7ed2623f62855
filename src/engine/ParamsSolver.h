#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// Derives the values of a time-lapse program from the ones the user fixes.
// Fourteen parameters are tied by eight relations; fixing one parameter derives,
// depth first, every parameter that a relation with only one unknown member
// determines. A change is all or nothing: a zero divisor drops it.
//
// Parameters and relations point at each other and at their solver, so a solver
// is neither copied nor moved; its state passes to another solver with CopyState.
class CParamsSolver {
public:
    class Param;

    // One equation. It does not own its members.
    class ParamRelation {
    public:
        explicit ParamRelation(std::string name);

        // Links each parameter, in the given order, to this relation and this
        // relation to the parameter.
        void Add(std::initializer_list<Param*> params);

        std::string name;
        std::vector<Param*> members;
    };

    // One parameter. Each of the fourteen has its own class and its own rules.
    class Param {
    public:
        Param(CParamsSolver* owner, std::string name);
        Param(const Param&) = delete;
        Param& operator=(const Param&) = delete;

        // Fixes this parameter at v and derives what follows, on a working copy of
        // the owner that replaces the owner's state only when no rule met a zero
        // divisor. False: a zero divisor; the owner is unchanged.
        bool SetValue(double v);

        // Marks this parameter known and derives, depth first, every parameter
        // that follows from it. Raises std::runtime_error "div by zero".
        void Propagate();

        // Computes this parameter from the other members of r, one of its own
        // relations. False: undetermined, the value is left alone.
        // Raises std::runtime_error "div by zero".
        virtual bool Calc(const ParamRelation& r) = 0;

        double value = 0.0;
        std::vector<ParamRelation*> relations;
        CParamsSolver* owner;
        std::string name;
        bool known = false;
        bool fixed = false;

    protected:
        // Never deleted through a base pointer; the solver holds every parameter by value.
        ~Param() = default;
    };

    class CT_Total final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CN_Cycles final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CT_Video final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CA_Total final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CA_Cycle final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CV_Total final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CV_Cycle final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CA_Range final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CN_Swings final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CT_Cycle final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CT_Exposure final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CT_Settle final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CT_Move final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };
    class CFps final : public Param {
    public:
        using Param::Param;
        bool Calc(const ParamRelation& r) override;
    };

    static constexpr std::size_t kParamCount = 14;

    CParamsSolver();
    CParamsSolver(const CParamsSolver&) = delete;
    CParamsSolver& operator=(const CParamsSolver&) = delete;

    // The parameter of exactly that name (case-sensitive, untrimmed), or null.
    Param* GetParam(const std::string& name);

    // Copies every parameter's value, known and fixed flags from src to dst.
    static void CopyState(CParamsSolver& dst, const CParamsSolver& src);

    // The relations, then the parameters: this order is the order of
    // construction, lookup and copying, and the reverse one of destruction.
    ParamRelation g_tTC{"g_tTC"};
    ParamRelation g_t4{"g_t4"};
    ParamRelation g_aTC{"g_aTC"};
    ParamRelation g_avCycle{"g_avCycle"};
    ParamRelation g_vidFps{"g_vidFps"};
    ParamRelation g_avTotal{"g_avTotal"};
    ParamRelation g_avcEff{"g_avcEff"};
    ParamRelation g_swings{"g_swings"};

    CT_Total T_Total{this, "T_Total"};
    CN_Cycles N_Cycles{this, "N_Cycles"};
    CT_Video T_Video{this, "T_Video"};
    CA_Total A_Total{this, "A_Total"};
    CA_Cycle A_Cycle{this, "A_Cycle"};
    CV_Total V_Total{this, "V_Total"};
    CV_Cycle V_Cycle{this, "V_Cycle"};
    CA_Range A_Range{this, "A_Range"};
    CN_Swings N_Swings{this, "N_Swings"};
    CT_Cycle T_Cycle{this, "T_Cycle"};
    CT_Exposure T_Exposure{this, "T_Exposure"};
    CT_Settle T_Settle{this, "T_Settle"};
    CT_Move T_Move{this, "T_Move"};
    CFps Fps{this, "Fps"};
};

using ParamRelation = CParamsSolver::ParamRelation;
