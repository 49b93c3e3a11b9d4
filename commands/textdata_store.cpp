// Text-data commands that store or run: 追加 (into an object), 辞書保存 (a
// key=value line in a dictionary variable), 日本語処理 (a text run as a program).
#include "engine/vks.h"
#include "language/brackets.h"
#include "language/nested_run.h"
#include "language/text_helpers.h"
#include "language/variables.h"

namespace vks {
namespace {

void commandAdd(Call& c) {
    VKS& e = c.engine;
    QString withSlot = QStringLiteral("で"), asSlot = QStringLiteral("として");
    extractArgs(c.statement, {&withSlot, &asSlot});
    const QString itemText = c.statement.arg1;
    const QString target = c.statement.arg2;
    if (target == u"タスクトレイ") {
        e.objects->addToTray(e);
        return;
    }
    AddRequest request;
    request.as = asSlot;
    request.objectName = target;
    QString positionText;
    const qsizetype no = findFirstOutside(target, u"の", kOperatorBrackets);
    if (no > 0) {
        request.objectName = target.left(no - 1);
        positionText = target.mid(no);
        request.hasPosition = true;
    }
    request.with = e.evalArg(withSlot);
    if (request.hasPosition) request.position = e.evalArg(positionText);
    if (itemText.endsWith(QStringLiteral("の一覧"))) {
        request.many = true;
        request.items = e.evalArg(itemText.chopped(3));
    } else {
        request.items = e.evalArg(itemText);
    }
    e.objects->addToObject(e, request);
}
VKS_COMMAND(18, commandAdd);

// 辞書保存: VALUE を KEY に, or VALUE を DICTIONARY の KEY に. Without a
// dictionary the one named by the setting item 辞書 is used.
void commandDictionaryStore(Call& c) {
    VKS& e = c.engine;
    const QString valueText = c.statement.arg1;
    const QString target = c.statement.arg2;
    QString dictionary = e.settings().dictionaryVariable;
    QString keyText = target;
    const qsizetype no = findFirstOutside(target, u"の", kAllBrackets);
    if (no > 0) {
        dictionary = target.left(no - 1);
        keyText = target.mid(no);
    }
    if (dictionary.isEmpty()) {
        e.reportError(25, Icon::Warning);
        return;
    }
    const QString key = e.evalArg(keyText);
    if (key.isEmpty()) {
        e.reportError(35, Icon::Warning);
        return;
    }
    const QString value = e.evalArg(valueText);
    e.setVariable(dictionary, setKeyValueLine(variableText(e, dictionary).value_or(QString()), key, value));
}
VKS_COMMAND(30, commandDictionaryStore);

void commandRunText(Call& c) {
    VKS& e = c.engine;
    const QString programText = c.statement.arg1;
    runNestedProgram(e, e.evalArg(programText), QStringLiteral("日本語処理"));
}
VKS_COMMAND(31, commandRunText);

}  // namespace
}  // namespace vks
