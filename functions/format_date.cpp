// Date and time patterns of 書式, and the reading of date texts. Weeks start on
// Sunday; the week that contains 1 January is week 1.
#include <QList>
#include <QRegularExpression>
#include <cmath>

#include "functions/format.h"
#include "language/text_width.h"

namespace vks {
namespace {

// Day 0 of the serial numbers read by dateFromSerial; serial 1 is 1899/12/31.
const QDate kSerialBase(1899, 12, 30);

struct Era {
    const char16_t* name;
    char16_t initial;
    QDate start;
};
// The newest era comes first, so eraOf can stop at the first start on or before a date; initial is
// the letter printed for a single "g".
const Era kEras[] = {
    {u"令和", u'R', QDate(2019, 5, 1)},
    {u"平成", u'H', QDate(1989, 1, 8)},
    {u"昭和", u'S', QDate(1926, 12, 25)},
    {u"大正", u'T', QDate(1912, 7, 30)},
    {u"明治", u'M', QDate(1868, 1, 25)},
};

// A date before an era's start falls to the previous era, so 1989/1/7 is still 昭和. Dates before
// 1868/1/25 give nullptr, and then the era name tokens print nothing.
const Era* eraOf(const QDate& d) {
    for (const Era& e : kEras) {
        if (d >= e.start) return &e;
    }
    return nullptr;
}

// Indexed with 0 for Sunday, matching weekdayFromSunday.
const char16_t* const kWeekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// QDate numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the other days as they
// are.
int weekdayFromSunday(const QDate& d) { return d.dayOfWeek() % 7; }  // 0 Sunday

// Shifts the day of the year by the weekday of 1 January. In 2024, 1 January is a Monday (1), so
// Saturday 6 January gives (5 + 1) / 7 + 1 = 1 and Sunday 7 January gives (6 + 1) / 7 + 1 = 2.
int weekOfYear(const QDate& d) {
    const QDate jan1(d.year(), 1, 1);
    return (d.dayOfYear() - 1 + weekdayFromSunday(jan1)) / 7 + 1;
}

QString pad2(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930.
int yearOfTwoDigits(int y) { return y < 30 ? 2000 + y : 1900 + y; }

// Accepts a colon form such as "1:05:09 PM" or a kanji form such as "午後1時5分". Minutes and seconds
// that are not given read as 0, because an empty capture converts to 0.
bool readTime(const QString& t, int* seconds) {
    static const QRegularExpression colon(
        QStringLiteral("^(午前|午後)?\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm]?)?$"));
    static const QRegularExpression kanji(
        QStringLiteral("^(午前|午後)?\\s*(\\d{1,2})時(?:(\\d{1,2})分)?(?:(\\d{1,2})秒)?$"));
    QRegularExpressionMatch m = colon.match(t);
    if (!m.hasMatch()) m = kanji.match(t);
    if (!m.hasMatch()) return false;
    int h = m.captured(2).toInt();
    const int mi = m.captured(3).toInt();
    const int s = m.captured(4).toInt();
    const QString half = m.captured(1);
    // Only the colon form has a fifth group, the AM or PM suffix; for the kanji form the suffix
    // stays empty.
    const QString suffix = m.lastCapturedIndex() >= 5 ? m.captured(5).toUpper() : QString();
    const bool pm = half == u"午後" || suffix.startsWith(u'P');
    const bool am = half == u"午前" || suffix.startsWith(u'A');
    // With a 12-hour mark, hours run from 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
    // becomes 13, while 0 or 13 with a mark is rejected.
    if (pm || am) {
        if (h < 1 || h > 12) return false;
        if (h == 12) h = 0;
        if (pm) h += 12;
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    *seconds = h * 3600 + mi * 60 + s;
    return true;
}

// Separators may be "/", "-", "." or 年 and 月, with an optional trailing 日. An impossible day such
// as 2/30 makes the QDate invalid and gives false.
bool readDate(const QString& t, QDate* date) {
    static const QRegularExpression ymd(
        QStringLiteral("^(明治|大正|昭和|平成|令和)?(\\d{1,4})[/\\-.年](\\d{1,2})[/\\-.月](\\d{1,2})日?$"));
    static const QRegularExpression md(QStringLiteral("^(\\d{1,2})[/\\-月](\\d{1,2})日?$"));
    QRegularExpressionMatch m = ymd.match(t);
    if (m.hasMatch()) {
        int y = m.captured(2).toInt();
        const QString era = m.captured(1);
        if (!era.isEmpty()) {
            for (const Era& e : kEras) {
                // Era years count from 1, so 令和6 gives 6 + 2019 - 1 = 2024.
                if (era == QStringView(e.name)) y += e.start.year() - 1;
            }
        } else if (m.captured(2).size() <= 2) {
            // Three- or four-digit years are kept as written; only one or two digits go through
            // the pivot.
            y = yearOfTwoDigits(y);
        }
        *date = QDate(y, m.captured(3).toInt(), m.captured(4).toInt());
        return date->isValid();
    }
    m = md.match(t);
    if (m.hasMatch()) {
        *date = QDate(QDate::currentDate().year(), m.captured(1).toInt(), m.captured(2).toInt());
        return date->isValid();
    }
    return false;
}

enum class Tok {
    Literal, General, ShortDate, LongDate, Day, Day2, WeekdayShort, WeekdayLong, Weekday, Week,
    Month, Month2, MonthShortName, MonthName, Quarter, DayOfYear, Year2, Year4,
    Hour, Hour2, Minute, Minute2, Second, Second2, LongTime,
    AmPmUpper, AmPmLower, APUpper, APLower, AmPmJapanese, EraInitial, EraFirst, EraName, EraYear, EraYear2,
};

struct Token {
    Tok kind;
    QString text;
};

bool startsWithCi(const QString& s, qsizetype i, const char* word) {
    return QStringView(s).mid(i).startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// Splits a pattern into tokens, counting each run of one letter without regard to case and taking
// the longest form first. "ampm" is tried before "am/pm" and "a/p". Neighbouring literal
// characters merge into one token, and twelveHour is set when any AM/PM mark appears.
QList<Token> tokenize(const QString& p, bool* twelveHour) {
    QList<Token> toks;
    *twelveHour = false;
    auto lit = [&](const QString& t) {
        if (!toks.isEmpty() && toks.last().kind == Tok::Literal) toks.last().text += t;
        else toks.append(Token{Tok::Literal, t});
    };
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        const char16_t lc = c.toLower().unicode();
        qsizetype run = 1;
        while (i + run < p.size() && p[i + run].toLower() == c.toLower()) ++run;
        // Text in double quotes is copied as it stands; an unclosed quote takes the rest of the
        // pattern.
        if (c == u'"') {
            const qsizetype end = p.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            lit(p.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == u'\\' && i + 1 < p.size()) {
            lit(QString(p[i + 1]));
            i += 2;
        } else if (startsWithCi(p, i, "ampm")) {
            toks.append(Token{Tok::AmPmJapanese, {}});
            *twelveHour = true;
            i += 4;
        } else if (startsWithCi(p, i, "am/pm")) {
            toks.append(Token{c.isUpper() ? Tok::AmPmUpper : Tok::AmPmLower, {}});
            *twelveHour = true;
            i += 5;
        } else if (startsWithCi(p, i, "a/p")) {
            toks.append(Token{c.isUpper() ? Tok::APUpper : Tok::APLower, {}});
            *twelveHour = true;
            i += 3;
        } else if (lc == u'a' && run >= 3) {
            toks.append(Token{run >= 4 ? Tok::WeekdayLong : Tok::WeekdayShort, {}});
            i += run >= 4 ? 4 : 3;
        } else if (lc == u'c') {
            toks.append(Token{Tok::General, {}});
            ++i;
        } else if (lc == u'd') {
            static const Tok kinds[] = {Tok::Day, Tok::Day2, Tok::WeekdayShort, Tok::WeekdayLong, Tok::ShortDate,
                                        Tok::LongDate};
            const qsizetype n = std::min<qsizetype>(run, 6);
            toks.append(Token{kinds[n - 1], {}});
            i += n;
        } else if (lc == u'w') {
            toks.append(Token{run >= 2 ? Tok::Week : Tok::Weekday, {}});
            i += run >= 2 ? 2 : 1;
        } else if (lc == u'm') {
            static const Tok kinds[] = {Tok::Month, Tok::Month2, Tok::MonthShortName, Tok::MonthName};
            const qsizetype n = std::min<qsizetype>(run, 4);
            toks.append(Token{kinds[n - 1], {}});
            i += n;
        } else if (lc == u'q') {
            toks.append(Token{Tok::Quarter, {}});
            ++i;
        } else if (lc == u'y') {
            const qsizetype n = run >= 4 ? 4 : (run >= 2 ? 2 : 1);
            toks.append(Token{n == 4 ? Tok::Year4 : (n == 2 ? Tok::Year2 : Tok::DayOfYear), {}});
            i += n;
        } else if (lc == u'h') {
            toks.append(Token{run >= 2 ? Tok::Hour2 : Tok::Hour, {}});
            i += run >= 2 ? 2 : 1;
        } else if (lc == u'n') {
            toks.append(Token{run >= 2 ? Tok::Minute2 : Tok::Minute, {}});
            i += run >= 2 ? 2 : 1;
        } else if (lc == u's') {
            toks.append(Token{run >= 2 ? Tok::Second2 : Tok::Second, {}});
            i += run >= 2 ? 2 : 1;
        } else if (lc == u't' && run >= 5) {
            toks.append(Token{Tok::LongTime, {}});
            i += 5;
        } else if (lc == u'g') {
            const qsizetype n = std::min<qsizetype>(run, 3);
            toks.append(Token{n == 3 ? Tok::EraName : (n == 2 ? Tok::EraFirst : Tok::EraInitial), {}});
            i += n;
        } else if (lc == u'e') {
            toks.append(Token{run >= 2 ? Tok::EraYear2 : Tok::EraYear, {}});
            i += run >= 2 ? 2 : 1;
        } else {
            lit(QString(c));
            ++i;
        }
    }
    // "m" after an hour or before a second means minutes.
    for (qsizetype i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != Tok::Month && toks[i].kind != Tok::Month2) continue;
        qsizetype before = i - 1;
        while (before >= 0 && toks[before].kind == Tok::Literal) --before;
        qsizetype after = i + 1;
        while (after < toks.size() && toks[after].kind == Tok::Literal) ++after;
        const bool afterHour = before >= 0 && (toks[before].kind == Tok::Hour || toks[before].kind == Tok::Hour2);
        const bool beforeSecond =
            after < toks.size() && (toks[after].kind == Tok::Second || toks[after].kind == Tok::Second2);
        if (afterHour || beforeSecond) toks[i].kind = toks[i].kind == Tok::Month ? Tok::Minute : Tok::Minute2;
    }
    return toks;
}

}  // namespace

// Full-width characters are made half-width and the text is trimmed first. A time alone is tried
// first. Otherwise the text up to the first space must be a date and anything after it a time, and
// a bad time fails the whole text. A time-only value keeps the default date 1899/12/30.
bool parseDateText(const QString& text, DateTimeValue* out) {
    QString t = halfWidthOf(text).trimmed();
    if (t.isEmpty()) return false;
    DateTimeValue v;
    int secs = 0;
    if (readTime(t, &secs)) {
        v.seconds = secs;
        v.hasTime = true;
        *out = v;
        return true;
    }
    const qsizetype space = t.indexOf(u' ');
    const QString datePart = space < 0 ? t : t.left(space);
    QDate d;
    if (!readDate(datePart, &d)) return false;
    v.date = d;
    v.hasDate = true;
    if (space >= 0) {
        if (!readTime(t.mid(space + 1).trimmed(), &secs)) return false;
        v.seconds = secs;
        // A midnight time leaves hasTime false, so "2024/1/5 0:00" reads the same as the date
        // alone.
        v.hasTime = secs != 0;
    }
    *out = v;
    return true;
}

// Values beyond 3e6 days either way, or values that are not finite, are rejected. The time comes
// from the absolute value of the fraction, so -1.25 gives day -1 and 21600 seconds, which is
// 1899/12/29 06:00.
bool dateFromSerial(double serial, DateTimeValue* out) {
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return false;
    const double days = std::trunc(serial);
    int seconds = int(std::llround(std::fabs(serial - days) * 86400.0));
    qint64 dayCount = qint64(days);
    // Rounding may reach a whole day, as with 0.9999999999, which then carries into the next day
    // away from zero.
    if (seconds >= 86400) {
        seconds -= 86400;
        dayCount += serial < 0 ? -1 : 1;
    }
    DateTimeValue v;
    v.date = kSerialBase.addDays(dayCount);
    if (!v.date.isValid() || v.date.year() < 100 || v.date.year() > 9999) return false;
    v.seconds = seconds;
    // Day 0 counts as no date, so serial 0.5 is a time only and serial 0 is neither a date nor a
    // time.
    v.hasDate = dayCount != 0;
    v.hasTime = seconds != 0;
    *out = v;
    return true;
}

bool isDatePattern(const QString& pattern) {
    // The exponent marks of number patterns are not era years.
    QString p = pattern;
    // Replacing each E+ or E- with "" leaves an empty quoted literal, so tokenize skips both
    // characters.
    static const QRegularExpression exponent(QStringLiteral("[Ee][+-]"));
    p.replace(exponent, QStringLiteral("\"\""));
    // Any non-literal token makes the pattern a date pattern, so a lone "c", "d" or "h" is enough.
    bool twelve;
    for (const Token& t : tokenize(p, &twelve)) {
        if (t.kind != Tok::Literal) return true;
    }
    return false;
}

// The hour is not padded, giving 9:05:00 rather than 09:05:00. A value with neither a date nor a
// time, such as serial 0, still shows its date, 1899/12/30.
QString generalDateText(const DateTimeValue& v) {
    const int h = v.seconds / 3600, m = v.seconds / 60 % 60, s = v.seconds % 60;
    const QString time = QString::number(h) + u':' + pad2(m) + u':' + pad2(s);
    const QString date = v.date.toString(QStringLiteral("yyyy/MM/dd"));
    if (!v.hasDate && !v.hasTime) return date;
    if (!v.hasDate) return time;
    if (!v.hasTime) return date;
    return date + u' ' + time;
}

QString formatDatePattern(const DateTimeValue& v, const QString& pattern) {
    bool twelve = false;
    const QList<Token> toks = tokenize(pattern, &twelve);
    const QDate& d = v.date;
    const int hour = v.seconds / 3600, minute = v.seconds / 60 % 60, second = v.seconds % 60;
    // The 12-hour clock applies only when the pattern holds an AM/PM mark: hour 0 shows 12 and
    // hour 13 shows 1.
    const int shownHour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    const bool pm = hour >= 12;
    const Era* era = eraOf(d);
    // The year within the era, so 2024 gives 2024 - 2019 + 1 = 6; without an era the calendar year
    // is used.
    const int eraYear = era ? d.year() - era->start.year() + 1 : d.year();
    QString out;
    for (const Token& t : toks) {
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::General: out += generalDateText(v); break;
        case Tok::ShortDate: out += d.toString(QStringLiteral("yyyy/MM/dd")); break;
        case Tok::LongDate:
            out += QString::number(d.year()) + u'年' + QString::number(d.month()) + u'月' + QString::number(d.day()) + u'日';
            break;
        case Tok::Day: out += QString::number(d.day()); break;
        case Tok::Day2: out += pad2(d.day()); break;
        case Tok::WeekdayShort: out += QString::fromUtf16(kWeekdays[weekdayFromSunday(d)]); break;
        case Tok::WeekdayLong: out += QString::fromUtf16(kWeekdays[weekdayFromSunday(d)]) + QStringLiteral("曜日"); break;
        case Tok::Weekday: out += QString::number(weekdayFromSunday(d) + 1); break;
        case Tok::Week: out += QString::number(weekOfYear(d)); break;
        case Tok::Month: out += QString::number(d.month()); break;
        case Tok::Month2: out += pad2(d.month()); break;
        // "mmm" prints the bare month number, the same as "m".
        case Tok::MonthShortName: out += QString::number(d.month()); break;
        case Tok::MonthName: out += QString::number(d.month()) + u'月'; break;
        case Tok::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        case Tok::DayOfYear: out += QString::number(d.dayOfYear()); break;
        // The last two digits, padded: 2024 gives "24" and 2005 gives "05".
        case Tok::Year2: out += pad2(d.year() % 100); break;
        case Tok::Year4: out += QString::number(d.year()).rightJustified(4, u'0'); break;
        case Tok::Hour: out += QString::number(shownHour); break;
        case Tok::Hour2: out += pad2(shownHour); break;
        case Tok::Minute: out += QString::number(minute); break;
        case Tok::Minute2: out += pad2(minute); break;
        case Tok::Second: out += QString::number(second); break;
        case Tok::Second2: out += pad2(second); break;
        // The long time always uses the 24-hour hour, whatever AM/PM marks the pattern holds.
        case Tok::LongTime: out += QString::number(hour) + u':' + pad2(minute) + u':' + pad2(second); break;
        case Tok::AmPmUpper: out += pm ? QStringLiteral("PM") : QStringLiteral("AM"); break;
        case Tok::AmPmLower: out += pm ? QStringLiteral("pm") : QStringLiteral("am"); break;
        case Tok::APUpper: out += pm ? u'P' : u'A'; break;
        case Tok::APLower: out += pm ? u'p' : u'a'; break;
        case Tok::AmPmJapanese: out += pm ? QStringLiteral("午後") : QStringLiteral("午前"); break;
        case Tok::EraInitial: if (era) out += QChar(era->initial); break;
        // The first character of the era name, so 令和 gives 令.
        case Tok::EraFirst: if (era) out += QChar(era->name[0]); break;
        case Tok::EraName: if (era) out += QString::fromUtf16(era->name); break;
        case Tok::EraYear: out += QString::number(eraYear); break;
        case Tok::EraYear2: out += pad2(eraYear); break;
        }
    }
    return out;
}

}  // namespace vks
