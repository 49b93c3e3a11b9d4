// Number patterns of 書式, and パーセント and 通貨形式.
#include <QList>
#include <cmath>
#include <cstdio>

#include "functions/format.h"

namespace vks {
namespace {

// The decimal digits of |value| rounded half away from zero to `fraction`
// places, after reducing the value to 15 significant digits (so 1.005 is
// 1.005, not 1.00499999...). intDigits has no leading zeros ("" for zero).
void roundedDigits(double value, int fraction, QString* intDigits, QString* fracDigits) {
    intDigits->clear();
    fracDigits->clear();
    value = std::fabs(value);
    if (value == 0) {
        *fracDigits = QString(fraction, u'0');
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: d.dddddddddddddde±XX
    QString digits = QString(QLatin1Char('0')) + QLatin1Char(buf[0]) + QString::fromLatin1(buf + 2, 14);
    // The exponent text starts right after the "e", and atoi accepts its sign and leading zeros.
    const int exponent = std::atoi(buf + 17);
    int point = exponent + 2;  // digits before the point, counting the leading guard "0"
    // For 123.456 to 2 places the exponent is 2, point is 4 ("0123" precedes the point) and keep
    // is 6, so "012345" is kept and the dropped 6 rounds it to "012346", giving "123" and "46".
    const int keep = point + fraction;
    // A negative keep means the value rounds to zero at this precision: 0.006 to 0 places has
    // point -1 and keep -1.
    if (keep < 0) {
        *fracDigits = QString(fraction, u'0');
        return;
    }
    if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        if (up) {
            // The carry turns trailing 9s into 0s and raises the first other digit; the guard "0"
            // is never a 9, so there is always one to raise.
            int k = keep - 1;
            while (k >= 0 && digits[k] == u'9') digits[k--] = u'0';
            if (k >= 0) digits[k] = QChar(digits[k].unicode() + 1);
        }
    }
    while (digits.size() < keep) digits.append(u'0');
    QString whole = point > 0 ? digits.left(point) : QString();
    while (whole.size() < point) whole.append(u'0');
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == u'0') ++lead;
    *intDigits = whole.mid(lead);
    // A negative point puts -point zeros before the kept digits: 0.006 to 2 places gives point -1,
    // digits "1" and fraction "01".
    if (point >= 0) {
        *fracDigits = digits.mid(point, fraction);
    } else {
        *fracDigits = QString(-point, u'0') + digits;
        fracDigits->truncate(fraction);
    }
    while (fracDigits->size() < fraction) fracDigits->append(u'0');
}

struct Item {
    enum Kind { Zero, Hash, Literal, Point, Comma, Exponent } kind;
    QString text;  // the literal, or the exponent mark ("E+", "e-" ...)
};

// Splits a pattern at ";" outside quotes and escapes.
QStringList sections(const QString& pattern) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Quote marks and escape pairs stay in the section text so that parseSection can read them
        // again, and a ";" inside quotes or after a backslash does not split.
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (!quoted && c == u';') {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is always appended, so a pattern without ";" gives one section and a pattern
    // ending in ";" gives an empty last one.
    out.append(cur);
    return out;
}

QList<Item> parseSection(const QString& s) {
    QList<Item> items;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'0') {
            items.append(Item{Item::Zero, {}});
        } else if (c == u'#') {
            items.append(Item{Item::Hash, {}});
        } else if (c == u'.') {
            items.append(Item{Item::Point, {}});
        } else if (c == u',') {
            items.append(Item{Item::Comma, {}});
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            items.append(Item{Item::Exponent, s.mid(i, 2)});
            ++i;
        } else if (c == u'\\' && i + 1 < s.size()) {
            items.append(Item{Item::Literal, QString(s[++i])});
        } else if (c == u'"') {
            // Quoted text is one literal; an unclosed quote takes the rest of the section.
            const qsizetype end = s.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            items.append(Item{Item::Literal, s.mid(i + 1, stop - i - 1)});
            i = stop;
        } else {
            items.append(Item{Item::Literal, QString(c)});
        }
    }
    return items;
}

inline bool isDigitItem(const Item& it) { return it.kind == Item::Zero || it.kind == Item::Hash; }

