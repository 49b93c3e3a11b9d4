// Waiting and ending: 待て, 休憩, 待機, 終了, 閉じない, 報告.
#include <QCoreApplication>

#include "commands/power_request.h"
#include "engine/event_wait.h"
#include "engine/vks.h"
#include "engine/host/engine_host.h"
#include "language/numbers.h"

namespace vks {
namespace {

void processEventsOnce(VKS& e) {
    if (e.ui) e.ui->processEvents();
    else if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// 待て: waits the given number of seconds (fractions allowed) while events are
// processed; a stop request ends the wait at once.
void commandWait(Call& c) {
    VKS& e = c.engine;
    if (c.statement.arg1.isEmpty()) {
        e.reportError(36, Icon::Warning);
        return;
    }
    const QString value = e.evalArg(c.statement.arg1);
    if (!isNumeric(value)) return;
    const double seconds = toNumber(value);
    if (!(seconds > 0)) {
        processEventsOnce(e);
        return;
    }
    // About 30 years at most: beyond that every wait is the same.
    const qint64 ms = qint64(std::llround(std::min(seconds, 1.0e9) * 1000));
    waitWithEvents(e, ms, {}, 10);
}
VKS_COMMAND(6, commandWait);

// 休憩: lets pending events be processed once.
void commandBreather(Call& c) {
    VKS& e = c.engine;
    processEventsOnce(e);
}
VKS_COMMAND(7, commandBreather);

// 待機: processes events until the run is stopped. When nothing can raise an
// event any more (no window the user can close, no running timer; always so
// in the console) nothing could ever stop the wait: the run ends here, as when
// the user closes the last window.
void commandIdle(Call& c) {
    VKS& e = c.engine;
    waitWithEvents(e, -1, [&e] { return !e.objects->eventsPossible(e); }, 20);
    if (!e.stopping()) e.control().stop = true;
}
VKS_COMMAND(11, commandIdle);

// 終了: ends the program (a nested program ends alone); ウィンドウズを終了 shuts
// the computer down; any other argument does nothing.
void commandEnd(Call& c) {
    VKS& e = c.engine;
    if (c.statement.arg1.isEmpty()) {
        e.control().stop = true;
        wakeWaits();
        return;
    }
    if (c.statement.arg1 == u"ウィンドウズ" && e.gate()) requestPower(e, PowerAction::ShutDown);
}
VKS_COMMAND(10, commandEnd);

// 閉じない: the next close that the user starts is cancelled (the window's
// close handling reads and clears the flag).
void commandKeepOpen(Call& c) {
    VKS& e = c.engine;
    e.control().keepOpen = true;
}
VKS_COMMAND(28, commandKeepOpen);

// 報告: hands the value to the debugging host, when one is attached; otherwise nothing.
void commandReport(Call& c) {
    VKS& e = c.engine;
    if (e.control().mode != 1 || !e.host) return;
    const QString value = e.evalArg(c.statement.arg1);
    e.host->notify(QStringLiteral("報告"), value);  // the host's cancel answer does not matter here
}
VKS_COMMAND(37, commandReport);

}  // namespace
}  // namespace vks
