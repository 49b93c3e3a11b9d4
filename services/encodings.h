// Base64 and URL encoding.
#pragma once
#include <QByteArray>
#include <QString>

namespace vks {

class VKS;

// Standard Base64 (filled up with "=" to a multiple of four characters), cut
// into lines of lineLength characters joined with CR LF; 0 gives one line.
QString toBase64Lines(const QByteArray& bytes, int lineLength = 72);
// Decodes Base64 leniently: characters outside the alphabet (line breaks,
// spaces) are skipped and decoding stops at the first "=". Trailing bits that
// make no whole byte are dropped.
QByteArray fromBase64Lenient(QStringView text);

// The file's bytes as Base64 lines of 72 characters. A missing file reports
// message 201 with the path, any other read failure message 210 (error icon
// both); the answer is then empty text.
QString fileToBase64(VKS& e, const QString& path);
// Decodes the text (as fromBase64Lenient) and replaces the file with the bytes;
// the old file stays intact when writing fails. A bad name (no file name, an
// unmapped drive, a missing folder) reports message 202 with the path, any
// other failure message 203 with the path and the reason (error icon both).
// The caller asks the security gate first.
bool base64ToFile(VKS& e, const QString& text, const QString& path);

// URL encoding of bytes: a space becomes "+"; letters, digits and "@", "*",
// "-", ".", "_" stay; every other byte becomes "%" and two upper-case
// hexadecimal digits. A byte with the high bit set is encoded together with the
// byte after it (the second byte of a double-byte character), which is then
// always written as "%XX".
QString urlEncode(const QByteArray& bytes);

}  // namespace vks
