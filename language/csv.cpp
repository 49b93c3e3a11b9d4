#include "language/csv.h"

#include <QStringList>

#include "language/lists.h"
#include "language/numbers.h"

namespace vks {
namespace {

// Lines cut at CR LF or a lone LF or CR.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

QString csvLineToRow(QStringView line) {
    QString row;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        QString value;
        if (i < n && line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        value.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value.append(line[i++]);
            }
        }
        // The rest of the field (all of it when unquoted; text after a closing quote).
        const qsizetype comma = line.indexOf(u',', i);
        const qsizetype end = comma < 0 ? n : comma;
        value.append(line.mid(i, end - i));
        row.append(escapeListItem(value));
        if (comma < 0) break;
        row.append(u',');
        i = comma + 1;
    }
    return row;
}

bool hasEscapedSeparator(const QString& item) {
    return item.contains(QStringLiteral("{**}")) || item.contains(QStringLiteral("{*/}")) ||
           item.contains(QStringLiteral("{//}"));
}

}  // namespace

QString csvToList(const QString& text) {
    const QStringList lines = splitLines(text);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k > 0) out.append(kCrLf);
        out.append(csvLineToRow(lines[k]));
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
            if (!hasEscapedSeparator(item) && isNumeric(item)) {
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
