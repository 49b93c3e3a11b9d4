/*
 * Converts between Unicode and the EUC-JP and ISO-2022-JP encodings by way of CP932. jisToSjis and
 * sjisToJis translate between JIS row/cell codes and Shift_JIS byte pairs. JisTables, built once
 * on first use, runs every JIS code through the CP932 decoder to fill one table in each direction.
 * The decoders stop at the first NUL, map bytes to JIS codes and look them up, turning anything
 * CP932 lacks into U+FFFD. The encoders use classify to sort each character into ASCII, half-width
 * katakana or a double-byte JIS code, and then write the matching bytes or escape sequences.
 */
#include "platform/japanese_codecs.h"

#include <array>
#include <memory>

#include "platform/text_codec.h"

namespace vks {

// Two JIS rows share one lead byte, and rows above 0x5E shift up to skip the lead bytes between.
// Odd rows take second bytes 0x40..0x9E with 0x7F skipped, and even rows take 0x9F..0xFC. For
// example, 0x2121 gives s1 = 0x11 + 0x70 = 0x81 and s2 = 0x21 + 0x1F = 0x40, so 0x8140. 0x2422
// gives s1 = 0x82 and s2 = 0x22 + 0x7E = 0xA0, so 0x82A0.
unsigned jisToSjis(unsigned jis) {
    const unsigned j1 = (jis >> 8) & 0xFF;
    const unsigned j2 = jis & 0xFF;
    const unsigned s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    unsigned s2;
    if (j1 & 1) s2 = j2 + (j2 >= 0x60 ? 0x20 : 0x1F);
    else s2 = j2 + 0x7E;
    return (s1 << 8) | s2;
}

// Returns 0 for a lead byte outside 0x81..0x9F and 0xE0..0xEF, or for a trail byte outside
// 0x40..0xFC or equal to 0x7F. Lead bytes from 0xE0 move down by 0x40 to follow 0x9F. For example,
// 0x82A0: j1 = 1 * 2 + 0x21 = 0x23, and since s2 >= 0x9F, j1 becomes 0x24 and j2 = 0x22, giving
// 0x2422.
unsigned sjisToJis(unsigned sjis) {
    unsigned s1 = (sjis >> 8) & 0xFF;
    const unsigned s2 = sjis & 0xFF;
    if (s1 < 0x81 || (s1 > 0x9F && s1 < 0xE0) || s1 > 0xEF) return 0;
    if (s2 < 0x40 || s2 == 0x7F || s2 > 0xFC) return 0;
    if (s1 >= 0xE0) s1 -= 0x40;
    unsigned j1 = (s1 - 0x81) * 2 + 0x21;
    unsigned j2;
    if (s2 >= 0x9F) {
        ++j1;
        j2 = s2 - 0x7E;
    } else {
        j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    }
    return (j1 << 8) | j2;
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kHalfKanaFirst = 0xFF61;  // CP932 0xA1
constexpr char16_t kHalfKanaLast = 0xFF9F;   // CP932 0xDF

// The double-byte characters of the 94 JIS rows as CP932 gives them, and the
// way back. Built once from the CP932 table; where CP932 holds a character
// twice (row 2 and the NEC row 13, or the IBM extensions and their NEC-selected
// copies in rows 89 to 92), the lower row wins, which is also CP932's choice
// for the rows that JIS reaches.
struct JisTables {
    // Indexed by (row - 0x21) * 94 + (cell - 0x21); 0 means CP932 has no character at that code.
    std::array<char16_t, 94 * 94> toUnicode{};
    // 65536 entries, one per BMP code unit, kept on the heap; 0 means none. A real JIS code is
    // never 0, because both of its bytes are at least 0x21.
    std::unique_ptr<std::array<uint16_t, 0x10000>> fromUnicode = std::make_unique<std::array<uint16_t, 0x10000>>();

    JisTables() {
        fromUnicode->fill(0);
        for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
            for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
                const unsigned sjis = jisToSjis((j1 << 8) | j2);
                const char pair[2] = {char(sjis >> 8), char(sjis & 0xFF)};
                const QString s = decodeCp932(QByteArray(pair, 2));
                char16_t u = 0;
                // A pair that decodes to anything other than exactly one unit, or to U+FFFD,
                // leaves 0.
                if (s.size() == 1 && s[0].unicode() != kReplacement) u = s[0].unicode();
                toUnicode[(j1 - 0x21) * 94 + (j2 - 0x21)] = u;
                // The loops run in ascending row order and only an empty slot is filled, so the
                // first JIS code found for a character is the one kept.
                if (u != 0 && (*fromUnicode)[u] == 0) (*fromUnicode)[u] = uint16_t((j1 << 8) | j2);
            }
        }
    }
};

