/*
 * Converts between calendar dates and a day count whose day 0 is 1899-12-30. It reads the written
 * date and time forms, and does the calendar arithmetic behind adding and differencing dates.
 * daysFromCivil and civilFromDays are the core conversions. parse strips morning/afternoon markers
 * and an era name, splits the rest into a date part and a time part, and passes them to
 * parseDatePart and parseTimePart. Results that are dates are checked against years 100 through
 * 9999. floorDiv and floorMod make negative day counts and seconds round toward minus infinity.
 */
#include "functions/date_core.h"

#include <QRegularExpression>

#include "language/numbers.h"
#include "platform/clock.h"

namespace vks::date {
namespace {

constexpr qint64 kSecondsPerDay = 86400;
// days_from_civil counts from 1970-01-01; day 0 here is 1899-12-30.
constexpr qint64 kEpochShift = 25569;

// C++ division truncates toward zero; this rounds down instead, so floorDiv(-1, 7) is -1, not 0,
// and a moment before day 0 falls on day -1.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The result takes the sign of b: floorMod(-1, 7) is 6.
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

qint64 firstDay() { return daysFromCivil(100, 1, 1); }
qint64 lastDay() { return daysFromCivil(9999, 12, 31); }

// Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
qint64 expandYear(qint64 year) {
    // Negative years and years of 100 or more pass through unchanged, leaving later range checks
    // to refuse years below 100.
    if (year >= 0 && year < 30) return 2000 + year;
    if (year >= 30 && year < 100) return 1900 + year;
    return year;
}

// firstYear is the Gregorian year of the era's year 1, so era year n is firstYear + n - 1.
struct Era {
    const char16_t* name;
    char16_t initial;
    int firstYear;
};
constexpr Era kEras[] = {
    {u"明治", u'M', 1868}, {u"大正", u'T', 1912}, {u"昭和", u'S', 1926},
    {u"平成", u'H', 1989}, {u"令和", u'R', 2019},
};

// The month bounds are tested before daysInMonth, which indexes its table by month without a
// check.
bool validDate(qint64 year, int month, int day) {
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

// Reads the date part; `thisYear` fills a missing year.
bool parseDatePart(const QString& text, int eraFirstYear, int thisYear, qint64* dayOut) {
    // The back-reference \2 requires the same separator twice, so 2000/1-31 matches neither full
    // nor pair and is refused.
    static const QRegularExpression full(QStringLiteral("^(\\d{1,4})([/.\\-])(\\d{1,2})\\2(\\d{1,2})$"));
    // Both sides allow up to four digits, so whether the pair is month/day or year/month is
    // decided after matching.
    static const QRegularExpression pair(QStringLiteral("^(\\d{1,4})[/.\\-](\\d{1,4})$"));
    static const QRegularExpression kanjiFull(QStringLiteral("^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日?$"));
    static const QRegularExpression kanjiYearMonth(QStringLiteral("^(\\d{1,4})年(\\d{1,2})月?$"));
    static const QRegularExpression kanjiMonthDay(QStringLiteral("^(\\d{1,2})月(\\d{1,2})日?$"));

    qint64 year = 0;
    int month = 0, day = 0;
    bool yearWritten = true;
    QString yearText;
    QRegularExpressionMatch m;
    if ((m = full.match(text)).hasMatch()) {
        yearText = m.captured(1);
        month = m.captured(3).toInt();
        day = m.captured(4).toInt();
    } else if ((m = kanjiFull.match(text)).hasMatch()) {
        yearText = m.captured(1);
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if ((m = kanjiYearMonth.match(text)).hasMatch()) {
        yearText = m.captured(1);
        month = m.captured(2).toInt();
        day = 1;
    } else if ((m = kanjiMonthDay.match(text)).hasMatch() && eraFirstYear == 0) {
        yearWritten = false;
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
    } else if ((m = pair.match(text)).hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        // Two short numbers that make a valid date this year are month/day; otherwise the second
        // must be a month. 12/31 is December 31 of this year, 2000/1 is 2000-01-01, and 13/5 fails
        // as a month/day, so it becomes 2013-05-01.
        if (eraFirstYear == 0 && m.captured(1).size() <= 2 && m.captured(2).size() <= 2 &&
            validDate(thisYear, a, b)) {
            // month/day of this year
            yearWritten = false;
            month = a;
            day = b;
        } else if (b >= 1 && b <= 12) {
            // year/month, its first day
            yearText = m.captured(1);
            month = b;
            day = 1;
        } else {
            return false;
        }
    } else {
        return false;
    }
    if (!yearWritten) {
        year = thisYear;
    } else if (eraFirstYear != 0) {
        const int n = yearText.toInt();
        if (n < 1) return false;
        // 平成12 gives 1989 + 12 - 1 = 2000.
        year = eraFirstYear + n - 1;
    } else {
        year = yearText.toLongLong();
        // Only one- or two-digit years are expanded: 99 becomes 1999, but 0099 stays 99 and fails
        // validDate.
        if (yearText.size() <= 2) year = expandYear(year);
    }
    if (!validDate(year, month, day)) return false;
    *dayOut = daysFromCivil(year, month, day);
    return true;
}

// Reads the time part; half: 0 none, 1 morning, 2 afternoon.
bool parseTimePart(const QString& text, int half, int* secondOut) {
    static const QRegularExpression colon(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    static const QRegularExpression kanji(QStringLiteral("^(\\d{1,2})時(?:(\\d{1,2})分)?(?:(\\d{1,2})秒)?$"));
    QRegularExpressionMatch m = colon.match(text);
    if (!m.hasMatch()) m = kanji.match(text);
    if (!m.hasMatch()) return false;
    int h = m.captured(1).toInt();
    // A capture that did not take part is empty, and its toInt is 0, so 13時 is 13:00:00.
    const int n = m.captured(2).toInt();
    const int s = m.captured(3).toInt();
    if (n > 59 || s > 59) return false;
    // With a marker, 12 becomes 0 before afternoon adds 12: 午前12時 is 0:00, 午後12時 is 12:00, 午後1時 is
    // 13:00.
    if (half != 0) {
        if (h > 12) return false;
        if (h == 12) h = 0;
        if (half == 2) h += 12;
    } else if (h > 23) {
        return false;
    }
    *secondOut = h * 3600 + n * 60 + s;
    return true;
}

bool fromSerial(double v, DateTime* out) {
    // The bound keeps trunc and llround well inside qint64, while inRange makes the real decision.
    // The fraction is taken as an absolute value, so -1.25 is day -1 at 6:00.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6) return false;
    qint64 day = qint64(std::trunc(v));
    const double fraction = std::fabs(v - double(day));
    qint64 second = std::llround(fraction * kSecondsPerDay);
    // Rounding can reach a whole day; the carry goes one day away from zero, following the sign of
    // v.
    if (second >= kSecondsPerDay) {
        second = 0;
        day += v < 0 ? -1 : 1;
    }
    if (!inRange(day)) return false;
    out->day = day;
    out->second = int(second);
    return true;
}

// rightJustified does not truncate by default, so a number longer than the width is kept whole.
QString pad(qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); }

}  // namespace

// Moving January and February to the end of the previous year puts the leap day last, so the day
// of the year is a closed formula. The last line moves the count to 1970-01-01 and then to day 0.
// Example: 1970-01-01 gives era 4, doe 135080, 584388 + 135080 - 719468 + 25569 = 25569.
qint64 daysFromCivil(qint64 y, int m, int d) {
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + kEpochShift;
}

// Undoes both shifts, splits the count into 400-year eras of 146097 days, then finds the year of
// the era, the March-based day of the year and the month. January and February move back into the
// next year.
void civilFromDays(qint64 day, int* year, int* month, int* dayOfMonth) {
    const qint64 z = day - kEpochShift + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // The three divisions remove the leap days before doe, so one division by 365 gives the year
    // of the era.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (m <= 2));
    *month = m;
    *dayOfMonth = d;
}

// The month must be 1 to 12.
int daysInMonth(qint64 year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

bool inRange(qint64 day) { return day >= firstDay() && day <= lastDay(); }

// Day 0 was a Saturday: floorMod(0 + 6, 7) + 1 = 7. floorMod keeps negative days within 1..7.
int weekday(qint64 day) { return int(floorMod(day + 6, 7)) + 1; }

QString weekdayName(int wd) {
    static const char16_t* names[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};
    if (wd < 1 || wd > 7) return QString();
    return QString::fromUtf16(names[wd - 1]);
}

DateTime now() {
    const WallTime t = wallClockNow();
    DateTime d;
    d.day = daysFromCivil(t.year, t.month, t.day);
    d.second = t.hour * 3600 + t.minute * 60 + t.second;
    return d;
}

bool parse(const QString& input, DateTime* out, bool* hasDateOut, bool* hasTimeOut) {
    // The patterns below only list ASCII digits and separators.
    QString t = halfWidthNumber(input).trimmed();
    if (t.isEmpty()) return false;
    // A plain number is a serial day and skips every step below; hasDate and hasTime are left
    // unwritten.
    if (isNumeric(t)) return fromSerial(toNumber(t), out);

    // Morning and afternoon markers, before or after the time.
    int half = 0;
    static const struct {
        const char16_t* word;
        int half;
    } markers[] = {{u"午前", 1}, {u"午後", 2}, {u"AM", 1}, {u"PM", 2}};
    // Only one marker may appear: a second one, such as PM after 午後, fails the whole parse. Only
    // the first occurrence of each word is removed.
    for (const auto& mk : markers) {
        const QString word = QString::fromUtf16(mk.word);
        const qsizetype at = t.indexOf(word, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        if (half != 0) return false;
        half = mk.half;
        t.remove(at, word.size());
    }
    t = t.trimmed();

    // Era names and their initials.
    int eraFirstYear = 0;
    // The full name is tried before the initial. An initial counts only when a digit follows, and
    // the first character is uppercased, so h12.1.31 reads as 平成12年. The first era that matches
    // ends the search.
    for (const Era& era : kEras) {
        const QString name = QString::fromUtf16(era.name);
        if (t.startsWith(name)) {
            eraFirstYear = era.firstYear;
            t.remove(0, name.size());
            break;
        }
        if (t.size() > 1 && t[0].toUpper() == QChar(era.initial) && t[1].isDigit()) {
            eraFirstYear = era.firstYear;
            t.remove(0, 1);
            break;
        }
    }
    // 元 marks the first year of the era: 令和元年5月1日 is 2019-05-01.
    if (eraFirstYear != 0 && t.startsWith(u"元")) t.replace(0, 1, QStringLiteral("1"));

    // The time begins at the first number followed by ":" or "時".
    qsizetype timeStart = -1;
    // Skips over runs of digits; the first run followed by ':' or '時' starts the time, so in
    // 2000/1/31 13:05 the split is just before 13.
    for (qsizetype i = 0; i < t.size();) {
        if (!t[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < t.size() && t[j].isDigit()) ++j;
        if (j < t.size() && (t[j] == u':' || t[j] == u'時')) {
            timeStart = i;
            break;
        }
        i = j;
    }
    // Spaces are dropped inside each part only after the split.
    QString datePart = (timeStart >= 0 ? t.left(timeStart) : t).remove(u' ');
    const QString timePart = (timeStart >= 0 ? t.mid(timeStart) : QString()).remove(u' ');
    // Drops the T that joins the date and time in a form such as 2000-01-31T13:05.
    if (datePart.endsWith(u'T') || datePart.endsWith(u't')) datePart.chop(1);

    const bool hasDate = !datePart.isEmpty();
    const bool hasTime = !timePart.isEmpty();
    if (!hasDate && !hasTime) return false;
    if (half != 0 && !hasTime) return false;
    DateTime result;
    if (hasDate) {
        int y, m, d;
        // Today's year only fills the year missing from month/day forms.
        civilFromDays(now().day, &y, &m, &d);
        if (!parseDatePart(datePart, eraFirstYear, y, &result.day)) return false;
    } else if (eraFirstYear != 0) {
        return false;
    }
    // Without a time the second stays 0 (midnight); without a date the day stays 0, which format
    // shows as a time alone.
    if (hasTime && !parseTimePart(timePart, half, &result.second)) return false;
    *out = result;
    if (hasDateOut) *hasDateOut = hasDate;
    if (hasTimeOut) *hasTimeOut = hasTime;
    return true;
}

QString formatDate(qint64 day) {
    int y, m, d;
    civilFromDays(day, &y, &m, &d);
    return pad(y, 4) + u'/' + pad(m, 2) + u'/' + pad(d, 2);
}

// Hours are not padded: 32405 seconds gives 9:00:05.
QString formatTime(int second) {
    return QString::number(second / 3600) + u':' + pad(second / 60 % 60, 2) + u':' + pad(second % 60, 2);
}

QString format(const DateTime& v) {
    // Day 0 at midnight gives 0:00:00.
    if (v.day == 0) return formatTime(v.second);
    if (v.second == 0) return formatDate(v.day);
    return formatDate(v.day) + u' ' + formatTime(v.second);
}

// The month is folded into the year through one month count, then the day, hour, minute and second
// through one count of seconds, so any of them may be negative or large. Example: 2000, 14, 0
// gives 24013 months, that is 2001 February, and day 0 of it is 2001-01-31.
bool fromParts(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
               DateTime* out) {
    year = expandYear(year);
    const qint64 months = year * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const int m = int(floorMod(months, 12)) + 1;
    if (y < 100 || y > 9999) return false;
    const qint64 total = (daysFromCivil(y, m, 1) + day - 1) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    const DateTime r{floorDiv(total, kSecondsPerDay), int(floorMod(total, kSecondsPerDay))};
    if (!inRange(r.day)) return false;
    *out = r;
    return true;
}

// Months are added on the calendar, and the day is clamped to the new month's length: 2000/1/31
// plus 1 m is 2000/2/29. Seconds are then added through one total, so the time of day carries into
// the day.
bool add(const QString& intervalText, qint64 count, const DateTime& from, DateTime* out) {
    const QString interval = intervalText.trimmed().toLower();
    // Counts beyond these move every date out of range.
    if (count > 100000000 || count < -100000000) return false;
    qint64 months = 0, seconds = 0;
    if (interval == u"yyyy") months = count * 12;
    else if (interval == u"q") months = count * 3;
    else if (interval == u"m") months = count;
    else if (interval == u"y" || interval == u"d" || interval == u"w") seconds = count * kSecondsPerDay;
    else if (interval == u"ww") seconds = count * 7 * kSecondsPerDay;
    else if (interval == u"h") seconds = count * 3600;
    else if (interval == u"n") seconds = count * 60;
    else if (interval == u"s") seconds = count;
    else return false;

    DateTime r = from;
    if (months != 0) {
        int y, m, d;
        civilFromDays(from.day, &y, &m, &d);
        const qint64 total = qint64(y) * 12 + (m - 1) + months;
        const qint64 ny = floorDiv(total, 12);
        const int nm = int(floorMod(total, 12)) + 1;
        if (ny < 100 || ny > 9999) return false;
        r.day = daysFromCivil(ny, nm, std::min(d, daysInMonth(ny, nm)));
    }
    if (seconds != 0) {
        const qint64 total = r.day * kSecondsPerDay + r.second + seconds;
        r.day = floorDiv(total, kSecondsPerDay);
        r.second = int(floorMod(total, kSecondsPerDay));
    }
    if (!inRange(r.day)) return false;
    *out = r;
    return true;
}

// yyyy, q and m compare only the calendar fields, so yyyy from 2000/12/31 to 2001/1/1 is 1. d
// ignores the time of day, and w truncates toward zero. h, n and s count the boundaries crossed
// through floorDiv, so 1:59:59 to 2:00:00 is 1 hour.
bool diff(const QString& intervalText, const DateTime& a, const DateTime& b, qint64* out) {
    const QString interval = intervalText.trimmed().toLower();
    int y1, m1, d1, y2, m2, d2;
    civilFromDays(a.day, &y1, &m1, &d1);
    civilFromDays(b.day, &y2, &m2, &d2);
    const qint64 s1 = a.day * kSecondsPerDay + a.second;
    const qint64 s2 = b.day * kSecondsPerDay + b.second;
    if (interval == u"yyyy") *out = y2 - y1;
    else if (interval == u"q") *out = (qint64(y2) * 4 + (m2 - 1) / 3) - (qint64(y1) * 4 + (m1 - 1) / 3);
    else if (interval == u"m") *out = (qint64(y2) * 12 + m2) - (qint64(y1) * 12 + m1);
    else if (interval == u"y" || interval == u"d") *out = b.day - a.day;
    else if (interval == u"w") *out = (b.day - a.day) / 7;
    else if (interval == u"ww") {
        // Weeks begin on Sunday: count the Sundays crossed.
        const qint64 w1 = a.day - (weekday(a.day) - 1);
        const qint64 w2 = b.day - (weekday(b.day) - 1);
        *out = (w2 - w1) / 7;
    } else if (interval == u"h") *out = floorDiv(s2, 3600) - floorDiv(s1, 3600);
    else if (interval == u"n") *out = floorDiv(s2, 60) - floorDiv(s1, 60);
    else if (interval == u"s") *out = s2 - s1;
    else return false;
    return true;
}

}  // namespace vks::date
