// Ending the session or the computer: the one operation behind ウィンドウズを終了,
// 再起動, ログオフ, 強制終了 and スタンバイ.
//
// The system's implementation asks systemd-logind over D-Bus; polkit decides, and
// a refused or impossible request simply does nothing. With the environment
// variable VAKUSU_POWER set to "fake" (the test runners set it), requests are
// only written to stdout as "power request: NAME" and nothing else happens.
#pragma once
#include <memory>

namespace vks {

// The numbers are the ones scripts have always used for these ways.
enum class PowerAction { LogOff = 0, ShutDown = 1, Restart = 2, Standby = 3, ForcedLogOff = 4 };

class PowerControl {
public:
    virtual ~PowerControl() = default;
    // Hands the request to the system; false when it was refused or is unavailable.
    virtual bool request(PowerAction action) = 0;
};

// The process's power control, chosen on first use.
PowerControl& powerControl();
// Replaces it (unit tests); nullptr returns to the default choice.
void setPowerControl(std::unique_ptr<PowerControl> control);

const char* powerActionName(PowerAction action);

}  // namespace vks
