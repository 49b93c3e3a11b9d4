// What the engine keeps of texts it has read, so that reading them again costs
// nothing: value texts, arithmetic texts, plain names, conditions, argument
// lists and statements as read (language/plans.h), and loop and procedure
// bodies in compiled form (language/compiled_body.h). VKS::plans().
#pragma once
#include <memory>

namespace vks {

struct ExprPlan;
struct ArithmeticPlan;
struct NameRef;
struct ConditionPlans;
struct ArgumentsPlan;
struct StatementPlan;
struct CompiledBodies;
template <typename Plan>
class PlanCache;

struct PlanCaches {
    PlanCaches();
    ~PlanCaches();
    PlanCaches(const PlanCaches&) = delete;
    PlanCaches& operator=(const PlanCaches&) = delete;

    std::unique_ptr<PlanCache<ExprPlan>> expr;
    std::unique_ptr<PlanCache<ArithmeticPlan>> arithmetic;
    std::unique_ptr<PlanCache<NameRef>> names;
    std::unique_ptr<ConditionPlans> conditions;
    std::unique_ptr<PlanCache<ArgumentsPlan>> arguments;
    std::unique_ptr<PlanCache<StatementPlan>> statements;
    std::unique_ptr<CompiledBodies> bodies;
};

}  // namespace vks
