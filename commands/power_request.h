// Hands a request to end the session or the computer to the platform.
#pragma once
#include "platform/power.h"

namespace vks {

class VKS;

// The caller has passed the security gate.
void requestPower(VKS& engine, PowerAction action);

}  // namespace vks
