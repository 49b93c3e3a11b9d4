// Conversions of text: 大文字, 小文字, 全角, 半角, ひらがな, カタカナ, and the
// Shift-JIS (CP932) codes of characters: アスキー, キャラクタ, バイト文字数.
#include "engine/vks.h"
#include "functions/func_args.h"
#include "language/text_width.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

QString firstArg(Call& c) { return functionArgs(c).value(0); }

void functionUpper(Call& c) { c.result = upperCaseOf(firstArg(c)); }
void functionLower(Call& c) { c.result = lowerCaseOf(firstArg(c)); }
void functionFullWidth(Call& c) { c.result = fullWidthOf(firstArg(c)); }
void functionHalfWidth(Call& c) { c.result = halfWidthOf(firstArg(c)); }
void functionHiragana(Call& c) { c.result = hiraganaOf(firstArg(c)); }
void functionKatakana(Call& c) { c.result = katakanaOf(firstArg(c)); }
VKS_FUNCTION(18, functionUpper);
VKS_FUNCTION(19, functionLower);
VKS_FUNCTION(20, functionFullWidth);
VKS_FUNCTION(21, functionHalfWidth);
VKS_FUNCTION(22, functionHiragana);
VKS_FUNCTION(23, functionKatakana);

// アスキー: the code of the first character as a signed 16-bit number, so a
// double-byte character gives a negative number ("あ" is -32096). A character
// that Shift-JIS cannot hold counts as "?".
void functionCharCode(Call& c) {
    const QString text = firstArg(c);
    if (text.isEmpty()) return;
    qsizetype len = 1;
    if (text[0].isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate()) len = 2;
    const QByteArray b = encodeCp932(text.left(len));
    int code = static_cast<unsigned char>(b[0]);
    if (b.size() >= 2) code = int16_t((code << 8) | static_cast<unsigned char>(b[1]));
    c.result = QString::number(code);
}
VKS_FUNCTION(16, functionCharCode);

// キャラクタ: 0..255 is one byte; a double-byte code may be given as the
// unsigned value or as the negative number アスキー gives. A code that is no
// character gives nothing.
void functionCharacter(Call& c) {
    const QString a = firstArg(c);
    if (!isNumeric(a)) return;
    int code = slotInt32(a);
    if (code < -32768 || code > 65535) return;
    if (code < 0) code += 65536;
    QByteArray bytes;
    if (code < 256) {
        bytes.append(char(code));
    } else {
        bytes.append(char(code >> 8));
        bytes.append(char(code & 0xFF));
    }
    if (code == 0) {
        c.result = QString(QChar(0));
        return;
    }
    const QString decoded = decodeCp932(bytes);
    if (decoded.size() != 1 || decoded[0] == QChar(0xFFFD)) return;
    c.result = decoded;
}
VKS_FUNCTION(17, functionCharacter);

void functionByteLength(Call& c) { c.result = QString::number(encodeCp932(firstArg(c)).size()); }
VKS_FUNCTION(38, functionByteLength);

}  // namespace
}  // namespace vks
