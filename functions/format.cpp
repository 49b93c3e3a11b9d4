// 書式, パーセント, 通貨形式: a value formatted by a pattern. A value that reads
// as a number is formatted as a number (or, with a date pattern, as the day
// of that serial number); a value that reads as a date or time as a date;
// any other text only by text patterns ("@", "&", "<", ">", "!").
#include "engine/vks.h"
#include "functions/format.h"
#include "functions/func_args.h"

namespace vks {
namespace {

// Text patterns: "@" a character or a space, "&" a character or nothing,
// filled from the right unless "!" asks from the left; "<" and ">" lower and
// upper case. A second section is used for empty text.
QString formatTextPattern(QString value, const QString& pattern) {
    QString section = pattern;
    const qsizetype semi = pattern.indexOf(u';');
    if (semi >= 0) section = value.isEmpty() ? pattern.mid(semi + 1) : pattern.left(semi);
    bool leftToRight = false;
    struct Piece {
        bool slot;
        bool space;  // "@"
        QString text;
    };
    QList<Piece> pieces;
    int slotCount = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'<') value = value.toLower();
        else if (c == u'>') value = value.toUpper();
        else if (c == u'!') leftToRight = true;
        else if (c == u'@' || c == u'&') {
            pieces.append(Piece{true, c == u'@', {}});
            ++slotCount;
        } else if (c == u'\\' && i + 1 < section.size()) {
            pieces.append(Piece{false, false, QString(section[++i])});
        } else if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            pieces.append(Piece{false, false, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else {
            pieces.append(Piece{false, false, QString(c)});
        }
    }
    if (slotCount == 0) return value;
    // Which characters each slot gets: the surplus goes to the first slot
    // (from the right) or the last (from the left).
    const qsizetype n = value.size();
    QString out;
    int slot = 0;
    for (const Piece& p : pieces) {
        if (!p.slot) {
            out += p.text;
            continue;
        }
        qsizetype from, count;
        if (leftToRight) {
            from = slot;
            count = slot == slotCount - 1 ? std::max<qsizetype>(0, n - slot) : (slot < n ? 1 : 0);
        } else {
            const qsizetype index = n - slotCount + slot;
            if (slot == 0) {
                from = 0;
                count = std::max<qsizetype>(0, index + 1);
            } else {
                from = index;
                count = index >= 0 ? 1 : 0;
            }
        }
        if (count > 0) out += value.mid(from, count);
        else if (p.space) out += u' ';
        ++slot;
    }
    return out;
}

bool isTextPattern(const QString& pattern) {
    bool quoted = false;
    bool onlyCaseMarks = !pattern.isEmpty();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
            onlyCaseMarks = false;
            continue;
        }
        if (c == u'@' || c == u'&') return true;
        if (c != u'<' && c != u'>' && c != u'!') onlyCaseMarks = false;
    }
    return onlyCaseMarks;
}

// Named formats: their pattern, or a fixed pair of words.
bool namedFormat(const QString& name, double number, bool isNumber, const DateTimeValue* date, QString* out) {
    const QString n = name.toLower();
    auto words = [&](const char* yes, const char* no) {
        if (!isNumber) return false;
        *out = QLatin1String(number != 0 ? yes : no);
        return true;
    };
    if (n == u"yes/no") return words("Yes", "No");
    if (n == u"true/false") return words("True", "False");
    if (n == u"on/off") return words("On", "Off");
    static const struct {
        const char* name;
        const char* pattern;
    } numberFormats[] = {
        {"general number", ""}, {"fixed", "0.00"}, {"standard", "#,##0.00"},
        {"percent", "0.00%"},   {"scientific", "0.00E+00"},
    };
    for (const auto& f : numberFormats) {
        if (n != QLatin1String(f.name)) continue;
        if (!isNumber) return false;
        if (!*f.pattern) *out = formatNumber(number);
        else formatNumberPattern(number, QLatin1String(f.pattern), out);
        return true;
    }
    if (n == u"currency") return isNumber && formatCurrency(number, out);
    static const struct {
        const char* name;
        const char* pattern;
    } dateFormats[] = {
        {"general date", "c"},      {"long date", "dddddd"}, {"medium date", "yy/mm/dd"},
        {"short date", "ddddd"},    {"long time", "ttttt"},  {"medium time", "hh:nn AMPM"},
        {"short time", "hh:nn"},
    };
    for (const auto& f : dateFormats) {
        if (n != QLatin1String(f.name)) continue;
        if (!date) return false;
        *out = formatDatePattern(*date, QLatin1String(f.pattern));
        return true;
    }
    return false;
}

void functionFormat(Call& c) {
    const QStringList a = functionArgs(c);
    const QString value = a.value(0);
    const QString pattern = a.value(1);
    const bool isNumber = isNumeric(value);
    const double number = isNumber ? toNumber(value) : 0;
    DateTimeValue date;
    const bool isDate = isNumber ? dateFromSerial(number, &date) : parseDateText(value, &date);

    QString out;
    if (namedFormat(pattern, number, isNumber, isDate ? &date : nullptr, &out)) {
        c.result = out;
        return;
    }
    if (isTextPattern(pattern)) {
        c.result = formatTextPattern(value, pattern);
        return;
    }
    if (pattern.isEmpty()) {
        if (isNumber) c.result = formatNumber(number);
        else if (isDate) c.result = generalDateText(date);
        else c.result = value;
        return;
    }
    if (isDatePattern(pattern)) {
        if (isDate) c.result = formatDatePattern(date, pattern);
        else if (!isNumber) c.result = value;
        return;  // a number too large to be a day gives nothing
    }
    if (!isNumber) {
        c.result = value;
        return;
    }
    if (formatNumberPattern(number, pattern, &out)) c.result = out;
}
VKS_FUNCTION(32, functionFormat);

// パーセント and 通貨形式 take numbers only; other text gives nothing.
void functionPercent(Call& c) {
    const QString v = functionArgs(c).value(0);
    QString out;
    if (isNumeric(v) && formatPercent(toNumber(v), &out)) c.result = out;
}
VKS_FUNCTION(39, functionPercent);

void functionCurrency(Call& c) {
    const QString v = functionArgs(c).value(0);
    QString out;
    if (isNumeric(v) && formatCurrency(toNumber(v), &out)) c.result = out;
}
VKS_FUNCTION(40, functionCurrency);

}  // namespace
}  // namespace vks
