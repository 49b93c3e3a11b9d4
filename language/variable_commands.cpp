// Commands that work on variables: 入れ, 計算, 足せ, 引け, 交換.
#include "engine/vks.h"
#include "language/numbers.h"
#include "language/verb_tables.h"
#include "language/variables.h"

namespace vks {
namespace {

// The current value of a variable or of an array element named like "Ａ（2）";
// nothing for a variable that does not exist.
std::optional<QString> currentValue(VKS& e, const QString& name) {
    if (name.contains(u'（') || name.contains(u'(')) return e.evalArg(name);
    return variableText(e, name);
}

void commandPut(VKS& e) {
    const QString target = e.stmt.arg2;
    if (settingTable().find(target)) {
        e.reportError(QStringLiteral("命令には代入できません"), Icon::Error, target);
        return;
    }
    e.setVariable(target, e.evalArg(e.stmt.arg1));
}
VKS_COMMAND(45, commandPut);

void commandCalculate(VKS& e) {
    const std::optional<QString> v = variableText(e, e.stmt.arg1);
    e.resultText = formatNumber(e.arithmetic(v ? *v : e.stmt.arg1));
}
VKS_COMMAND(24, commandCalculate);

// 足せ and 引け compute over the whole number range; a variable that does not
// exist counts as 0 and is created.
void addTo(VKS& e, double sign) {
    const QString name = e.stmt.arg2;
    if (name.isEmpty()) {
        e.reportError(35, Icon::Information);
        return;
    }
    const double amount = e.stmt.arg1.isEmpty() ? 1 : e.evalNumber(e.stmt.arg1);
    const std::optional<QString> current = currentValue(e, name);
    const double value = (current ? toNumber(*current) : 0) + sign * amount;
    if (!std::isfinite(value)) return;
    e.setVariable(name, formatNumber(value));
}
void commandAdd(VKS& e) { addTo(e, 1); }
void commandSubtract(VKS& e) { addTo(e, -1); }
VKS_COMMAND(25, commandAdd);
VKS_COMMAND(26, commandSubtract);

void commandSwap(VKS& e) {
    const QString firstName = extractArg(e.stmt, QStringLiteral("と"));
    const QString secondName = e.stmt.arg1;
    const QString first = e.evalArg(firstName);
    const QString second = e.evalArg(secondName);
    e.setVariable(firstName, second);
    e.setVariable(secondName, first);
}
VKS_COMMAND(44, commandSwap);

}  // namespace
}  // namespace vks
