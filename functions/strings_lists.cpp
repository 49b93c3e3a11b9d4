// Lists and tables written as text: items separated by "," ("、" and "，" count
// as ","), lines separated by CR LF. 情報, 一行だけ, 何行, 辞書, 配列数, 区切れ,
// 配列検索, 配列取り出し, 配列削除, 列取り出し.
#include "engine/vks.h"
#include "functions/func_args.h"
#include "functions/text_search.h"
#include "language/lists.h"
#include "language/statement.h"
#include "language/text_helpers.h"

namespace vks {
namespace {

QString commasOnly(QString text) {
    text.replace(u'、', u',').replace(u'，', u',');
    return text;
}

// The items a column names (see columnList); a negative column selects nothing.
bool columnItems(const QString& text, int column, QStringList* out) {
    if (column < 0) return false;
    *out = columnList(text, column);
    return true;
}

// 情報（list，n）: the n-th item, the list cut at separators outside 「」 and （）.
void functionItem(Call& c) {
    const QStringList a = functionArgs(c);
    const int n = slotInt32(a.value(1));
    const QStringList items = splitOutsideSeparators(a.value(0));
    if (n >= 1 && n <= items.size()) c.result = items[n - 1];
}
VKS_FUNCTION(11, functionItem);

// 一行だけ（text，n）
void functionLine(Call& c) {
    const QStringList a = functionArgs(c);
    const int n = slotInt32(a.value(1));
    if (n < 1) return;
    // Walk to line n without cutting the others.
    const QString text = a.value(0);
    qsizetype start = 0;
    for (int k = 1; k < n; ++k) {
        const qsizetype br = findText(text, kCrLf, start);
        if (br < 0) return;
        start = br + 2;
    }
    const qsizetype end = findText(text, kCrLf, start);
    c.result = text.mid(start, end < 0 ? -1 : end - start);
}
VKS_FUNCTION(12, functionLine);

// 何行: the number of CR LF + 1 (an empty text has one line).
void functionLineCount(Call& c) {
    c.result = wholeText(countText(functionArgs(c).value(0), kCrLf) + 1);
}
VKS_FUNCTION(28, functionLineCount);

// 辞書（text，key）: the rest of the first line that begins with key and "=".
void functionDictionary(Call& c) {
    const QStringList a = functionArgs(c);
    const QString text = a.value(0);
    const QString head = a.value(1) + u'=';
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(kCrLf, start);
        if (end < 0) end = text.size();
        if (QStringView(text).mid(start, end - start).startsWith(head)) {
            c.result = text.mid(start + head.size(), end - start - head.size());
            return;
        }
        start = end + 2;
    }
}
VKS_FUNCTION(33, functionDictionary);

// 配列数（list，"行" or "列"）
void functionListCount(Call& c) {
    const QStringList a = functionArgs(c);
    QString t = commasOnly(a.value(0));
    if (t.endsWith(kCrLf)) t.chop(2);
    if (t.isEmpty()) {
        c.result = QStringLiteral("0");
        return;
    }
    const QString which = a.value(1);
    qsizetype count;
    if (which == u"行") count = t.count(kCrLf) + 1;
    else if (which == u"列") count = t.count(u',') + 1;
    else count = t.count(u',') + t.count(kCrLf) + 1;
    c.result = QString::number(count);
}
VKS_FUNCTION(41, functionListCount);

// 区切れ（text，separator）: the text cut at the separator into a list; the list
// separators already in the pieces are kept as escapes, so each piece stays one
// item.
void functionSplit(Call& c) {
    const QStringList a = functionArgs(c);
    const QString text = a.value(0);
    const QString sep = a.value(1);
    if (sep.isEmpty()) {
        c.result = escapeListItem(text);
        return;
    }
    // The pieces are escaped and joined as they are found: no list of them.
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(sep, from);
        appendEscapedListItem(out, QStringView(text).sliced(from, (at < 0 ? text.size() : at) - from));
        if (at < 0) break;
        out.append(u',');
        from = at + sep.size();
    }
    c.result = std::move(out);
}
VKS_FUNCTION(43, functionSplit);

