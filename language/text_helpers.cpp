/*
 * Searches and cuts texts while skipping marks inside brackets, reads comma-separated columns line
 * by line, and does small text edits. Bracket-aware functions first have bracketMap fill one flag
 * per character and then skip flagged positions. The column functions fold every separator to ","
 * and share one walker over the CR LF lines. Positions are counted from 1.
 */
#include "language/text_helpers.h"

#include <vector>

#include "engine/vks.h"
#include "language/brackets.h"
#include "language/lists.h"

namespace vks {
namespace {

inline bool isListSeparator(QChar c) { return c == u',' || c == u'、' || c == u'，'; }

// Length of the mark found at position i (0-based), or 0 when it is not there.
inline qsizetype markAt(const QString& text, qsizetype i, const QString& mark) {
    // With the mark "，" any of the three list separators matches, always one character long.
    if (mark == u"，") return isListSeparator(text[i]) ? 1 : 0;
    return QStringView(text).mid(i).startsWith(mark) ? mark.size() : 0;
}

// The parenthesis set for TextBetweenOutside: 「」, （） and ().
const BracketPair kBetweenPairs[] = {{u'「', u'」'}, {u'（', u'）'}, {u'(', u')'}};
const BracketSet kBetweenBrackets{kBetweenPairs, 3};

}  // namespace

qsizetype findLastOutsideList(const QString& text, const QString& mark) {
    if (mark.isEmpty() || text.isEmpty()) return 0;
    std::vector<bool> inside;
    bracketMap(text, kListBrackets, inside);
    // Scanning backwards makes the first hit the last mark; i+1 gives a 1-based position, so "a,b"
    // with "，" gives 2.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!inside[i] && markAt(text, i, mark)) return i + 1;
    }
    return 0;
}

QStringList splitOutside(const QString& text, const QString& mark) {
    QStringList pieces;
    if (mark.isEmpty()) {
        pieces.append(text);
        return pieces;
    }
    std::vector<bool> inside;
    bracketMap(text, kListBrackets, inside);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        // Flagged positions never match, so a separator inside 「a,b」 does not cut.
        const qsizetype len = inside[i] ? 0 : markAt(text, i, mark);
        if (len) {
            pieces.append(text.mid(start, i - start));
            i += len;
            start = i;
        } else {
            ++i;
        }
    }
    // The last piece is added even when empty: a text ending in the mark ends with an empty piece.
    pieces.append(text.mid(start));
    return pieces;
}

QStringList splitOutside(VKS& e, const QString& text, const QString& mark, bool evaluate) {
    QStringList pieces = splitOutside(text, mark);
    if (evaluate) {
        for (QString& p : pieces) p = e.evalArg(p);
    }
    return pieces;
}

namespace {

// Calls f(item) with the column-th item (from 1) of every line of a text whose
// separators are all ",": an empty view where a line has no such item.
template <class F>
void forEachColumnItem(const QString& t, int column, F&& f) {
    QStringView rest(t);
    for (;;) {
        const qsizetype br = rest.indexOf(kCrLf);
        const QStringView line = br < 0 ? rest : rest.first(br);
        // Walk to the item without cutting the whole line.
        qsizetype from = 0;
        // Steps past one comma per earlier column, and from becomes -1 when commas run out. A
        // column of 0 or less takes no step and reads the first item. For "a,b,c", column 2: comma
        // at 1, from 2, end 3, item "b".
        for (int n = 1; n < column && from >= 0; ++n) {
            from = line.indexOf(u',', from);
            if (from >= 0) ++from;
        }
        if (from < 0) {
            f(QStringView());
        } else {
            const qsizetype end = line.indexOf(u',', from);
            f(end < 0 ? line.sliced(from) : line.sliced(from, end - from));
        }
        if (br < 0) break;
        // Skips the two characters of CR LF; a text ending in CR LF gives one more, empty, line.
        rest = rest.sliced(br + 2);
    }
}

QString commasOnlyText(const QString& text) {
    QString t = text;
    t.replace(u'、', u',').replace(u'，', u',');
    return t;
}

}  // namespace

