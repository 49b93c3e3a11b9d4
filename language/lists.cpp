#include "language/lists.h"

#include <vector>

#include "language/brackets.h"

namespace vks {

QStringList splitAt(QStringView text, QChar separator) {
    // Counting first sizes the list exactly: "a,,b" has two separators, so three pieces "a", "",
    // "b".
    qsizetype count = 1;
    for (QChar c : text) count += c == separator;
    QStringList pieces;
    pieces.reserve(count);
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, from)) {
        pieces.emplace_back(text.sliced(from, at - from).toString());
        from = at + 1;
    }
    pieces.emplace_back(text.sliced(from).toString());
    return pieces;
}

QStringList splitList(const QString& text) {
    if (!text.contains(u'、') && !text.contains(u'，')) {
        if (!text.contains(u',')) return {text};  // the one piece shares the text
        return splitAt(text, u',');
    }
    QString t = text;
    // All three separators become ","; the pieces do not keep which one stood there.
    t.replace(u'、', u',').replace(u'，', u',');
    return splitAt(t, u',');
}

QString escapeListItem(const QString& item) {
    if (!item.contains(u',') && !item.contains(u'，') && !item.contains(u'、')) return item;
    QString t = item;
    t.replace(QStringLiteral(","), QStringLiteral("{**}")).replace(QStringLiteral("，"), QStringLiteral("{*/}")).replace(QStringLiteral("、"), QStringLiteral("{//}"));
    return t;
}

void appendEscapedListItem(QString& out, QStringView item) {
    qsizetype run = 0;  // the start of the text not yet appended
    for (qsizetype i = 0; i < item.size(); ++i) {
        const char16_t c = item[i].unicode();
        // Text between separators is appended as whole slices; only a separator costs an extra
        // four-character append.
        const char16_t* escape = c == u',' ? u"{**}" : c == u'，' ? u"{*/}" : c == u'、' ? u"{//}" : nullptr;
        if (!escape) continue;
        out.append(item.sliced(run, i - run));
        out.append(QStringView(escape, 4));
        run = i + 1;
    }
    out.append(item.sliced(run));
}

QString unescapeListItem(const QString& item) {
    // Without "{" no escape can be present, so the item is returned as it is.
    if (!item.contains(u'{')) return item;
    QString t = item;
    t.replace(QStringLiteral("{**}"), QStringLiteral(",")).replace(QStringLiteral("{*/}"), QStringLiteral("，")).replace(QStringLiteral("{//}"), QStringLiteral("、"));
    return t;
}

namespace {
inline bool isSeparator(QChar c) { return c == u',' || c == u'、' || c == u'，'; }
}  // namespace

bool hasListSeparator(QStringView text) {
    for (QChar c : text) {
        if (isSeparator(c)) return true;
    }
    return false;
}

QStringList splitOutsideSeparators(const QString& text) {
    QStringList pieces;
    if (!hasListSeparator(text)) {
        pieces.append(text);
        return pieces;
    }
    std::vector<bool> inside;
    bracketMap(text, kListBrackets, inside);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // inside[i] is true for characters within brackets, so only top-level separators cut.
        if (isSeparator(text[i]) && !inside[i]) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

qsizetype findOutside(const QString& text, const QString& mark, qsizetype start) {
    std::vector<bool> inside;
    bracketMap(text, kListBrackets, inside);
    // With the mark "，", any of the three separators matches.
    const bool anySeparator = mark == u"，";
    for (qsizetype i = start; i < text.size(); ++i) {
        if (inside[i]) continue;
        // Positions are 1-based so that 0 can mean none: in "a「,」,b" the comma at index 4 is the
        // first outside brackets, giving 5.
        if (anySeparator ? isSeparator(text[i]) : QStringView(text).mid(i).startsWith(mark)) return i + 1;
    }
    return 0;
}

}  // namespace vks
