// 判別（condition，value if yes，value if no）: the condition is the value of the
// first argument, decided as もし decides it.
#include "engine/vks.h"
#include "functions/func_args.h"
#include "language/conditions.h"

namespace vks {
namespace {

void functionChoose(Call& c) {
    VKS& e = c.engine;
    const QStringList a = functionArgs(c);
    const bool holds = evalCondition(e, 0, a.value(0));
    c.result = holds ? a.value(1) : a.value(2);
}
VKS_FUNCTION(44, functionChoose);

}  // namespace
}  // namespace vks
