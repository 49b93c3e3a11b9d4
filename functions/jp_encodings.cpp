/*
 * Converts Unicode text to and from EUC-JP and ISO-2022-JP by way of CP932 bytes, so that the only
 * character table used is the CP932 codec and this file does byte arithmetic alone. Encoding first
 * produces Shift-JIS with encodeCp932 and rewrites each double-byte pair as a JIS X 0208 row and
 * cell with sjisToJis. Decoding goes the other way: jisToSjis rebuilds Shift-JIS pairs into an
 * SjisBuilder, which passes its collected bytes to decodeCp932 only when a bad sequence interrupts
 * them or the input ends.
 */
#include "functions/jp_encodings.h"

#include "platform/text_codec.h"

namespace vks {
namespace {

// CP932 lead bytes are 0x81..0x9F and 0xE0..0xFC; the gap 0xA1..0xDF holds single-byte half-width
// katakana, which this test leaves out.
inline bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A Shift-JIS pair to its JIS X 0208 row and cell bytes (0x21..0x7E); false
// when the pair lies outside JIS X 0208.
bool sjisToJis(unsigned char s1, unsigned char s2, unsigned char* j1, unsigned char* j2) {
    // Valid trail bytes are 0x40..0xFC with 0x7F skipped.
    if (s2 < 0x40 || s2 == 0x7F || s2 > 0xFC) return false;
    // Each lead byte covers two JIS rows, and lead bytes from 0xE0 subtract 0xC1 to close the
    // katakana gap; for example lead 0x88 gives (0x88 - 0x81) × 2 + 0x21 = 0x2F.
    int row = (s1 <= 0x9F ? s1 - 0x81 : s1 - 0xC1) * 2 + 0x21;
    int cell;
    // Trail bytes from 0x9F on belong to the second, even row: 0x88 0x9F becomes row 0x30, cell
    // 0x21. Below that the cell is in the odd row, and trail bytes past 0x7F subtract one less to
    // skip 0x7F, so 0x7E gives 0x5F and 0x80 gives 0x60.
    if (s2 >= 0x9F) {
        ++row;
        cell = s2 - 0x7E;
    } else {
        cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
    }
    // Lead bytes 0xF0 and above give row 0x7F or more and are refused here.
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return false;
    *j1 = static_cast<unsigned char>(row);
    *j2 = static_cast<unsigned char>(cell);
    return true;
}

// The inverse of sjisToJis, with no range check, so callers pass only bytes 0x21..0x7E. Row 0x30,
// cell 0x21 gives ((0x31 >> 1) + 0x70) = 0x88 and, the row being even, 0x21 + 0x7E = 0x9F; rows
// above 0x5E add 0xB0 so that row 0x5F starts at lead byte 0xE0.
void jisToSjis(unsigned char j1, unsigned char j2, QByteArray* out) {
    const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    const int s2 = (j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
    out->append(char(s1));
    out->append(char(s2));
}

inline bool isJisByte(unsigned char b) { return b >= 0x21 && b <= 0x7E; }

// Collects Shift-JIS bytes and decodes them; a bad sequence adds U+FFFD.
struct SjisBuilder {
    // Shift-JIS bytes not yet decoded; decoding happens in runs rather than byte by byte.
    QByteArray pending;
    QString text;
    void flush() {
        text += decodeCp932(pending);
        pending.clear();
    }
    // Flushing first keeps the replacement character after the text that came before it.
    void bad() {
        flush();
        text += QChar(0xFFFD);
    }
    // Called once at the end; any bytes still pending are decoded here.
    QString finish() {
        flush();
        return normalizeLineBreaks(text);
    }
};

}  // namespace

QByteArray encodeEucJp(const QString& text) {
    const QByteArray sjis = encodeCp932(text);
    QByteArray out;
    // Only a hint: text made only of half-width katakana needs twice the size and the array grows.
    out.reserve(sjis.size() + sjis.size() / 2);
    for (qsizetype i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        // A lead byte in the last position has no partner and is copied unchanged by the final
        // branch.
        if (isLeadByte(b) && i + 1 < sjis.size()) {
            unsigned char j1, j2;
            if (sjisToJis(b, static_cast<unsigned char>(sjis[i + 1]), &j1, &j2)) {
                // Setting the high bit turns row and cell into EUC-JP bytes: row 0x30, cell 0x21
                // become 0xB0 0xA1.
                out.append(char(j1 | 0x80));
                out.append(char(j2 | 0x80));
            } else {
                out.append('?');
            }
            // The trail byte is consumed also when the pair was replaced by '?'.
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            out.append(char(0x8E));
            out.append(char(b));
        } else {
            out.append(char(b));
        }
    }
    return out;
}

QByteArray encodeIso2022Jp(const QString& text) {
    const QByteArray sjis = encodeCp932(text);
    QByteArray out;
    out.reserve(sjis.size() + 16);
    // -1 means no escape has been written yet; empty text therefore writes no escape at all.
    int mode = -1;  // 0 single bytes, 1 double bytes
    auto switchTo = [&](int m) {
        if (mode == m) return;
        out.append(m == 1 ? "\x1B$B" : "\x1B(B");
        mode = m;
    };
    for (qsizetype i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (isLeadByte(b) && i + 1 < sjis.size()) {
            unsigned char j1, j2;
            if (sjisToJis(b, static_cast<unsigned char>(sjis[i + 1]), &j1, &j2)) {
                switchTo(1);
                out.append(char(j1));
                out.append(char(j2));
            } else {
                // The '?' replacement is written in single-byte mode.
                switchTo(0);
                out.append('?');
            }
            ++i;
        } else {
            switchTo(0);
            out.append(char(b));
        }
    }
    return out;
}

QString decodeEucJp(const QByteArray& bytes) {
    SjisBuilder sb;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) break;
        if (b < 0x80) {
            sb.pending.append(char(b));
        } else if (b == 0x8E && i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) >= 0xA1 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0xDF) {
            // The 0x8E prefix is dropped; the katakana byte itself is the same in Shift-JIS.
            sb.pending.append(bytes[++i]);
        } else if (b == 0x8F) {  // JIS X 0212: three bytes, not in Shift-JIS
            // The two following bytes are skipped and one U+FFFD stands for the whole character; a
            // truncated one just ends the loop.
            i += 2;
            sb.bad();
        } else if (b >= 0xA1 && b <= 0xFE && i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) >= 0xA1 &&
                   static_cast<unsigned char>(bytes[i + 1]) <= 0xFE) {
            const auto c = static_cast<unsigned char>(bytes[++i]);
            // Clearing the high bits gives the JIS row and cell: 0xB0 0xA1 becomes 0x30 0x21 and
            // then Shift-JIS 0x88 0x9F.
            jisToSjis(b & 0x7F, c & 0x7F, &sb.pending);
        } else {
            // Stray bytes 0x80..0xA0 and 0xFF, and a byte 0xA1..0xFE without a valid second byte,
            // each give one U+FFFD.
            sb.bad();
        }
    }
    return sb.finish();
}

