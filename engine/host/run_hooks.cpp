/*
 * Forwards run events to the one process-wide RunObserver when one is attached; otherwise each
 * call does nothing.
 */
#include "engine/host/run_hooks.h"

#include "engine/vks.h"

namespace vks {

bool observeLine(VKS& engine, int index) {
    if (RunHooks::observer) RunHooks::observer->beforeLine(engine, index);
    // Stopping is read after the observer returns, so a stop requested inside beforeLine ends the
    // run before the line.
    return engine.stopping();
}

void observeProcedureEntered(VKS& engine, int firstLine, const std::vector<VariableStore>& frames, size_t callerSlot) {
    if (RunHooks::observer) RunHooks::observer->procedureEntered(engine, firstLine, frames, callerSlot);
}

void observeProcedureLeft(VKS& engine) {
    if (RunHooks::observer) RunHooks::observer->procedureLeft(engine);
}

}  // namespace vks
