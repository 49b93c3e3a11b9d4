// Commands that change where the line walk goes (繰り返, 抜ける, 飛べ, 分岐, もし
// through 命令) return a Completion, which goes back in the call.
#pragma once
#include "engine/vks.h"
#include "language/call.h"
#include "language/completion.h"

namespace vks {

using FlowHandler = Completion (*)(Call&);

template <FlowHandler F>
void runFlowCommand(Call& call) {
    call.completion = F(call);
}

}  // namespace vks

#define VKS_FLOW_COMMAND(code, fn) VKS_COMMAND(code, ::vks::runFlowCommand<fn>)
