// Byte-level encodings of text: バイナリ形式, 簡易符号化, ＵＲＬ形式.
#include <QHash>
#include <cmath>
#include <vector>

#include "engine/vks.h"
#include "functions/func_args.h"
#include "platform/japanese_codecs.h"
#include "language/text_width.h"
#include "services/encodings.h"
#include "language/lists.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

QString bytesAsNumbers(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size() * 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) out.append(u',');
        out.append(QString::number(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

// バイナリ形式: the Shift-JIS bytes of the text as decimal numbers joined with ",".
void functionBinaryForm(Call& c) { c.result = bytesAsNumbers(encodeCp932(functionArgs(c).value(0))); }
VKS_FUNCTION(54, functionBinaryForm);

// 簡易符号化 is an obfuscation, not a cipher: every character of the Shift-JIS
// repertoire, by its index i in code order, becomes the character of index
// (key + A - i) mod N. Applying it twice with the same key gives the text back,
// and the result always stays in the repertoire. Controls, the user-defined
// area and characters outside Shift-JIS pass unchanged.
constexpr int kScrambleAddend = 7919;

struct Repertoire {
    std::vector<char16_t> chars;     // in code order
    QHash<char16_t, int> indexOf;
};

const Repertoire& shiftJisRepertoire() {
    static const Repertoire rep = [] {
        Repertoire r;
        auto consider = [&r](const QByteArray& code) {
            const QString c = decodeCp932(code);
            if (c.size() != 1 || c[0] == QChar(0xFFFD) || r.indexOf.contains(c[0].unicode())) return;
            if (c[0].unicode() >= 0xE000 && c[0].unicode() <= 0xF8FF) return;  // user-defined area: no glyphs
            if (encodeCp932(c) != code) return;  // a duplicate code of a character
            r.indexOf.insert(c[0].unicode(), int(r.chars.size()));
            r.chars.push_back(c[0].unicode());
        };
        for (int b = 0x20; b <= 0x7E; ++b) consider(QByteArray(1, char(b)));
        for (int b = 0xA1; b <= 0xDF; ++b) consider(QByteArray(1, char(b)));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead >= 0xA0 && lead <= 0xDF) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                QByteArray code;
                code.append(char(lead));
                code.append(char(trail));
                consider(code);
            }
        }
        return r;
    }();
    return rep;
}

void functionScramble(Call& c) {
    const QStringList a = functionArgs(c);
    QString text = a.value(0);
    const int key = slotInt16(a.value(1));
    const Repertoire& rep = shiftJisRepertoire();
    const int n = int(rep.chars.size());
    for (QChar& ch : text) {
        auto it = rep.indexOf.constFind(ch.unicode());
        if (it == rep.indexOf.constEnd()) continue;
        int j = (key + kScrambleAddend - *it) % n;
        if (j < 0) j += n;
        ch = QChar(rep.chars[size_t(j)]);
    }
    c.result = text;
}
VKS_FUNCTION(52, functionScramble);

// A list of decimal byte values; false when an item is not a number 0..255.
bool numbersAsBytes(const QString& list, QByteArray* out) {
    if (list.isEmpty()) return true;
    for (const QString& item : splitList(list)) {
        const QString t = item.trimmed();
        if (!isNumeric(t)) return false;
        const double v = toNumber(t);
        if (v < 0 || v > 255 || v != std::floor(v)) return false;
        out->append(char(int(v)));
    }
    return true;
}

// ＵＲＬ形式（text，code）: the code chooses the bytes: ＥＵＣ, ＪＩＳ, バイナリ (the
// text is a list of byte values), otherwise Shift-JIS.
void functionUrlForm(Call& c) {
    const QStringList a = functionArgs(c);
    const QString text = a.value(0);
    const QString code = fullWidthOf(upperCaseOf(a.value(1)));
    QByteArray bytes;
    if (code == u"ＥＵＣ") {
        bytes = encodeEucJp(text);
    } else if (code == u"ＪＩＳ") {
        bytes = encodeIso2022Jp(text);
    } else if (code == u"バイナリ") {
        if (!numbersAsBytes(text, &bytes)) return;
    } else {
        bytes = encodeCp932(text);
    }
    c.result = urlEncode(bytes);
}
VKS_FUNCTION(55, functionUrlForm);

}  // namespace
}  // namespace vks
