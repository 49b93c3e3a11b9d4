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
// Whether the bytes are valid UTF-8 with at least one non-ASCII byte outside
// A1-DF (bytes that CP932 half-width kana also use).
bool looksLikeUtf8(const QByteArray& bytes);
// Reading a text file's bytes: a UTF-8 BOM, or bytes that looksLikeUtf8, read as
// UTF-8, a UTF-16LE BOM as UTF-16, everything else as CP932.
QString decodeTextFile(const QByteArray& bytes);
// Lone LF and lone CR become CR LF.
QString normalizeLineBreaks(const QString& text);

// The encodings a script can name for a text file.
enum class TextEncoding {
    Ansi,       // CP932 (reading also recognises UTF-8 and BOMs, as decodeTextFile)
    EucJp,      // "ＥＵＣ"
    Iso2022Jp,  // "ＪＩＳ"
    Utf8,       // "ＵＴＦ８": our own addition, written without a BOM
};
// The encoding a script's word names: "ＥＵＣ", "ＪＩＳ" or "ＵＴＦ８" (also
// "UTF-8"), in either width and any case. False for any other word.
bool encodingFromWord(const QString& word, TextEncoding* encoding);
// A file's bytes as text: line breaks become CR LF. EUC-JP and ISO-2022-JP stop
// at a NUL byte (see platform/japanese_codecs.h).
QString decodeText(const QByteArray& bytes, TextEncoding encoding);
// Text as a file's bytes, line breaks as they are. A character that the
// encoding cannot hold becomes "?" (UTF-8 holds them all).
QByteArray encodeText(const QString& text, TextEncoding encoding);

}  // namespace vks
