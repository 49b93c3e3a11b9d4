// How a run goes: whether it is ending, the engine's state and the kind of run
// (VKS::control()).
#pragma once
#include <QtGlobal>

#include "language/completion.h"

namespace vks {

struct RunControl {
    bool stop = false;    // 終了: ends the current (possibly nested) program
    bool abort = false;   // Cancel in an error report, DoStop: ends everything
    int state = 1;        // 0 running, 1 ended, 2 paused, 3 ended by an error
    int mode = 2;         // 0 a host without a debugger, 1 a debugger or editor attached,
                          // 2 a script, 3 a packaged program
    // Every line runs through the plain line walk: no compiled bodies and none of
    // the shortcuts that decide a line or a value without it. Read once from
    // VAKUSU_PLAIN_WALK=1; the tests run every script both ways.
    const bool plainWalk = qEnvironmentVariableIntValue("VAKUSU_PLAIN_WALK") == 1;
    int nestedDepth = 0;  // programs run inside the running one (実行, 日本語処理)
    bool keepOpen = false;  // 閉じない: the next close the user starts is cancelled
};

}  // namespace vks
