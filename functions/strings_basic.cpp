// Cutting, searching and repeating text: エンター, タブ, 左, 右, 真ん中,
// 後ろから左, 置き換え, 取り出せ, the space-removal functions, 繰り返せ,
// スペース, いくつ, 文字数, 探せ, 後ろから探せ.
// Positions count characters from 1; only half-width spaces are trimmed (the
// same rule as everywhere else in the language).
#include "engine/vks.h"
#include "functions/func_args.h"
#include "functions/text_search.h"
#include "language/call_values.h"
#include "language/lists.h"
#include "language/statement.h"
#include "language/text_helpers.h"

namespace vks {
namespace {

void functionEnter(Call& c) { c.result = kCrLf; }
VKS_FUNCTION(3, functionEnter);

void functionTab(Call& c) { c.result = QStringLiteral("\t"); }
VKS_FUNCTION(4, functionTab);

// 左 and 右: a negative count is reported and gives nothing.
void cutSide(Call& c, bool left) {
    VKS& e = c.engine;
    const CallValues a = c.values();
    const QString text = valueText(a, 0);
    const int n = valueInt32(a, 1);
    if (n < 0) {
        e.reportError(5, Icon::Warning, QString::number(n));
        return;
    }
    c.result = left ? text.left(n) : text.right(n);
}
void functionLeft(Call& c) { cutSide(c, true); }
void functionRight(Call& c) { cutSide(c, false); }
VKS_FUNCTION(5, functionLeft);
VKS_FUNCTION(6, functionRight);

// 真ん中（text，start，length）: without a length, to the end of the text.
void functionMid(Call& c) {
    VKS& e = c.engine;
    const CallValues a = c.values();
    if (a.size() < 2) return;
    const QString text = valueText(a, 0);
    const int start = valueInt32(a, 1);
    if (start < 1) {
        e.reportError(31, Icon::Warning);
        return;
    }
    if (start > text.size()) return;
    if (a.size() < 3) {
        c.result = text.mid(start - 1);
        return;
    }
    const int length = valueInt32(a, 2);
    if (length < 0) return;
    c.result = text.mid(start - 1, length);
}
VKS_FUNCTION(7, functionMid);

// 後ろから左（text，n）: the text without its last n characters.
void functionDropRight(Call& c) {
    const QStringList a = functionArgs(c);
    const QString text = a.value(0);
    const int n = slotInt32(a.value(1));
    c.result = dropRight(text, n);
}
VKS_FUNCTION(8, functionDropRight);

// 置き換え（text，old，new）: every occurrence, left to right, case matters.
void functionReplace(Call& c) {
    const QStringList a = functionArgs(c);
    QString text = a.value(0);
    const QString old = a.value(1);
    if (!old.isEmpty()) text.replace(old, a.value(2), Qt::CaseSensitive);
    c.result = text;
}
VKS_FUNCTION(9, functionReplace);

// 取り出せ（n，text，opening，closing）: the text between the n-th opening mark
// and the next closing mark. A closing mark directly behind the opening mark
// counts, so empty content is found as empty.
void functionBetween(Call& c) {
    const QStringList a = functionArgs(c);
    const int n = slotInt32(a.value(0));
    const QString text = a.value(1);
    const QString open = a.value(2);
    const QString close = a.value(3);
    if (close.isEmpty()) return;
    const qsizetype pos = nthPosition(text, open, n);
    if (pos == 0) return;
    const qsizetype from = pos - 1 + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0) return;
    c.result = text.mid(from, end - from);
}
VKS_FUNCTION(10, functionBetween);

QString trimLeft(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && s[b] == u' ') ++b;
    return s.mid(b);
}
QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

// The arguments of the space-removal functions are read as they evaluate, but
// the evaluation itself trims: so a quoted text keeps its spaces until here.
void functionTrim(Call& c) { c.result = trimSpaces(functionArgs(c).value(0)); }
void functionTrimLeft(Call& c) { c.result = trimLeft(functionArgs(c).value(0)); }
void functionTrimRight(Call& c) { c.result = trimRight(functionArgs(c).value(0)); }
VKS_FUNCTION(13, functionTrim);
VKS_FUNCTION(14, functionTrimLeft);
VKS_FUNCTION(15, functionTrimRight);

QString repeated(const QString& text, qint64 n) {
    if (n <= 0 || text.isEmpty()) return QString();
    if (n * text.size() > kMaxResultChars) return QString();
    return text.repeated(qsizetype(n));
}

// 繰り返せ（n，text）
void functionRepeat(Call& c) {
    const QStringList a = functionArgs(c);
    c.result = repeated(a.value(1), slotInt32(a.value(0)));
}
VKS_FUNCTION(25, functionRepeat);

// スペース（n）
void functionSpaces(Call& c) {
    c.result = repeated(QStringLiteral(" "), slotInt32(functionArgs(c).value(0)));
}
VKS_FUNCTION(26, functionSpaces);

// いくつ（text，separator）: occurrences that do not overlap.
void functionCount(Call& c) {
    const QStringList a = functionArgs(c);
    const QString text = a.value(0);
    const QString mark = a.value(1);
    qsizetype count = 0;
    if (!text.isEmpty() && !mark.isEmpty()) {
        for (qsizetype i = text.indexOf(mark); i >= 0; i = text.indexOf(mark, i + mark.size())) ++count;
    }
    c.result = QString::number(count);
}
VKS_FUNCTION(27, functionCount);

void functionLength(Call& c) { c.result = QString::number(functionArgs(c).value(0).size()); }
VKS_FUNCTION(29, functionLength);

// 探せ（start，text，sought）: 0 when not found; a start below 1 gives nothing.
void functionFind(Call& c) {
    const CallValues a = c.values();
    const int start = valueInt32(a, 0);
    const QString text = valueText(a, 1);
    const QString sought = valueText(a, 2);
    if (start < 1) return;
    qsizetype pos = 0;
    if (sought.isEmpty()) {
        pos = start <= text.size() + 1 ? start : 0;
    } else if (start <= text.size()) {
        pos = findText(text, sought, start - 1) + 1;
    }
    c.result = wholeText(pos);
}
VKS_FUNCTION(30, functionFind);

// 後ろから探せ（text，sought，start）: the last occurrence that ends at or before
// start; 0 or a missing start searches from the end, a start past the end
// counts as the end.
void functionFindLast(Call& c) {
    const CallValues a = c.values();
    const QString text = valueText(a, 0);
    const QString sought = valueText(a, 1);
    qint64 start = valueInt32(a, 2);
    if (start < 0) return;
    if (start == 0 || start > text.size()) start = text.size();
    qsizetype pos = 0;
    if (sought.isEmpty()) {
        pos = start;
    } else if (start - sought.size() >= 0) {
        pos = text.lastIndexOf(sought, start - sought.size()) + 1;
    }
    c.result = wholeText(pos);
}
VKS_FUNCTION(31, functionFindLast);

}  // namespace
}  // namespace vks