bool formatSection(double value, const QString& section, bool withSign, QString* out) {
    QList<Item> items = parseSection(section);
    // Where the integer part ends: at the point, or at the exponent, or at the end.
    qsizetype intEnd = items.size();
    qsizetype pointAt = -1, expAt = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Only the first point and the first exponent mark followed by a digit placeholder count;
        // other points are neither digits nor literals, so they are never printed.
        if (items[i].kind == Item::Point && pointAt < 0) pointAt = i;
        if (items[i].kind == Item::Exponent && expAt < 0 && i + 1 < items.size() && isDigitItem(items[i + 1])) {
            expAt = i;
        }
    }
    if (expAt >= 0 && pointAt > expAt) pointAt = -1;
    intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : items.size());
    const qsizetype fracEnd = expAt >= 0 ? expAt : items.size();

    // Commas: between digit placeholders of the integer part they group by
    // thousands; after the last one they divide by 1000 each.
    bool grouping = false;
    int scaling = 0;
    qsizetype lastIntDigit = -1, firstIntDigit = -1;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (isDigitItem(items[i])) {
            if (firstIntDigit < 0) firstIntDigit = i;
            lastIntDigit = i;
        }
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].kind != Item::Comma) continue;
        // In "#,##0" the comma lies between the first and last integer placeholders and turns on
        // grouping; in "0," or "0,," each comma after the last one divides by 1000. Other commas
        // do nothing and are not printed.
        if (i < intEnd && firstIntDigit >= 0 && i > firstIntDigit && i < lastIntDigit) {
            grouping = true;
        } else if (i < intEnd && lastIntDigit >= 0 && i > lastIntDigit) {
            ++scaling;
        }
    }
    int percent = 0;
    for (const Item& it : items) {
        // Every % in a literal, anywhere in the section, multiplies the value by 100.
        if (it.kind == Item::Literal) percent += int(it.text.count(u'%'));
    }

    int intPlaces = 0, minInt = 0, fracPlaces = 0, lastFracZero = -1;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (!isDigitItem(items[i])) continue;
        ++intPlaces;
        // In "#,#00" the first 0 is the third placeholder, so minInt is 2 and 5 prints as 05.
        if (items[i].kind == Item::Zero && minInt == 0) {
            // every placeholder from the first "0" on shows a digit
            for (qsizetype k = i; k < intEnd; ++k) minInt += isDigitItem(items[k]) ? 1 : 0;
        }
    }
    if (pointAt >= 0) {
        for (qsizetype i = pointAt + 1; i < fracEnd; ++i) {
            if (!isDigitItem(items[i])) continue;
            if (items[i].kind == Item::Zero) lastFracZero = fracPlaces;
            ++fracPlaces;
        }
    }

    double v = value * std::pow(100.0, percent) / std::pow(1000.0, scaling);
    // Scaling by % can overflow to infinity, and the whole call then fails.
    if (!std::isfinite(v)) return false;
    int exponent = 0;
    QString intDigits, fracDigits;
    if (expAt >= 0) {
        const int mantissaInt = intPlaces > 0 ? intPlaces : 1;
        if (v != 0) {
            // The exponent leaves mantissaInt digits before the point: 12345 with "0.00E+00" gives
            // exponent 4 and mantissa 1.2345, printed 1.23E+04.
            exponent = int(std::floor(std::log10(std::fabs(v)))) - (mantissaInt - 1);
            roundedDigits(v / std::pow(10.0, exponent), fracPlaces, &intDigits, &fracDigits);
            // Rounding can add a digit: 99990 with "0.00E+00" gives 9.999, which rounds to 10.00,
            // so the exponent becomes 5 and the rounding is redone, giving 1.00E+05.
            if (intDigits.size() > mantissaInt) {
                ++exponent;
                roundedDigits(v / std::pow(10.0, exponent), fracPlaces, &intDigits, &fracDigits);
            }
        } else {
            roundedDigits(0, fracPlaces, &intDigits, &fracDigits);
        }
    } else {
        roundedDigits(v, fracPlaces, &intDigits, &fracDigits);
    }
    // allZero is true when the value rounds to zero, so -0.001 with "0.00" prints 0.00 without a
    // minus.
    bool allZero = intDigits.isEmpty();
    for (QChar c : fracDigits) allZero = allZero && c == u'0';

    QString result;
    // The minus precedes every literal, so the currency pattern prints -¥1,234.
    if (withSign && value < 0 && !allZero) result.append(u'-');

    // Integer part: digits fill the placeholders from the right; digits beyond
    // the placeholders go to the first one.
    QString d = intDigits;
    while (d.size() < minInt) d.prepend(u'0');
    auto emitDigits = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            result.append(d[k]);
            const qsizetype fromRight = d.size() - 1 - k;
            if (grouping && fromRight > 0 && fromRight % 3 == 0) result.append(u',');
        }
    };
    int placeholder = 0;
    bool digitsPlaced = intPlaces > 0;
    for (qsizetype i = 0; i < intEnd; ++i) {
        const Item& it = items[i];
        if (it.kind == Item::Literal) {
            result.append(it.text);
        } else if (isDigitItem(it)) {
            // Digits align to the right of the placeholders: for d "12345" and "#,##0" the first
            // placeholder has index 1 and writes "12,", and the others write 3, 4 and 5, giving
            // 12,345. A negative index writes nothing.
            const qsizetype index = d.size() - intPlaces + placeholder;
            if (placeholder == 0) emitDigits(0, std::max<qsizetype>(0, index + 1));
            else if (index >= 0) emitDigits(index, index + 1);
            ++placeholder;
        }
    }
    // With no integer placeholders, as in ".00", the integer digits follow the integer literals.
    if (!digitsPlaced) emitDigits(0, d.size());

    // Fraction: trailing zeros are dropped where the placeholders are "#".
    qsizetype shown = fracDigits.size();
    while (shown > lastFracZero + 1 && shown > 0 && fracDigits[shown - 1] == u'0') --shown;
    if (pointAt >= 0) {
        if (shown > 0) result.append(u'.');
        int q = 0;
        for (qsizetype i = pointAt + 1; i < fracEnd; ++i) {
            const Item& it = items[i];
            if (it.kind == Item::Literal) result.append(it.text);
            else if (isDigitItem(it)) {
                if (q < shown) result.append(fracDigits[q]);
                ++q;
            }
        }
    }

    if (expAt >= 0) {
        const QString mark = items[expAt].text;
        result.append(mark[0]);
        // 12345 with "0E-0" prints 1E4, since a plus is written only for an "E+" or "e+" mark.
        if (exponent < 0) result.append(u'-');
        else if (mark[1] == u'+') result.append(u'+');
        int minExp = 0;
        qsizetype i = expAt + 1;
        QString tail;
        for (; i < items.size(); ++i) {
            // Each "0" after the mark is a minimum exponent digit, "#" adds none, and every
            // literal there is written after the exponent digits.
            if (items[i].kind == Item::Zero) ++minExp;
            else if (items[i].kind == Item::Literal) tail += items[i].text;
        }
        QString e = QString::number(std::abs(exponent));
        while (e.size() < minExp) e.prepend(u'0');
        result.append(e).append(tail);
    }
    *out = result;
    return true;
}

}  // namespace

bool formatNumberPattern(double value, const QString& pattern, QString* out) {
    if (!std::isfinite(value)) return false;
    const QStringList parts = sections(pattern);
    // A non-empty second section formats negatives from their absolute value without a minus, and
    // a non-empty third formats zero; otherwise the first section is used and writes its own
    // minus.
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty()) return formatSection(-value, parts[1], false, out);
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty()) return formatSection(0, parts[2], false, out);
    return formatSection(value, parts[0], true, out);
}

bool formatPercent(double value, QString* out) {
    // 0.1234 gives 12.34%.
    return formatNumberPattern(value, QStringLiteral("#,##0.00%"), out);
}

bool formatCurrency(double value, QString* out) {
    // 1234567 gives ¥1,234,567, and fractions are rounded away.
    return formatNumberPattern(value, QStringLiteral("¥#,##0"), out);
}

}  // namespace vks
