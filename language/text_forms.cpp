/*
 * Converts text between half-width and full-width forms and between katakana and hiragana. The
 * kana tables are built once, on the first call to kana(), by pairing the two strings position by
 * position. toFullWidth looks one character ahead so that a half-width kana and its sound mark
 * become one character. toHalfWidth turns a voiced kana back into two characters.
 */
#include "language/text_forms.h"

#include <QHash>

namespace vks {
namespace {

// Half-width katakana U+FF61..U+FF9F and their full-width forms.
const char16_t kHalfKana[] =
    u"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ";
const char16_t kFullKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

struct KanaTables {
    QHash<char16_t, char16_t> toFull, toHalf;
    QHash<char16_t, QString> voicedToHalf;  // ガ -> ｶﾞ, パ -> ﾊﾟ
    KanaTables() {
        // Index i of one string is paired with index i of the other, so both must have the same
        // length; the loop stops at the terminating NUL.
        for (int i = 0; kHalfKana[i]; ++i) {
            toFull.insert(kHalfKana[i], kFullKana[i]);
            toHalf.insert(kFullKana[i], kHalfKana[i]);
        }
        for (int i = 0; kFullKana[i]; ++i) {
            const char16_t base = kFullKana[i];
            if (!QStringLiteral("カキクケコサシスセソタチツテトハヒフヘホウ").contains(QChar(base))) continue;
            if (base == u'ウ') {
                voicedToHalf.insert(u'ヴ', QString(QChar(kHalfKana[i])) + QChar(u'ﾞ'));
                continue;
            }
            // A voiced kana is the code point right after its base, so カ plus one is ガ; its
            // half-width spelling is the base followed by ﾞ.
            voicedToHalf.insert(char16_t(base + 1), QString(QChar(kHalfKana[i])) + QChar(u'ﾞ'));
            // From ハ to ホ each base is followed by its voiced and semi-voiced forms, so bases sit
            // every third code point and base plus two (ハ to パ) takes ﾟ.
            if (base >= u'ハ' && base <= u'ホ' && (base - u'ハ') % 3 == 0)
                voicedToHalf.insert(char16_t(base + 2), QString(QChar(kHalfKana[i])) + QChar(u'ﾟ'));
        }
    }
};

const KanaTables& kana() {
    static const KanaTables t;
    return t;
}

// The kana rows カ..ト alternate base/voiced except at ッ (U+30C3), which shifts parity.
bool takesDakutenExact(char16_t c) {
    static const QString voiceable = QStringLiteral("カキクケコサシスセソタチツテトハヒフヘホウ");
    return voiceable.contains(QChar(c));
}

}  // namespace

QString toFullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    const KanaTables& k = kana();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // These four characters are given their own forms ahead of the general range; other
        // printable ASCII moves by 0xFEE0, so 'A' (0x41) becomes 'Ａ' (0xFF21).
        if (c == u' ') out.append(QChar(u'　'));
        else if (c == u'\\') out.append(QChar(u'￥'));
        else if (c == u'\'') out.append(QChar(u'’'));
        else if (c == u'"') out.append(QChar(u'”'));
        else if (c >= 0x21 && c <= 0x7E) out.append(QChar(char16_t(c + 0xFEE0)));
        else if (c >= 0xFF61 && c <= 0xFF9F) {
            char16_t full = k.toFull.value(c, c);
            const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
            // A following mark is joined only when the kana takes it, and ++i consumes the mark:
            // ｶﾞ gives ガ, and ﾊﾟ gives パ (ハ plus two).
            if (next == u'ﾞ' && takesDakutenExact(full)) {
                full = full == u'ウ' ? u'ヴ' : char16_t(full + 1);
                ++i;
            } else if (next == u'ﾟ' && full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0) {
                full = char16_t(full + 2);
                ++i;
            }
            out.append(QChar(full));
        } else out.append(QChar(c));
    }
    return out;
}

QString toHalfWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    const KanaTables& k = kana();
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'　') out.append(QChar(u' '));
        else if (c == u'￥') out.append(QChar(u'\\'));
        else if (c == u'’') out.append(QChar(u'\''));
        else if (c == u'”') out.append(QChar(u'"'));
        else if (c >= 0xFF01 && c <= 0xFF5E) out.append(QChar(char16_t(c - 0xFEE0)));
        else if (auto v = k.voicedToHalf.constFind(c); v != k.voicedToHalf.constEnd()) out.append(*v);
        else if (auto h = k.toHalf.constFind(c); h != k.toHalf.constEnd()) out.append(QChar(*h));
        else out.append(ch);
    }
    return out;
}

QString toHiragana(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // Katakana ァ..ヶ lie 0x60 above hiragana ぁ..ゖ, so ア (0x30A2) becomes あ (0x3042).
        if (c >= 0x30A1 && c <= 0x30F6) ch = QChar(char16_t(c - 0x60));
    }
    return out;
}

QString toKatakana(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if (c >= 0x3041 && c <= 0x3096) ch = QChar(char16_t(c + 0x60));
    }
    return out;
}

}  // namespace vks
