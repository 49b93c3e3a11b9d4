/*
 * Checks that the engine's stack has room for one more nested block, and when it has none, ends
 * the run after one report.
 */
#include "language/deep_nesting.h"

#include "engine/vks.h"

namespace vks {

bool nestedTooDeeply(VKS& e, const QString& what) {
    if (!e.stackExhausted()) return false;
    if (e.control().abort) return true;  // reported already; the run is ending
    e.reportError(QStringLiteral("入れ子が深すぎます。\\n「もし」「繰り返す」「分岐」の中に、終わりのない入れ子を作っていないか確認してください。\\n%1"),
                  Icon::Error, what, QString(), 1003);
    e.control().abort = true;
    // State 3 is also what reportError sets when the user cancels an error box.
    e.control().state = 3;
    return true;
}

}  // namespace vks
