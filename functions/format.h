// The pattern language of 書式 (and the fixed forms of パーセント and 通貨形式):
// number patterns with digit placeholders, date and time patterns, and text
// patterns. Regional forms are those of Japan, whatever the system locale.
#pragma once
#include <QDate>
#include <QString>

namespace vks {

// ---- numbers (format_number.cpp)
// "0 # . , % E+ E- e+ e-", literals in "…" or after "\", up to four sections
// separated by ";" (positive; negative; zero; empty). Rounds half away from
// zero after reducing the value to 15 significant digits. False for a value
// that is not finite.
bool formatNumberPattern(double value, const QString& pattern, QString* out);
// 50.00% style and ¥1,235 style.
bool formatPercent(double value, QString* out);
bool formatCurrency(double value, QString* out);

// ---- dates and times (format_date.cpp)
struct DateTimeValue {
    QDate date{1899, 12, 30};
    int seconds = 0;        // since midnight
    bool hasDate = false;   // the value names a day (otherwise only a time)
    bool hasTime = false;
};
// Dates such as "2024/1/5", "2024-01-05", "2024年1月5日", "令和6年1月5日",
// "1/5" (this year), each optionally followed by a time, and times such as
// "13:05", "1:05:09 PM", "午後1時5分". Full-width digits are accepted.
bool parseDateText(const QString& text, DateTimeValue* out);
// A serial day number: whole days since 1899/12/30, the fraction the time of day.
bool dateFromSerial(double serial, DateTimeValue* out);
// Whether the pattern holds date or time tokens.
bool isDatePattern(const QString& pattern);
QString formatDatePattern(const DateTimeValue& value, const QString& pattern);
// The general form: date, time, or both ("2024/01/05 13:05:00").
QString generalDateText(const DateTimeValue& value);

}  // namespace vks