QString decodeIso2022Jp(const QByteArray& bytes) {
    SjisBuilder sb;
    const qsizetype n = bytes.size();
    enum { Single, Double, Kana } mode = Single;
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) break;
        if (b == 0x1B) {
            // Bytes missing at the end read as 0, so a cut-off escape selects single bytes.
            const char next = i + 1 < n ? bytes[i + 1] : 0;
            const char last = i + 2 < n ? bytes[i + 2] : 0;
            if (next == '$') mode = Double;
            else if (next == '(' && last == 'I') mode = Kana;
            else mode = Single;
            // Together with the loop's ++i this skips the whole escape: ESC $ B moves past B, ESC
            // $ ( D past its fourth byte.
            i += (next == '$' && last == '(') ? 3 : 2;  // ESC $ ( D and the like have four bytes
            continue;
        }
        // CR and LF pass in every mode, so a line break inside a double-byte run is kept.
        if (b == '\r' || b == '\n') {
            sb.pending.append(char(b));
        } else if (mode == Double && isJisByte(b) && i + 1 < n && isJisByte(static_cast<unsigned char>(bytes[i + 1]))) {
            jisToSjis(b, static_cast<unsigned char>(bytes[++i]), &sb.pending);
        } else if (mode == Kana && b >= 0x21 && b <= 0x5F) {
            // Kana bytes 0x21..0x5F become the Shift-JIS katakana bytes 0xA1..0xDF.
            sb.pending.append(char(b + 0x80));
        } else if (mode == Double) {
            // Only double-byte mode rejects odd bytes; in kana mode a byte outside 0x21..0x5F
            // falls to the last branch and passes unchanged.
            sb.bad();
        } else {
            sb.pending.append(char(b));
        }
    }
    return sb.finish();
}

}  // namespace vks
