// Text in files: CP932 (never glibc's SHIFT_JIS, which maps 0x5C to the yen
// sign), UTF-8 detection, line breaks.
#pragma once
#include <QByteArray>
#include <QString>

namespace vks {

// CP932 bytes to text; invalid bytes become U+FFFD.
QString decodeCp932(const QByteArray& bytes);
// Text to CP932; a character CP932 cannot hold becomes "?".
QByteArray encodeCp932(const QString& text);
// Whether the bytes are valid UTF-8 that contains at least one non-ASCII character.
bool looksLikeUtf8(const QByteArray& bytes);
// Reading a text file's bytes: a UTF-8 BOM or valid non-ASCII UTF-8 reads as
// UTF-8, a UTF-16LE BOM as UTF-16, everything else as CP932.
QString decodeTextFile(const QByteArray& bytes);
// Lone LF and lone CR become CR LF.
QString normalizeLineBreaks(const QString& text);

}  // namespace vks
