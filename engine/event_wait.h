// Waiting while events are processed (待て, 待機, and any command that waits for
// something while the script's event procedures may run). A wait runs a local
// event loop, never a busy loop. Waits nest (an event procedure may wait in
// turn); a stop request ends every one of them at once.
#pragma once
#include <QtGlobal>
#include <functional>

namespace vks {

class VKS;

// Processes events until `milliseconds` have passed (a negative value: no
// deadline), until `done` answers true, or until the run is stopped. `done` is
// asked at every pass (about every `passMilliseconds`). Returns true when the
// deadline passed or `done` answered true, false when the run was stopped.
bool waitWithEvents(VKS& engine, qint64 milliseconds, const std::function<bool()>& done = {},
                    int passMilliseconds = 20);

// Makes every active wait look at the engine's flags now. Whoever sets the stop
// flags calls it (終了, DoStop).
void wakeWaits();

}  // namespace vks
