#include "language/brackets.h"
#include "language/plans.h"
#include "language/statement.h"

namespace vks {

StatementPlan buildStatementPlan(const QString& statement) {
    StatementPlan p;
    QString text = statement;
    if (text.contains(u'｝')) text.replace(QStringLiteral("｝｛"), QStringLiteral("＆"));

    // Comment
    qsizetype mark = text.indexOf(u'’');
    if (mark < 0) mark = text.indexOf(u'\'');
    if (mark >= 0 && !insideBrackets(text, mark + 1, kAllBrackets)) text.truncate(mark);
    text = trimLine(text);
    if (text.isEmpty()) return p;
    p.text = text;

    // Chains: A。B。C
    if (text.contains(u'。')) {
        const qsizetype dot = findLastOutside(text, u"。");
        if (dot > 0) {
            const QString before = text.left(dot - 1);
            if (!before.contains(QStringLiteral("なら"))) {
                p.kind = StatementPlan::Kind::Chain;
                p.before = before;
                p.after = text.mid(dot);
                return p;
            }
        }
    }

    switch (parseStatementText(text, p.record)) {
    case StatementForm::Condition:
        p.kind = StatementPlan::Kind::Condition;
        break;
    case StatementForm::Assignment:
        p.kind = StatementPlan::Kind::Assignment;
        p.propertyTarget = p.record.verb.contains(u'の');
        p.setting = settingTable().find(p.record.verb);
        p.target = buildNameRef(p.record.verb);
        break;
    case StatementForm::Command: {
        p.kind = StatementPlan::Kind::Command;
        const qsizetype no = p.record.text.indexOf(u'の');
        const QString subject = no >= 0 ? p.record.text.left(no) : p.record.arg1;
        p.toHost = subject == u"呼び出し元";
        break;
    }
    }
    return p;
}

}  // namespace vks
