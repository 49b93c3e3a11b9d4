// Conversions of text: 大文字, 小文字, 全角, 半角, ひらがな, カタカナ, and the
// Shift-JIS (CP932) codes of characters: アスキー, キャラクタ, バイト文字数.
#include "engine/vks.h"
#include "functions/func_args.h"
#include "language/text_width.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

QString firstArg(VKS& e) { return functionArgs(e).value(0); }

void functionUpper(VKS& e) { e.functionResult = upperCaseOf(firstArg(e)); }
void functionLower(VKS& e) { e.functionResult = lowerCaseOf(firstArg(e)); }
void functionFullWidth(VKS& e) { e.functionResult = fullWidthOf(firstArg(e)); }
void functionHalfWidth(VKS& e) { e.functionResult = halfWidthOf(firstArg(e)); }
void functionHiragana(VKS& e) { e.functionResult = hiraganaOf(firstArg(e)); }
void functionKatakana(VKS& e) { e.functionResult = katakanaOf(firstArg(e)); }
VKS_FUNCTION(18, functionUpper);
VKS_FUNCTION(19, functionLower);
VKS_FUNCTION(20, functionFullWidth);
VKS_FUNCTION(21, functionHalfWidth);
VKS_FUNCTION(22, functionHiragana);
VKS_FUNCTION(23, functionKatakana);

// アスキー: the code of the first character as a signed 16-bit number, so a
// double-byte character gives a negative number ("あ" is -32096). A character
// that Shift-JIS cannot hold counts as "?".
void functionCharCode(VKS& e) {
    const QString text = firstArg(e);
    if (text.isEmpty()) return;
    qsizetype len = 1;
    if (text[0].isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate()) len = 2;
    const QByteArray b = encodeCp932(text.left(len));
    int code = static_cast<unsigned char>(b[0]);
    if (b.size() >= 2) code = int16_t((code << 8) | static_cast<unsigned char>(b[1]));
    e.functionResult = QString::number(code);
}
VKS_FUNCTION(16, functionCharCode);

// キャラクタ: 0..255 is one byte; a double-byte code may be given as the
// unsigned value or as the negative number アスキー gives. A code that is no
// character gives nothing.
void functionCharacter(VKS& e) {
    const QString a = firstArg(e);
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
        e.functionResult = QString(QChar(0));
        return;
    }
    const QString c = decodeCp932(bytes);
    if (c.size() != 1 || c[0] == QChar(0xFFFD)) return;
    e.functionResult = c;
}
VKS_FUNCTION(17, functionCharacter);

void functionByteLength(VKS& e) { e.functionResult = QString::number(encodeCp932(firstArg(e)).size()); }
VKS_FUNCTION(38, functionByteLength);

}  // namespace
}  // namespace vks