// 配列検索（list，sought，column）: 1-based positions of the items that contain
// the sought text.
void functionListSearch(Call& c) {
    const QStringList a = functionArgs(c);
    QStringList items;
    if (!columnItems(a.value(0), slotInt16(a.value(2)), &items)) return;
    const QString sought = a.value(1);
    QStringList found;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].contains(sought)) found.append(QString::number(i + 1));
    }
    c.result = found.join(u',');
}
VKS_FUNCTION(46, functionListSearch);

// 配列取り出し（list，sought，column，mode）: the items that contain the sought
// text, or with a mode containing "一致しない" those that do not.
void functionListSelect(Call& c) {
    const QStringList a = functionArgs(c);
    QStringList items;
    if (!columnItems(a.value(0), slotInt16(a.value(2)), &items)) return;
    const QString sought = a.value(1);
    const bool invert = a.value(3).contains(QStringLiteral("一致しない"));
    QStringList found;
    for (const QString& item : items) {
        if (item.contains(sought) != invert) found.append(item);
    }
    c.result = found.join(u',');
}
VKS_FUNCTION(47, functionListSelect);

// 列取り出し（table，column）: one column as a list.
void functionColumn(Call& c) {
    const QStringList a = functionArgs(c);
    const int column = slotInt16(a.value(1));
    if (column < 0) return;
    // Column 0 is every item: the list as it is, its separators made ",".
    c.result = column == 0 ? columnList(a.value(0), 0).join(u',') : columnJoined(a.value(0), column);
}
VKS_FUNCTION(50, functionColumn);

// The position part of 配列削除's "which": a number as written, or else the
// value of what is written there (a variable).
QString positionText(VKS& e, const QString& written) {
    const QString t = trimSpaces(written);
    return isNumeric(t) ? t : e.evalArg(t);
}

// 配列削除（list，which）: "which" is written as "N", "N行目" or "N列目".
void functionListDelete(Call& c) {
    VKS& e = c.engine;
    const QStringList raw = functionArgs(c, false);
    if (raw.isEmpty()) return;
    QString list = commasOnly(e.evalArg(raw[0]));
    QString which = trimSpaces(raw.value(1));
    if (!which.endsWith(QStringLiteral("列目")) && !which.endsWith(QStringLiteral("行目")) && !isNumeric(which)) {
        which = e.evalArg(which);
    }
    const bool trailingBreak = list.endsWith(kCrLf);
    if (trailingBreak) list.chop(2);

    if (which.endsWith(QStringLiteral("列目"))) {
        const QString number = positionText(e, which.chopped(2));
        const int column = slotInt32(number);
        if (column < 1) {
            e.reportError(8, Icon::Information, number, which);
            return;
        }
        QStringList lines = list.split(kCrLf);
        for (QString& line : lines) {
            QStringList items = line.split(u',');
            if (column > items.size()) {
                e.reportError(QStringLiteral("配列の%1はありません。"), Icon::Information, which);
                return;
            }
            items.removeAt(column - 1);
            line = items.join(u',');
        }
        c.result = lines.join(kCrLf) + (trailingBreak ? kCrLf : QString());
        return;
    }

    const bool byLine = which.endsWith(QStringLiteral("行目"));
    const QString number = positionText(e, byLine ? which.chopped(2) : which);
    const int p = slotInt32(number);
    QStringList elements = byLine ? list.split(kCrLf) : list.split(u',');
    if (p < 1 || p > elements.size()) {
        e.reportError(8, Icon::Information, number, which);
        return;
    }
    elements.removeAt(p - 1);
    c.result = elements.join(byLine ? kCrLf : QStringLiteral(","));
    if (trailingBreak && !elements.isEmpty()) c.result += kCrLf;
}
VKS_FUNCTION(49, functionListDelete);

}  // namespace
}  // namespace vks
