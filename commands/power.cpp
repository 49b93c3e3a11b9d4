// The commands that end the session or the computer: 再起動, ログオフ, 強制終了,
// スタンバイ (and ウィンドウズを終了 in wait_end.cpp).
#include "commands/power_request.h"
#include "engine/vks.h"

namespace vks {

void requestPower(VKS&, PowerAction action) { powerControl().request(action); }

namespace {

bool namesTheSystem(const Call& c) { return c.statement.arg1 == u"ウィンドウズ"; }

void commandRestart(Call& c) {
    VKS& e = c.engine;
    if (namesTheSystem(c) && e.gate()) requestPower(e, PowerAction::Restart);
}
VKS_COMMAND(300, commandRestart);

void commandLogOff(Call& c) {
    VKS& e = c.engine;
    if (namesTheSystem(c) && e.gate()) requestPower(e, PowerAction::LogOff);
}
VKS_COMMAND(301, commandLogOff);

// Asks the security gate before it looks at its argument.
void commandForcedLogOff(Call& c) {
    VKS& e = c.engine;
    if (e.gate() && namesTheSystem(c)) requestPower(e, PowerAction::ForcedLogOff);
}
VKS_COMMAND(302, commandForcedLogOff);

void commandStandby(Call& c) {
    VKS& e = c.engine;
    if (namesTheSystem(c) && e.gate()) requestPower(e, PowerAction::Standby);
}
VKS_COMMAND(303, commandStandby);

}  // namespace
}  // namespace vks
