/*
 * Converts text between widths, between katakana and hiragana, and between cases, using its own
 * table and fixed offsets. fullWidthOf indexes kHalfKanaToFull by the distance from U+FF61.
 * halfWidthOf uses the reverse map that fullToHalfKana builds once from the same table, in which
 * voiced forms are spelled with two characters. takesVoiced and takesSemiVoiced decide which bases
 * join a sound mark in both directions. Case mapping goes code point by code point through
 * mapCodePoints.
 */
#include "language/text_width.h"

#include <QHash>

namespace vks {
namespace {

// Full-width forms of the half-width katakana block U+FF61..U+FF9F.
constexpr char16_t kHalfKanaToFull[0x3F] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー',
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ',
    u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ',
    u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};
constexpr char16_t kHalfFirst = 0xFF61;
constexpr char16_t kHalfVoiced = 0xFF9E;      // ﾞ
constexpr char16_t kHalfSemiVoiced = 0xFF9F;  // ﾟ

bool takesVoiced(char16_t full) {
    // From カ to チ bases and voiced forms alternate, so bases lie at even offsets: キ is カ+2, ギ is
    // カ+3.
    if (full >= u'カ' && full <= u'チ') return (full - u'カ') % 2 == 0;
    // ッ before ツ shifts the parity, so counting restarts at ツ: テ is ツ+2.
    if (full >= u'ツ' && full <= u'ト') return (full - u'ツ') % 2 == 0;
    return full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0;
}
bool takesSemiVoiced(char16_t full) { return full >= u'ハ' && full <= u'ホ' && (full - u'ハ') % 3 == 0; }

// Full-width katakana (and marks) to their half-width spelling, one or two characters.
const QHash<char16_t, QString>& fullToHalfKana() {
    // The lambda runs once, on the first call.
    static const QHash<char16_t, QString> map = [] {
        QHash<char16_t, QString> m;
        for (int i = 0; i < 0x3F; ++i) {
            const char16_t full = kHalfKanaToFull[i];
            const QChar half(char16_t(kHalfFirst + i));
            m.insert(full, QString(half));
            if (full == u'ウ') m.insert(u'ヴ', QString(half) + QChar(kHalfVoiced));
            // The voiced form is the next code point, spelled as the half-width base plus ﾞ; the
            // semi-voiced form, two further, takes ﾟ.
            if (takesVoiced(full)) m.insert(char16_t(full + 1), QString(half) + QChar(kHalfVoiced));
            if (takesSemiVoiced(full)) m.insert(char16_t(full + 2), QString(half) + QChar(kHalfSemiVoiced));
        }
        return m;
    }();
    return map;
}

char16_t fullFormOfAscii(char16_t c) {
    switch (c) {
    case u' ': return 0x3000;
    case u'\\': return 0xFF3C;  // ＼
    case u'\'': return 0x2019;  // ’
    case u'"': return 0x201D;   // ”
    case u'~': return 0xFF5E;   // ～
    default: return char16_t(c + 0xFEE0);
    }
}

}  // namespace

QString fullWidthOf(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // The range starts at 0x20, so the space gets the case that fullFormOfAscii has for it.
        if (c >= 0x20 && c <= 0x7E) {
            out.append(QChar(fullFormOfAscii(c)));
        } else if (c == 0x00A5) {
            out.append(QChar(0xFFE5));  // ￥
        } else if (c >= kHalfFirst && c < kHalfFirst + 0x3F) {
            const char16_t full = kHalfKanaToFull[c - kHalfFirst];
            const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
            // ウ is tested first because takesVoiced does not cover it; ++i consumes the mark, so
            // ｳﾞ gives one ヴ.
            if (next == kHalfVoiced && full == u'ウ') {
                out.append(u'ヴ');
                ++i;
            } else if (next == kHalfVoiced && takesVoiced(full)) {
                out.append(QChar(char16_t(full + 1)));
                ++i;
            } else if (next == kHalfSemiVoiced && takesSemiVoiced(full)) {
                out.append(QChar(char16_t(full + 2)));
                ++i;
            } else {
                // A mark that joins nothing keeps its own full-width form: a lone ﾞ gives ゛.
                out.append(QChar(full));
            }
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

QString halfWidthOf(const QString& text) {
    const QHash<char16_t, QString>& kana = fullToHalfKana();
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // The same 0xFEE0 offset back, which also turns ＼ into "\" and ～ into "~".
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out.append(QChar(char16_t(c - 0xFEE0)));
            continue;
        }
        switch (c) {
        case 0x3000: out.append(u' '); continue;
        case 0xFFE5: out.append(u'\\'); continue;             // ￥
        case 0x2018: case 0x2019: out.append(u'\''); continue;  // ‘ ’
        case 0x201C: case 0x201D: out.append(u'"'); continue;   // “ ”
        case 0x301C: case 0xFFE3: out.append(u'~'); continue;   // 〜 ￣
        default: break;
        }
        // Only katakana, the listed punctuation and the sound marks are looked up; a code point
        // the map lacks falls through unchanged.
        if ((c >= 0x30A1 && c <= 0x30FC) || c == 0x3001 || c == 0x3002 || c == 0x300C || c == 0x300D ||
            c == 0x309B || c == 0x309C) {
            auto it = kana.constFind(c);
            if (it != kana.constEnd()) {
                out.append(*it);
                continue;
            }
        }
        out.append(ch);
    }
    return out;
}

QString hiraganaOf(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        // The range stops at ン, so ヴ, ヵ and ヶ stay katakana.
        if (c >= 0x30A1 && c <= 0x30F3) ch = QChar(char16_t(c - 0x60));
        else if (c == 0x30FD || c == 0x30FE) ch = QChar(char16_t(c - 0x60));  // ヽヾ
    }
    return out;
}

QString katakanaOf(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) ch = QChar(char16_t(c + 0x60));
    }
    return out;
}

namespace {
template <typename Map>
QString mapCodePoints(const QString& text, Map map) {
    // UCS-4 lets a character written as a surrogate pair map as one code point.
    QList<uint> ucs = text.toUcs4();
    bool changed = false;
    for (uint& u : ucs) {
        const uint m = map(char32_t(u));
        if (m != u) {
            u = m;
            changed = true;
        }
    }
    // When nothing changed, the input text itself is returned.
    return changed ? QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), ucs.size()) : text;
}
}  // namespace

QString upperCaseOf(const QString& text) {
    return mapCodePoints(text, [](char32_t c) { return uint(QChar::toUpper(c)); });
}

QString lowerCaseOf(const QString& text) {
    // The angstrom sign would become "å", which Shift-JIS cannot hold.
    return mapCodePoints(text, [](char32_t c) { return c == 0x212B ? uint(c) : uint(QChar::toLower(c)); });
}

}  // namespace vks
