#include "language/brackets.h"
#include "language/plans.h"
#include "language/statement.h"

#include <vector>

namespace vks {

namespace {

// The statements of a chain "A。B。C", in order; empty when the text is none. The
// text is cut at its last "。" outside brackets, unless the text before it holds
// "なら" (a condition's statements stay with it), and the text before is cut
// again the same way, its brackets counted in that text alone: one pass from the
// right, however many statements the line holds.
QStringList splitChain(const QString& text) {
    const qsizetype n = text.size();
    const BracketSet& set = kAllBrackets;
    // How many open and close characters of each pair lie before each position.
    std::vector<std::vector<int>> opens(size_t(set.count)), closes(size_t(set.count));
    for (int k = 0; k < set.count; ++k) {
        opens[size_t(k)].assign(size_t(n) + 1, 0);
        closes[size_t(k)].assign(size_t(n) + 1, 0);
        for (qsizetype i = 0; i < n; ++i) {
            opens[size_t(k)][size_t(i) + 1] = opens[size_t(k)][size_t(i)] + (text[i] == set.pairs[k].open);
            closes[size_t(k)][size_t(i) + 1] = closes[size_t(k)][size_t(i)] + (text[i] == set.pairs[k].close);
        }
    }
    const qsizetype firstThen = text.indexOf(QStringLiteral("なら"));
    QStringList reversed;
    qsizetype end = n;  // the text still to cut is [0, end)
    for (qsizetype dot = text.lastIndexOf(u'。'); dot >= 0; dot = dot > 0 ? text.lastIndexOf(u'。', dot - 1) : -1) {
        bool hidden = false;
        for (int k = 0; k < set.count && !hidden; ++k) {
            const int o = opens[size_t(k)][size_t(end)], c = closes[size_t(k)][size_t(end)];
            if (o == 0 || o != c) continue;  // unbalanced in the text to cut: ignored
            hidden = opens[size_t(k)][size_t(dot)] != closes[size_t(k)][size_t(dot)];
        }
        if (hidden) continue;
        if (firstThen >= 0 && firstThen + 2 <= dot) break;  // the text before holds なら
        reversed.append(text.mid(dot + 1, end - dot - 1));
        end = dot;
    }
    if (reversed.isEmpty()) return {};
    QStringList pieces{text.left(end)};
    for (qsizetype i = reversed.size() - 1; i >= 0; --i) pieces.append(reversed[i]);
    return pieces;
}

}  // namespace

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
        p.pieces = splitChain(text);
        if (!p.pieces.isEmpty()) {
            p.kind = StatementPlan::Kind::Chain;
            return p;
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
