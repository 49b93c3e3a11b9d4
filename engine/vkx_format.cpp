/*
 * Turns script text into a text form and back: a fixed header, then four hex digits for each
 * UTF-16 unit after XOR with a mask that depends only on the unit's position. encodeVkx breaks the
 * line after every 16 units. decodeVkx skips every CR and LF, so line wrapping never changes the
 * result. It refuses anything else that is not a hex digit, and any digit count that is not a
 * multiple of four.
 */
#include "engine/vkx_format.h"

namespace vks {
namespace {

const QByteArray kHeader = "VKX1\r\n";

// The mask depends only on the index, so applying the same XOR twice returns the original unit.
inline quint16 mask(qsizetype i) { return quint16(0x5A3C ^ ((i * 31 + 7) & 0xFFFF)); }

}  // namespace

bool isVkxName(const QString& path) {
    // With neither separator present, slash is -1 and mid(0) keeps the whole path.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1).toLower().endsWith(QStringLiteral(".vkx"));
}

QByteArray encodeVkx(const QString& program) {
    QByteArray out = kHeader;
    for (qsizetype i = 0; i < program.size(); ++i) {
        out += QByteArray::number(program[i].unicode() ^ mask(i), 16).rightJustified(4, '0');
        if (i % 16 == 15) out += "\r\n";
    }
    out += "\r\n";
    return out;
}

bool decodeVkx(const QByteArray& bytes, QString* program) {
    if (!bytes.startsWith(kHeader)) return false;
    QString text;
    QByteArray digits;
    digits.reserve(bytes.size());
    for (qsizetype i = kHeader.size(); i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits += c;
    }
    if (digits.size() % 4 != 0) return false;
    text.reserve(digits.size() / 4);
    for (qsizetype k = 0; k < digits.size(); k += 4) {
        bool ok = false;
        const quint16 v = quint16(digits.mid(k, 4).toUShort(&ok, 16));
        if (!ok) return false;
        text.append(QChar(char16_t(v ^ mask(k / 4))));
    }
    *program = text;
    return true;
}

}  // namespace vks
