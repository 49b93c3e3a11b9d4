// EUC-JP and ISO-2022-JP by arithmetic on Shift-JIS (CP932) codes, so that the
// NEC special characters and "～" convert as they do in Shift-JIS. A character
// outside JIS X 0208 becomes "?" when encoding; undecodable bytes become U+FFFD.
#pragma once
#include <QByteArray>
#include <QString>

namespace vks {

// Half-width katakana are written with the prefix byte 0x8E.
QByteArray encodeEucJp(const QString& text);
// The first character is preceded by the escape of its set, every change to
// double-byte characters by ESC $ B and every change to single bytes by ESC ( B.
QByteArray encodeIso2022Jp(const QString& text);
// Decoding stops at a NUL byte; line breaks become CR LF.
QString decodeEucJp(const QByteArray& bytes);
QString decodeIso2022Jp(const QByteArray& bytes);

}  // namespace vks
