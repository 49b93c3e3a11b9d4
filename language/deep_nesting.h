// Blocks nested more deeply than the engine's stack holds.
#pragma once
#include <QString>

namespace vks {

class VKS;

// When the stack has no room for one more nested block: reports it, ends the run
// and answers true. `what` names the block (its statement).
bool nestedTooDeeply(VKS& e, const QString& what);

}  // namespace vks
