#include "language/csv.h"

#include <QStringList>

#include "language/lists.h"
#include "language/numbers.h"

namespace vks {
namespace {

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The closing quote of a quoted field whose text starts at `from`: the first
// double quote that is not doubled. -1 when there is none.
qsizetype closingQuote(const QString& text, qsizetype from) {
    const qsizetype n = text.size();
    for (qsizetype k = text.indexOf(u'"', from); k >= 0; k = text.indexOf(u'"', k + 2)) {
        if (k + 1 >= n || text[k + 1] != u'"') return k;
    }
    return -1;
}

// The inside of a quoted field: doubled quotes become one, and each line break
// (CR LF, LF or CR) becomes one LF, which leaves the table's rows whole.
void appendQuoted(QString& value, QStringView inside) {
    const qsizetype n = inside.size();
    for (qsizetype k = 0; k < n; ++k) {
        const QChar c = inside[k];
        if (c == u'"' && k + 1 < n && inside[k + 1] == u'"') {
            value.append(c);
            ++k;
        } else if (c == u'\r') {
            value.append(u'\n');
            if (k + 1 < n && inside[k + 1] == u'\n') ++k;
        } else {
            value.append(c);
        }
    }
}

bool hasEscapedSeparator(const QString& item) {
    return item.contains(QStringLiteral("{**}")) || item.contains(QStringLiteral("{*/}")) ||
           item.contains(QStringLiteral("{//}"));
}

}  // namespace

QString csvToList(const QString& text) {
    const qsizetype n = text.size();
    QString out;
    out.reserve(n + n / 8);
    qsizetype i = 0;
    while (true) {
        // One field from i.
        QString value;
        if (i < n && text[i] == u'"') {
            const qsizetype close = closingQuote(text, i + 1);
            qsizetype end = close;
            if (close < 0) {
                // Never closed: the field ends with its line, as a broken line should.
                end = i + 1;
                while (end < n && !isLineBreak(text[end])) ++end;
            }
            appendQuoted(value, QStringView(text).mid(i + 1, end - i - 1));
            i = close < 0 ? end : close + 1;
        }
        // The rest of the field (all of it when unquoted; text after a closing quote).
        qsizetype j = i;
        while (j < n && text[j] != u',' && !isLineBreak(text[j])) ++j;
        value.append(QStringView(text).mid(i, j - i));
        out.append(escapeListItem(value));
        if (j >= n) break;
        if (text[j] == u',') {
            out.append(u',');
        } else {
            out.append(kCrLf);
            if (text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n') ++j;
        }
        i = j + 1;
    }
    return out;
}

QString listToCsv(const QString& table) {
    const QStringList lines = table.split(kCrLf);
    QString out;
    out.reserve(table.size() + table.size() / 4);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k > 0) out.append(kCrLf);
        const QString& line = lines[k];
        if (line.isEmpty()) continue;
        const QStringList items = line.split(u',');
        for (qsizetype j = 0; j < items.size(); ++j) {
            if (j > 0) out.append(u',');
            const QString& item = items[j];
            if (!hasEscapedSeparator(item) && !item.contains(u'\n') && !item.contains(u'\r') && isNumeric(item)) {
                out.append(item);
            } else {
                QString plain = unescapeListItem(item);
                plain.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                out.append(u'"').append(plain).append(u'"');
            }
        }
    }
    return out;
}

}  // namespace vks