const JisTables& tables() {
    // Built on the first call only; initialising a function-local static is thread-safe in C++11
    // and later.
    static const JisTables t;
    return t;
}

// The character of a JIS row/cell pair; U+FFFD when CP932 has none there.
char16_t jisChar(unsigned j1, unsigned j2) {
    const char16_t u = tables().toUnicode[(j1 - 0x21) * 94 + (j2 - 0x21)];
    return u != 0 ? u : kReplacement;
}

// How a character is written in the Japanese byte encodings.
enum class CharSet { Ascii, HalfKana, Double };
struct Coded {
    CharSet set;
    unsigned code;  // the ASCII byte, the katakana's CP932 byte, or the JIS code
};

// Consumes one character at text[i] and advances i, by two for a surrogate pair. The checks run in
// order: ASCII, then U+FF61..U+FF9F mapped onto 0xA1..0xDF (so U+FF71 becomes 0xB1), then the
// table, then CP932's own encoder. Anything still left over becomes "?".
Coded classify(const QString& text, qsizetype& i) {
    const char16_t u = text[i].unicode();
    ++i;
    if (u < 0x80) return {CharSet::Ascii, u};
    if (u >= kHalfKanaFirst && u <= kHalfKanaLast) return {CharSet::HalfKana, unsigned(u - kHalfKanaFirst + 0xA1)};
    if (QChar::isHighSurrogate(u) && i < text.size() && QChar::isLowSurrogate(text[i].unicode())) {
        ++i;  // outside the BMP: CP932 has none of these
        return {CharSet::Ascii, '?'};
    }
    if (const uint16_t jis = (*tables().fromUnicode)[u]) return {CharSet::Double, jis};
    // CP932's one-way choices (the yen sign as "\", "〜" as "～", ...).
    const QByteArray b = encodeCp932(QString(QChar(u)));
    if (b.size() == 1) {
        const unsigned c = static_cast<unsigned char>(b[0]);
        if (c < 0x80) return {CharSet::Ascii, c};
        if (c >= 0xA1 && c <= 0xDF) return {CharSet::HalfKana, c};
    } else if (b.size() == 2) {
        // A two-byte CP932 result is usable only inside the JIS rows. sjisToJis gives 0 for lead
        // bytes above 0xEF, and that case falls through to "?".
        const unsigned jis = sjisToJis((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
        if (jis != 0) return {CharSet::Double, jis};
    }
    return {CharSet::Ascii, '?'};
}

inline bool isGl94(unsigned char b) { return b >= 0x21 && b <= 0x7E; }
inline bool isGr94(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }

// Decoding stops at the first NUL byte, and nothing after it appears in the text.
QByteArray untilNul(const QByteArray& bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

}  // namespace

QString decodeEucJp(const QByteArray& input) {
    const QByteArray bytes = untilNul(input);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
        } else if (b == 0x8E) {
            if (i + 1 < n && p[i + 1] >= 0xA1 && p[i + 1] <= 0xDF) {
                out.append(QChar(char16_t(kHalfKanaFirst + (p[i + 1] - 0xA1))));
                i += 2;
            } else {
                out.append(QChar(kReplacement));
                ++i;
            }
        } else if (b == 0x8F) {
            // A JIS X 0212 character: not in CP932.
            out.append(QChar(kReplacement));
            ++i;
            // Up to two following GR bytes are skipped, so a three-byte sequence yields a single
            // U+FFFD.
            for (int k = 0; k < 2 && i < n && isGr94(p[i]); ++k) ++i;
        } else if (isGr94(b) && i + 1 < n && isGr94(p[i + 1])) {
            out.append(QChar(jisChar(b & 0x7F, p[i + 1] & 0x7F)));
            i += 2;
        } else {
            out.append(QChar(kReplacement));
            ++i;
        }
    }
    return normalizeLineBreaks(out);
}

