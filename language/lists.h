// Lists and tables in values: items separated by "," ("、" and "，" count as
// ","), rows separated by CR LF; separators inside an item are escaped.
#pragma once
#include <QString>
#include <QStringList>

namespace vks {

// The pieces of a text cut at every separator, empty ones kept (QString::split
// with the count made first: one allocation for the list).
QStringList splitAt(QStringView text, QChar separator);
// Turns "、" and "，" into "," and splits at ",".
QStringList splitList(const QString& text);
QString escapeListItem(const QString& item);
// Appends escapeListItem(item) to `out`.
void appendEscapedListItem(QString& out, QStringView item);
QString unescapeListItem(const QString& item);
// Pieces of a text cut at every list separator outside 「」 and （）.
QStringList splitOutsideSeparators(const QString& text);
// Whether the text holds a list separator anywhere ("," "、" "，").
bool hasListSeparator(QStringView text);
// 1-based position of the first `mark` after `start` outside 「」 and （）; with the
// mark "，", "、" and "," count as "，". 0 when none.
qsizetype findOutside(const QString& text, const QString& mark, qsizetype start = 0);

inline const QString kCrLf = QStringLiteral("\r\n");

}  // namespace vks
