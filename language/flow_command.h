// Commands that change where the line walk goes (繰り返, 抜ける, 飛べ, 分岐, もし
// through 命令) return a Completion; the command table's handlers return
// nothing, so the completion rides back in VKS::control().handlerCompletion, which the
// statement runner takes as soon as the handler returns.
#pragma once
#include "engine/vks.h"
#include "language/completion.h"

namespace vks {

using FlowHandler = Completion (*)(VKS&);

template <FlowHandler F>
void runFlowCommand(VKS& e) {
    e.control().handlerCompletion = F(e);
}

}  // namespace vks

#define VKS_FLOW_COMMAND(code, fn) VKS_COMMAND(code, ::vks::runFlowCommand<fn>)
