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

void commandPut(Call& c) {
    VKS& e = c.engine;
    const QString target = c.statement.arg2;
    if (settingTable().find(target)) {
        e.reportError(QStringLiteral("命令には代入できません"), Icon::Error, target);
        return;
    }
    e.setVariable(target, e.evalArg(c.statement.arg1));
}
VKS_COMMAND(45, commandPut);

void commandCalculate(Call& c) {
    VKS& e = c.engine;
    const std::optional<QString> v = variableText(e, c.statement.arg1);
    e.resultText = formatNumber(e.arithmetic(v ? *v : c.statement.arg1));
}
VKS_COMMAND(24, commandCalculate);

// 足せ and 引け compute over the whole number range; a variable that does not
// exist counts as 0 and is created.
void addTo(Call& c, double sign) {
    VKS& e = c.engine;
    const QString name = c.statement.arg2;
    if (name.isEmpty()) {
        e.reportError(35, Icon::Information);
        return;
    }
    const double amount = c.statement.arg1.isEmpty() ? 1 : e.evalNumber(c.statement.arg1);
    const std::optional<QString> current = currentValue(e, name);
    const double value = (current ? toNumber(*current) : 0) + sign * amount;
    if (!std::isfinite(value)) return;
    e.setVariable(name, formatNumber(value));
}
void commandAdd(Call& c) { addTo(c, 1); }
void commandSubtract(Call& c) { addTo(c, -1); }
VKS_COMMAND(25, commandAdd);
VKS_COMMAND(26, commandSubtract);

void commandSwap(Call& c) {
    VKS& e = c.engine;
    const QString firstName = extractArg(c.statement, QStringLiteral("と"));
    const QString secondName = c.statement.arg1;
    const QString first = e.evalArg(firstName);
    const QString second = e.evalArg(secondName);
    e.setVariable(firstName, second);
    e.setVariable(secondName, first);
}
VKS_COMMAND(44, commandSwap);

}  // namespace
}  // namespace vks
