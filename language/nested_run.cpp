/*
 * Runs a program text nested inside the running one. The outer program's lines, both line counters
 * and include map are saved, and the nested run starts with no includes and the second counter at
 * zero. Afterwards all of them are put back and prescan runs again.
 */
#include "language/nested_run.h"

#include "engine/host/run_hooks.h"
#include "engine/vks.h"

namespace vks {

void runNestedProgram(VKS& e, const QString& program, const QString& what) {
    // When the stack is exhausted, the error is reported and abort set, and nothing of the outer
    // program's state has been touched yet.
    if (e.stackExhausted()) {
        e.reportError(QStringLiteral("実行の入れ子が深すぎます。\\nスクリプトが自分自身を終わりなく実行していないか確認してください。\\n%1"),
                      Icon::Error, what, QString(), 1002);
        e.control().abort = true;
        e.control().state = 3;
        return;
    }
    const QStringList keptLines = e.programLines;
    const int keptCounters[2] = {e.lineCounter[0], e.lineCounter[1]};
    // A moved-from vector is valid but its contents are unspecified, so the clear that follows is
    // needed to start the nested run with no includes.
    std::vector<IncludeRange> keptIncludes = std::move(e.includeMap);
    e.includeMap.clear();
    e.lineCounter[1] = 0;
    ++e.control().nestedDepth;
    if (RunHooks::observer) RunHooks::observer->programEntered(e, what);
    e.run(program, 0, QString(), -1);
    if (RunHooks::observer) RunHooks::observer->programLeft(e);
    --e.control().nestedDepth;
    e.programLines = keptLines;
    e.includeMap = std::move(keptIncludes);
    // prescan runs only after the lines and include map are back, so what it builds matches the
    // outer program again.
    e.prescan();
    e.lineCounter[0] = keptCounters[0];
    e.lineCounter[1] = keptCounters[1];
}

}  // namespace vks
