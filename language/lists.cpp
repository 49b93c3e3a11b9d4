#include "language/lists.h"

#include <vector>

#include "language/brackets.h"

namespace vks {

QStringList splitList(const QString& text) {
    if (!text.contains(u'、') && !text.contains(u'，')) return text.split(u',');
    QString t = text;
    t.replace(u'、', u',').replace(u'，', u',');
    return t.split(u',');
}

QString escapeListItem(const QString& item) {
    if (!item.contains(u',') && !item.contains(u'，') && !item.contains(u'、')) return item;
    QString t = item;
    t.replace(QStringLiteral(","), QStringLiteral("{**}")).replace(QStringLiteral("，"), QStringLiteral("{*/}")).replace(QStringLiteral("、"), QStringLiteral("{//}"));
    return t;
}

QString unescapeListItem(const QString& item) {
    if (!item.contains(u'{')) return item;
    QString t = item;
    t.replace(QStringLiteral("{**}"), QStringLiteral(",")).replace(QStringLiteral("{*/}"), QStringLiteral("，")).replace(QStringLiteral("{//}"), QStringLiteral("、"));
    return t;
}

namespace {
inline bool isSeparator(QChar c) { return c == u',' || c == u'、' || c == u'，'; }
}  // namespace

QStringList splitOutsideSeparators(const QString& text) {
    QStringList pieces;
    bool any = false;
    for (QChar c : text) {
        if (isSeparator(c)) {
            any = true;
            break;
        }
    }
    if (!any) {
        pieces.append(text);
        return pieces;
    }
    std::vector<bool> inside;
    bracketMap(text, kListBrackets, inside);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    const bool anySeparator = mark == u"，";
    for (qsizetype i = start; i < text.size(); ++i) {
        if (inside[i]) continue;
        if (anySeparator ? isSeparator(text[i]) : QStringView(text).mid(i).startsWith(mark)) return i + 1;
    }
    return 0;
}

}  // namespace vks
