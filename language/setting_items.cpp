// Setting items: assignments to the words of the setting table.
#include "engine/vks.h"
#include "language/lists.h"

namespace vks {
namespace {

// タイトルは　TEXT
void settingTitle(VKS& e) {
    e.scriptTitle = e.evalArg(e.stmt.arg1);
    if (e.ui) e.ui->setApplicationTitle(e.scriptTitle);
}
VKS_SETTING(4, settingTitle);

// ここだけの変数は　A、B: local variables of the running procedure.
void settingLocalVariables(VKS& e) {
    if (!e.inProcedure()) {
        e.reportError(QStringLiteral("「ここだけの変数」は、手順の中でのみ有効です。\\nVakusuではグローバル変数の宣言は、必要ありません。"),
                      Icon::Error);
        return;
    }
    const QString names = e.evalList(e.stmt.arg1, false);
    for (const QString& raw : splitList(names)) {
        const QString name = trimSpaces(unescapeListItem(raw));
        if (name.isEmpty() || e.locals.find(name)) continue;
        e.locals.insert(name, QString());
    }
}
VKS_SETTING(35, settingLocalVariables);

}  // namespace
}  // namespace vks
