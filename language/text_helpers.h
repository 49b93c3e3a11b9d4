// Bracket-aware searching and cutting of texts, and small text operations
// that many commands share. Each goes over the text once, so lists of
// thousands of items stay fast. Positions count characters from 1.
#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace vks {

class VKS;

// The last `mark` outside 「」 and （）, 0 when none. With the mark "，" any
// of "，", "、" and "," counts.
qsizetype findLastOutsideList(const QString& text, const QString& mark);

// The text cut at every `mark` outside 「」 and （） (with "，" any list
// separator counts). An empty text gives one empty piece.
QStringList splitOutside(const QString& text, const QString& mark);
// The same, each piece evaluated when asked.
QStringList splitOutside(VKS& e, const QString& text, const QString& mark, bool evaluate);

// "、" and "，" read as ",". Column 0: the text cut at ","; column n > 0: the
// n-th item (from 1) of every line, one per line (empty when a line has none).
QStringList columnList(const QString& text, int column);
// The same items for column n > 0 joined by "," in one text, without a list.
QString columnJoined(const QString& text, int column);

// The text between the first `open` at or after position `start` and the next
// `close`: the whole text when `open` does not occur, empty text when no
// `close` follows it.
QString textBetween(const QString& text, qsizetype start, const QString& open, const QString& close);
// The text between the first `open` outside 「」, （） and () (searching from
// position `start`) and the next `close` outside them; the whole text when
// either is missing.
QString textBetweenOutside(const QString& text, const QString& open, const QString& close,
                           qsizetype start = 1);

// Position of the n-th occurrence of `part`; 0 when there are fewer.
qsizetype nthPosition(const QString& text, const QString& part, int n);
// The text without its last n characters.
QString dropRight(const QString& text, qsizetype n);
// Without the first and last character when the text begins with `open` and
// ends with `close`; otherwise unchanged.
QString stripPair(const QString& text, QChar open, QChar close);
// The part before the first NUL character, or the whole text.
QString cutAtNul(const QString& text);

// In a text of "key=value" lines joined with CR LF: the first line that begins
// with key and "=" becomes key=value; without one, key=value is added as the
// last line.
QString setKeyValueLine(const QString& text, const QString& key, const QString& value);

}  // namespace vks
