// Searching text: 検索 in a list variable or an object, パターン検索 and
// パターンサブマッチ with regular expressions, 置き換え in a text box.
#include "engine/vks.h"
#include "language/lists.h"
#include "services/regex.h"
#include "language/variables.h"

namespace vks {
namespace {

// 検索: in a list variable, the position (from 1) of the first element equal to
// the text, or empty text; otherwise in the object of that name.
void commandSearch(Call& c) {
    VKS& e = c.engine;
    const QString from = extractArg(c.statement, QStringLiteral("から"));
    const QString soughtText = c.statement.arg1;
    if (const std::optional<QString> list = variableText(e, from)) {
        QString normal = *list;
        normal.replace(u'、', u',').replace(u'，', u',');
        if (normal.contains(u',')) {
            const QString sought = e.evalArg(soughtText);
            const QStringList items = normal.split(u',');
            e.resultText.clear();
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (unescapeListItem(items[i]) == sought) {
                    e.resultText = QString::number(i + 1);
                    break;
                }
            }
            return;
        }
    }
    const QString object = from.isEmpty() ? soughtText : from;
    const QString sought = e.evalArg(soughtText);
    const ObjectAnswer answer = e.objects->findInObject(e, object, sought);
    if (answer != ObjectAnswer::Done) e.reportError(105, Icon::Error, object);
}
VKS_COMMAND(38, commandSearch);

QString joinEscaped(const QStringList& items) {
    QStringList out;
    out.reserve(items.size());
    for (const QString& s : items) out.append(escapeListItem(s));
    return out.join(u',');
}

// パターン検索: every match, ignoring case.
void commandPatternSearch(Call& c) {
    VKS& e = c.engine;
    const QString fromText = extractArg(c.statement, QStringLiteral("から"));
    const QString patternText = c.statement.arg1;
    const QString subject = e.evalArg(fromText);
    const QString pattern = e.evalArg(patternText);
    QList<RegexMatch> matches;
    regexMatches(e, subject, pattern, &matches, true, true);
    QStringList values;
    for (const RegexMatch& m : matches) values.append(m.value);
    e.resultText = joinEscaped(values);
}
VKS_COMMAND(39, commandPatternSearch);

QString regexErrorText(int number) {
    switch (number) {
    case 5017: return QStringLiteral("構文エラーです。");
    case 5018: return QStringLiteral("予期しない量指定子です。");
    case 5019: return QStringLiteral("']' がありません。");
    case 5020: return QStringLiteral("')' がありません。");
    case 5021: return QStringLiteral("文字セットの範囲が正しくありません。");
    case kRegexTooComplex: return QStringLiteral("パターンが複雑すぎて検索できません。");
    default: return QStringLiteral("正規表現のエラーです。");
    }
}

// パターンサブマッチ: the groups of the first match; case matters.
void commandPatternSubmatch(Call& c) {
    VKS& e = c.engine;
    const QString fromText = extractArg(c.statement, QStringLiteral("から"));
    const QString patternText = c.statement.arg1;
    const QString subject = e.evalArg(fromText);
    const QString pattern = e.evalArg(patternText);
    QList<RegexMatch> matches;
    int error = 0;
    if (!regexFind(pattern, subject, RegexOptions{}, &matches, &error)) {
        e.reportError(38, Icon::Error, QString::number(error) + u':' + regexErrorText(error));
        return;
    }
    e.resultText = matches.isEmpty() ? QString() : joinEscaped(matches.front().submatches);
}
VKS_COMMAND(41, commandPatternSubmatch);

// 置き換え (置換): the replace dialog on a text box.
void commandReplaceDialog(Call& c) {
    VKS& e = c.engine;
    const QString object = extractArg(c.statement, QStringLiteral("から"));
    const QString findText = c.statement.arg1;
    const QString replacementText = c.statement.arg2;
    const QString find = e.evalArg(findText);
    const QString replacement = e.evalArg(replacementText);
    const ObjectAnswer answer = e.objects->replaceInObject(e, object, find, replacement);
    if (answer != ObjectAnswer::Done) e.reportError(105, Icon::Error, object);
}
VKS_COMMAND(43, commandReplaceDialog);

}  // namespace
}  // namespace vks
