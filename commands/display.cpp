// 表示: a message box, or a window shown by name.
#include "engine/vks.h"
#include "language/numbers.h"
#include "language/variables.h"

namespace vks {
namespace {

const QString kWindowKinds[] = {
    QStringLiteral("ウィンドウ"),     QStringLiteral("フルスクリーン"),   QStringLiteral("固定ウィンドウ"),
    QStringLiteral("縁無しウィンドウ"), QStringLiteral("ツールウィンドウ"), QStringLiteral("固定ツールウィンドウ"),
};

bool namesWindow(const QString& subject) {
    if (subject.contains(u'の')) return false;
    for (const QString& kind : kWindowKinds) {
        if (subject.startsWith(kind)) return true;
    }
    return false;
}

void commandShow(Call& c) {
    VKS& e = c.engine;
    QString subject = c.statement.arg1;
    if (subject.isEmpty()) subject = extractArg(c.statement, QStringLiteral("と"));
    c.statement.arg3 = QStringLiteral("で");
    extractArgs(c.statement, {&c.statement.arg3});
    const QString style = c.statement.arg3;
    // A variable or function whose name begins like a window kind (ウィンドウ幅,
    // ウィンドウズフォルダ) is a value to show, not a window.
    const bool window = namesWindow(subject) && !variableText(e, subject) && !functionTable().find(subject);
    if (!window) {
        const QString message = e.evalArg(subject);
        if (e.control().abort) return;  // the run was ended while the value was evaluated
        const int number = style.isEmpty() ? 0 : toInt32(toNumber(e.evalWithTable(201, style)));
        if (e.ui) e.ui->messageBox(message, e.settings().title, number);
        return;
    }
    if (!e.objects->showWindow(e, subject, c.statement.arg2 == u"常に手前", style == u"モーダル")) {
        e.reportError(999, Icon::Error, QStringLiteral("ウィンドウ「%1」を表示できません。").arg(subject));
    }
}
VKS_COMMAND(1, commandShow);

}  // namespace
}  // namespace vks
