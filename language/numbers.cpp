/*
 * Reads and writes numbers of the script language. Text is first made narrow, then scanNumber
 * copies sign, digits, point, fraction and exponent into a byte buffer for strtod. isNumeric
 * requires the whole space-trimmed text to scan, while toNumber takes only the leading number, and
 * both try a fast path for plain ASCII integers first. formatNumber writes whole numbers below
 * 10^15 by hand and others with %.15G. The integer conversions round with nearbyint and clamp to
 * the type's range.
 */
#include "language/numbers.h"

#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <limits>

namespace vks {
namespace {

inline char16_t narrow(char16_t c) {
    // Full-width U+FF01..U+FF5E lie 0xFEE0 above ASCII 0x21..0x7E: full-width '５' (0xFF15) becomes
    // '5' (0x35).
    if (c >= 0xFF01 && c <= 0xFF5E) return char16_t(c - 0xFEE0);
    if (c == 0x3000) return u' ';
    if (c == 0x2212) return u'-';  // minus sign
    return c;
}

inline bool canBeInNumber(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
}

// Parses a number from the start of s (already narrow); returns the count of
// characters used (0 when there is no number).
qsizetype scanNumber(const char16_t* s, qsizetype n, double* out) {
    // At most 127 characters reach the buffer; put drops the rest, so buf[k] = 0 below always
    // fits.
    char buf[128];
    qsizetype i = 0, k = 0;
    auto put = [&](char c) {
        if (k < qsizetype(sizeof buf) - 1) buf[k++] = c;
    };
    if (i < n && (s[i] == u'+' || s[i] == u'-')) put(char(s[i++]));
    qsizetype digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') put(char(s[i++])), ++digits;
    // A point after digits is taken even with no fraction: "5." uses 2 characters.
    if (i < n && s[i] == u'.') {
        qsizetype save = i;
        put('.');
        ++i;
        qsizetype frac = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') put(char(s[i++])), ++frac;
        digits += frac;
        if (digits == 0) i = save;
    }
    if (digits == 0) return 0;
    // An exponent is taken only when a digit follows the e and its optional sign; in "3e" or "3e+"
    // the e stays unused, so isNumeric fails but toNumber gives 3.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        if (j < n && s[j] >= u'0' && s[j] <= u'9') {
            put('e');
            for (qsizetype m = i + 1; m < j; ++m) put(char(s[m]));
            i = j;
            while (i < n && s[i] >= u'0' && s[i] <= u'9') put(char(s[i++]));
        }
    }
    buf[k] = 0;
    *out = std::strtod(buf, nullptr);
    return i;
}

}  // namespace

QString halfWidthNumber(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) out[i] = QChar(narrow(text[i].unicode()));
    return out;
}

bool isNumeric(QStringView text) {
    const qsizetype n = text.size();
    if (n == 0) return false;
    // Fast path for plain ASCII integers.
    {
        qsizetype i = 0;
        // A sign alone leaves i == n, skips this path and then fails the scan below.
        if (text[0] == u'-' || text[0] == u'+') i = 1;
        if (i < n) {
            qsizetype j = i;
            while (j < n && text[j] >= u'0' && text[j] <= u'9') ++j;
            if (j == n) return true;
        }
    }
    QString s = halfWidthNumber(text);
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    if (b == e) return false;
    double v;
    const qsizetype used = scanNumber(reinterpret_cast<const char16_t*>(s.utf16()) + b, e - b, &v);
    // The whole trimmed text must be used: "12abc" uses 2 of 5 characters, so it is not numeric.
    return used == e - b;
}

double toNumber(QStringView text) {
    const qsizetype n = text.size();
    if (n == 0) return 0;
    // Fast path for plain ASCII integers of moderate length.
    if (n < 16) {
        qsizetype i = 0;
        bool neg = false;
        if (text[0] == u'-') neg = true, i = 1;
        if (i < n) {
            long long v = 0;
            qsizetype j = i;
            while (j < n && text[j] >= u'0' && text[j] <= u'9') v = v * 10 + (text[j++].unicode() - u'0');
            if (j == n) return neg ? -double(v) : double(v);
        }
    }
    // Only the start can be read as a number: the text is made narrow up to the
    // first character no number has (a long text is not copied whole).
    qsizetype end = 0;
    while (end < n && (narrow(text[end].unicode()) == u' ' || text[end] == u'\t')) ++end;
    while (end < n && canBeInNumber(narrow(text[end].unicode()))) ++end;
    QString s = halfWidthNumber(text.left(end));
    qsizetype b = 0;
    while (b < s.size() && (s[b] == u' ' || s[b] == u'\t')) ++b;
    double v = 0;
    if (scanNumber(reinterpret_cast<const char16_t*>(s.utf16()) + b, s.size() - b, &v) == 0) return 0;
    return v;
}

char16_t* writeWholeNumber(double value, char16_t* end) {
    long long n = static_cast<long long>(value);
    const bool negative = n < 0;
    // The magnitude is taken in unsigned arithmetic so that the most negative long long also
    // negates: -5 gives u = 5, then '5' and '-' are written backwards from end.
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    char16_t* p = end;
    do {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative) *--p = u'-';
    return p;
}

QString formatNumber(double value) {
    if (value == 0) return QStringLiteral("0");
    // NaN gives an empty text and either infinity gives "0".
    if (!std::isfinite(value)) return std::isnan(value) ? QString() : QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        // Whole numbers: the digits written here, one allocation.
        char16_t buf[kWholeNumberDigits];
        char16_t* end = buf + std::size(buf);
        const char16_t* p = writeWholeNumber(value, end);
        return QString(reinterpret_cast<const QChar*>(p), end - p);
    }
    char buf[64];
    // 0.1 gives "0.1", 1.5e20 gives "1.5E+20" and 1.0/3 gives "0.333333333333333".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    QString s = QString::fromLatin1(buf);
    // "1.5E+20" stays as is; a plain "0.1" form too.
    return s;
}

// Under the default rounding mode, nearbyint sends 2.5 to 2 and 3.5 to 4.
double roundHalfEven(double value) { return std::nearbyint(value); }

int16_t toInt16(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(value);
    // 40000.4 rounds to 40000 and is clamped to 32767; a non-finite value gave 0 above.
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return int16_t(r);
}

int32_t toInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(value);
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

}  // namespace vks
