/*
 * Creates every plan cache empty, each owned through a unique pointer. The destructor is defined
 * here, where the cached plan types are complete, so the header can leave them declared only.
 */
#include "engine/plan_caches.h"

#include "language/compiled_body.h"
#include "language/plans.h"

namespace vks {

PlanCaches::PlanCaches()
    : expr(std::make_unique<PlanCache<ExprPlan>>()),
      arithmetic(std::make_unique<PlanCache<ArithmeticPlan>>()),
      names(std::make_unique<PlanCache<NameRef>>()),
      conditions(std::make_unique<ConditionPlans>()),
      arguments(std::make_unique<PlanCache<ArgumentsPlan>>()),
      statements(std::make_unique<PlanCache<StatementPlan>>()),
      bodies(std::make_unique<CompiledBodies>()) {}

PlanCaches::~PlanCaches() = default;

}  // namespace vks
