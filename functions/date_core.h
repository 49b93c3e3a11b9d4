// Dates and times as scripts see them: a day count and the seconds of that
// day, calendar arithmetic, the accepted written forms and the display forms.
// Nothing here depends on the machine's locale: the forms are always the
// Japanese ones (2000/01/31, 9:05:00, 日曜日).
#pragma once
#include <QString>
#include <QtGlobal>

namespace vks::date {

// Day 0 is 1899-12-30 (so the serial number 1 is 1899-12-31); `second` is 0..86399.
struct DateTime {
    qint64 day = 0;
    int second = 0;
};

// Years 100 to 9999 are dates; anything else fails.
bool inRange(qint64 day);
qint64 daysFromCivil(qint64 year, int month, int day);
void civilFromDays(qint64 day, int* year, int* month, int* dayOfMonth);
int daysInMonth(qint64 year, int month);
// 1 for Sunday to 7 for Saturday.
int weekday(qint64 day);
QString weekdayName(int weekday);

DateTime now();

// Reads a date, a time, or both, as written by users or by this system:
//   2000/1/31, 2000-01-31, 2000.1.31, 2000年1月31日, 平成12年1月31日, H12.1.31,
//   1/31 (this year), 2000/1 (its first day), two-digit years (00-29 are 20xx, 30-99 are 19xx);
//   13:05, 13:05:10, 1時5分10秒, with 午前/午後 or AM/PM; a date and a time separated by a space;
//   a number: days since 1899-12-30, the fraction being the time of day.
// Full-width characters count as half-width. False for anything else or for an
// impossible date (2000/2/30).
bool parse(const QString& text, DateTime* out, bool* hasDate = nullptr, bool* hasTime = nullptr);

// The general display form: "2000/01/31 9:05:00"; the date is left out when the
// day is 0, the time when it is midnight and a date is shown.
QString format(const DateTime& value);
QString formatDate(qint64 day);     // 2000/01/31
QString formatTime(int second);     // 9:05:00

// A year, month and day that may lie outside their ranges (month 13 is January of the
// next year, day 0 the last day of the month before); years 0-99 follow the two-digit rule.
bool fromParts(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
               DateTime* out);

// Interval codes: yyyy (years), q (quarters), m (months), y and d (days), w (days for
// add, whole weeks for diff), ww (weeks; for diff the Sundays crossed), h, n, s.
bool add(const QString& interval, qint64 count, const DateTime& from, DateTime* out);
bool diff(const QString& interval, const DateTime& first, const DateTime& second, qint64* out);

}  // namespace vks::date
