// EUC-JP and ISO-2022-JP, computed through CP932: a double-byte character's
// JIS X 0208 row and cell are turned into its CP932 code by arithmetic and the
// CP932 table gives the character. So these encodings hold exactly what CP932
// holds, with the same choices ("～" U+FF5E, "①", "髙").
#pragma once
#include <QByteArray>
#include <QString>

namespace vks {

// Decoding stops at the first NUL byte. A lone LF or CR becomes CR LF (a CR LF
// stays as it is). Bytes that form no character become U+FFFD.
//
// EUC-JP: two bytes 0xA1..0xFE are a JIS X 0208 character; 0x8E and a byte is
// a half-width katakana; 0x8F (a JIS X 0212 character, which CP932 lacks) and
// its two bytes give U+FFFD; bytes below 0x80 are ASCII.
QString decodeEucJp(const QByteArray& bytes);
// ISO-2022-JP: ESC "$" switches to double-byte characters ("@" and "B"), ESC "("
// "I" to half-width katakana, any other escape back to single bytes. Also read:
// raw 8-bit half-width katakana, SO/SI around katakana.
QString decodeIso2022Jp(const QByteArray& bytes);

// The text as CP932 first (a character CP932 cannot hold becomes "?"), then:
// EUC-JP with half-width katakana after 0x8E.
QByteArray encodeEucJp(const QString& text);
// ISO-2022-JP: the first character is preceded by the escape of its set, each
// change of set by that set's escape (ESC "$" "B" double-byte, ESC "(" "B"
// single bytes, ESC "(" "I" half-width katakana as 7-bit bytes). When the text
// ends outside the single-byte set, ESC "(" "B" closes it, so that the bytes
// can be joined to others.
QByteArray encodeIso2022Jp(const QString& text);

// Arithmetic between a JIS X 0208 code (row and cell bytes 0x21..0x7E, as one
// number 0x2121..0x7E7E) and a CP932 double-byte code. sjisToJis gives 0 for a
// code outside the 94 rows.
unsigned jisToSjis(unsigned jis);
unsigned sjisToJis(unsigned sjis);

}  // namespace vks