QString decodeIso2022Jp(const QByteArray& input) {
    const QByteArray bytes = untilNul(input);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    enum class Mode { Single, Kana, Double, OtherDouble };
    Mode mode = Mode::Single;
    // SO and SI are tracked apart from the escape mode; an escape sequence does not clear
    // shiftedOut.
    bool shiftedOut = false;  // SO ... SI: katakana
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b == 0x1B) {
            ++i;
            // ESC, intermediate bytes 0x20..0x2F, a final byte.
            const qsizetype start = i;
            while (i < n && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
            // seq holds the intermediate bytes plus the final byte, so "ESC $ B" gives "$B" and
            // "ESC ( I" gives "(I". A sequence cut off at the end of input has no final byte.
            const unsigned char final = i < n ? p[i] : 0;
            if (i < n) ++i;
            const QByteArray seq(reinterpret_cast<const char*>(p + start), i - start);
            if (seq.startsWith('$')) {
                // "$@", "$B" and "$(B" are JIS X 0208; anything else ("$(D") is not in CP932.
                mode = (seq.size() == 2 || seq == "$(B" || seq == "$(@") ? Mode::Double : Mode::OtherDouble;
            } else if (seq.startsWith('(') && final == 'I') {
                mode = Mode::Kana;
            } else {
                mode = Mode::Single;
            }
            continue;
        }
        if (b == 0x0E) {
            shiftedOut = true;
            ++i;
            continue;
        }
        if (b == 0x0F) {
            shiftedOut = false;
            ++i;
            continue;
        }
        if (b >= 0x80) {
            // 8-bit half-width katakana, as some writers put them.
            out.append(QChar(b >= 0xA1 && b <= 0xDF ? char16_t(kHalfKanaFirst + (b - 0xA1)) : kReplacement));
            ++i;
            continue;
        }
        if (!isGl94(b)) {  // controls and space are single bytes in every mode
            out.append(QChar(b));
            ++i;
            continue;
        }
        if (shiftedOut || mode == Mode::Kana) {
            // In seven-bit katakana, bytes 0x21..0x5F map to U+FF61..U+FF9F, so 0x31 gives U+FF71;
            // higher bytes yield U+FFFD.
            out.append(QChar(b <= 0x5F ? char16_t(kHalfKanaFirst + (b - 0x21)) : kReplacement));
            ++i;
        } else if (mode == Mode::Double || mode == Mode::OtherDouble) {
            // OtherDouble still consumes two bytes, giving one U+FFFD per pair so later bytes stay
            // paired correctly.
            if (i + 1 < n && isGl94(p[i + 1])) {
                out.append(QChar(mode == Mode::Double ? jisChar(b, p[i + 1]) : kReplacement));
                i += 2;
            } else {
                out.append(QChar(kReplacement));
                ++i;
            }
        } else {
            out.append(QChar(b));
            ++i;
        }
    }
    return normalizeLineBreaks(out);
}

// Double-byte codes get the top bit set on both bytes (0x2422 becomes 0xA4 0xA2), and katakana are
// prefixed with 0x8E.
QByteArray encodeEucJp(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const Coded c = classify(text, i);
        switch (c.set) {
        case CharSet::Ascii:
            out.append(char(c.code));
            break;
        case CharSet::HalfKana:
            out.append(char(0x8E));
            out.append(char(c.code));
            break;
        case CharSet::Double:
            out.append(char((c.code >> 8) | 0x80));
            out.append(char((c.code & 0xFF) | 0x80));
            break;
        }
    }
    return out;
}

// An escape is written before the first character and at every change of set. Katakana are written
// seven-bit under "ESC ( I" by subtracting 0x80, so 0xB1 becomes 0x31.
QByteArray encodeIso2022Jp(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2 + 8);
    bool first = true;
    CharSet current = CharSet::Ascii;
    auto escapeFor = [&out](CharSet set) {
        switch (set) {
        case CharSet::Ascii:
            out.append("\x1B(B");
            break;
        case CharSet::HalfKana:
            out.append("\x1B(I");
            break;
        case CharSet::Double:
            out.append("\x1B$B");
            break;
        }
    };
    for (qsizetype i = 0; i < text.size();) {
        const Coded c = classify(text, i);
        if (first || c.set != current) escapeFor(c.set);
        first = false;
        current = c.set;
        switch (c.set) {
        case CharSet::Ascii:
            out.append(char(c.code));
            break;
        case CharSet::HalfKana:
            out.append(char(c.code - 0x80));
            break;
        case CharSet::Double:
            out.append(char(c.code >> 8));
            out.append(char(c.code & 0xFF));
            break;
        }
    }
    // The output always ends in ASCII. For empty text the loop never runs, current stays Ascii,
    // and no bytes are written at all.
    if (current != CharSet::Ascii) escapeFor(CharSet::Ascii);
    return out;
}

}  // namespace vks