QStringList columnList(const QString& text, int column) {
    const QString t = commasOnlyText(text);
    // Column 0 or less ignores lines: line breaks stay inside the items.
    if (column <= 0) return t.split(u',');
    QStringList out;
    forEachColumnItem(t, column, [&out](QStringView item) { out.append(item.toString()); });
    return out;
}

QString columnJoined(const QString& text, int column) {
    const QString t = commasOnlyText(text);
    QString out;
    out.reserve(t.size() / 2);
    bool first = true;
    forEachColumnItem(t, column, [&](QStringView item) {
        if (!first) out.append(u',');
        first = false;
        out.append(item);
    });
    out.squeeze();
    return out;
}

QString textBetween(const QString& text, qsizetype start, const QString& open, const QString& close) {
    // Turns the 1-based start into an index; a start of 0 or less searches from the beginning.
    const qsizetype from = std::max<qsizetype>(start, 1) - 1;
    const qsizetype o = open.isEmpty() ? -1 : text.indexOf(open, from);
    if (o < 0) return text;
    const qsizetype c = close.isEmpty() ? -1 : text.indexOf(close, o + open.size());
    if (c < 0) return QString();
    // For "x(ab)y" from 1 with "(" and ")": o is 1, c is 4, giving "ab".
    return text.mid(o + open.size(), c - o - open.size());
}

QString textBetweenOutside(const QString& text, const QString& open, const QString& close,
                           qsizetype start) {
    if (open.isEmpty() || close.isEmpty()) return text;
    std::vector<bool> inside;
    bracketMap(text, kBetweenBrackets, inside);
    QStringView view(text);
    qsizetype o = -1;
    for (qsizetype i = std::max<qsizetype>(start, 1) - 1; i < text.size(); ++i) {
        if (!inside[i] && view.mid(i).startsWith(open)) {
            o = i;
            break;
        }
    }
    if (o < 0) return text;
    for (qsizetype i = o + open.size(); i < text.size(); ++i) {
        if (!inside[i] && view.mid(i).startsWith(close)) return text.mid(o + open.size(), i - o - open.size());
    }
    // Unlike textBetween, a missing close gives back the whole text.
    return text;
}

qsizetype nthPosition(const QString& text, const QString& part, int n) {
    if (n <= 0 || part.isEmpty()) return 0;
    qsizetype pos = -1;
    for (int k = 0; k < n; ++k) {
        // Each search starts one past the previous hit, so overlaps count: "aaa" with "aa", n 2,
        // finds 0 then 1 and returns 2.
        pos = text.indexOf(part, pos + 1);
        if (pos < 0) return 0;
    }
    return pos + 1;
}

QString dropRight(const QString& text, qsizetype n) {
    if (n <= 0) return text;
    return n >= text.size() ? QString() : text.left(text.size() - n);
}

QString stripPair(const QString& text, QChar open, QChar close) {
    if (text.size() >= 2 && text.front() == open && text.back() == close) return text.mid(1, text.size() - 2);
    return text;
}

QString cutAtNul(const QString& text) {
    const qsizetype i = text.indexOf(QChar(0));
    return i < 0 ? text : text.left(i);
}

QString setKeyValueLine(const QString& text, const QString& key, const QString& value) {
    const QString line = key + u'=' + value;
    if (text.isEmpty()) return line;
    const QString prefix = key + u'=';
    qsizetype start = 0;
    // With "<=", an empty line after a final CR LF is checked too; after the last line start
    // passes the end and the loop stops.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(kCrLf, start);
        if (end < 0) end = text.size();
        // The prefix includes "=", so key "a" does not match a line "ab=1".
        if (QStringView(text).mid(start, end - start).startsWith(prefix)) {
            QString out = text;
            out.replace(start, end - start, line);
            return out;
        }
        start = end + 2;
    }
    return text + kCrLf + line;
}

}  // namespace vks
