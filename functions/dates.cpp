// Date and time functions: 今, 日付, 時間, タイマー, 年 … 秒, 曜日, 曜日名,
// 日付計算, 日付差, 日付形式, 時間形式, 起動時間.
#include "engine/vks.h"
#include "functions/date_core.h"
#include "functions/numeric_args.h"
#include "language/numbers.h"
#include "platform/clock.h"

namespace vks {
namespace {

// Pads to at least two digits with zeros, so 7 gives "07"; a value of three or more digits is kept
// whole, because rightJustified does not cut by default.
QString pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

// The date of the optional argument, or now without one.
bool dateArgument(Call& c, date::DateTime* out) {
    // Only the first argument is read and any further ones are ignored; unreadable text gives
    // false, and each caller then leaves its result unset.
    const QStringList args = functionArgs(c);
    if (args.isEmpty()) {
        *out = date::now();
        return true;
    }
    return date::parse(args[0], out);
}

// The unit words; other texts go to the date arithmetic as interval codes.
QString intervalOf(const QString& unit) {
    // Unit words become interval codes for date::add and date::diff; any other text, such as an
    // interval code written directly, passes through unchanged.
    static const QHash<QString, QString> words = {
        {QStringLiteral("年"), QStringLiteral("yyyy")}, {QStringLiteral("月"), QStringLiteral("m")},
        {QStringLiteral("日"), QStringLiteral("d")},    {QStringLiteral("時"), QStringLiteral("h")},
        {QStringLiteral("分"), QStringLiteral("n")},    {QStringLiteral("秒"), QStringLiteral("s")},
        {QStringLiteral("週"), QStringLiteral("ww")},
    };
    return words.value(unit, unit);
}

void functionNow(Call& c) {
    const QStringList args = functionArgs(c);
    date::DateTime value;
    if (args.isEmpty()) {
        value = date::now();
    } else {
        // Up to six whole numbers fill year, month, day, hour, minute and second in that order.
        // Those not given stay 0 and any past the sixth are ignored; a rejected number or
        // combination returns with no result.
        qint64 parts[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 6 && i < args.size(); ++i) {
            const auto v = wholeNumber(args[i], 16);
            if (!v) return;
            parts[i] = *v;
        }
        if (!date::fromParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], &value)) return;
    }
    // Always both parts, so that scripts may cut the text by position.
    c.result = date::formatDate(value.day) + u' ' + date::formatTime(value.second);
}
VKS_FUNCTION(100, functionNow);

void functionDate(Call& c) {
    // Month, day, then year, with the year padded to four digits: 5 January 2024 gives
    // "01-05-2024".
    const WallTime t = wallClockNow();
    c.result = pad2(t.month) + u'-' + pad2(t.day) + u'-' + QString::number(t.year).rightJustified(4, u'0');
}
VKS_FUNCTION(101, functionDate);

void functionTime(Call& c) {
    const WallTime t = wallClockNow();
    c.result = pad2(t.hour) + u':' + pad2(t.minute) + u':' + pad2(t.second);
}
VKS_FUNCTION(102, functionTime);

void functionTimer(Call& c) {
    const WallTime t = wallClockNow();
    // Seconds since midnight with the milliseconds as a fraction: 13:05:09.250 gives 46800 + 300 +
    // 9 + 0.25 = 47109.25.
    const float seconds = float(t.hour * 3600 + t.minute * 60 + t.second) + float(t.millisecond) / 1000.0f;
    c.result = formatSingle(seconds);
}
VKS_FUNCTION(103, functionTimer);

// 年, 月, 日, 時, 分, 秒 read one field of a date.
template <int Field>
void functionDatePart(Call& c) {
    date::DateTime d;
    if (!dateArgument(c, &d)) return;
    int y, m, day;
    date::civilFromDays(d.day, &y, &m, &day);
    // d.second counts seconds within the day, so 3725 gives hour 1, minute 2 and second 5.
    const int fields[] = {y, m, day, d.second / 3600, d.second / 60 % 60, d.second % 60};
    c.result = QString::number(fields[Field]);
}
// There is one instantiation per field, from 0 for the year to 5 for the second.
VKS_FUNCTION(104, functionDatePart<0>);
VKS_FUNCTION(105, functionDatePart<1>);
VKS_FUNCTION(106, functionDatePart<2>);
VKS_FUNCTION(107, functionDatePart<3>);
VKS_FUNCTION(108, functionDatePart<4>);
VKS_FUNCTION(109, functionDatePart<5>);

void functionWeekday(Call& c) {
    date::DateTime d;
    if (dateArgument(c, &d)) c.result = QString::number(date::weekday(d.day));
}
VKS_FUNCTION(110, functionWeekday);

void functionWeekdayName(Call& c) {
    date::DateTime d;
    if (dateArgument(c, &d)) c.result = date::weekdayName(date::weekday(d.day));
}
VKS_FUNCTION(111, functionWeekdayName);

void functionDateAdd(Call& c) {
    const QStringList args = functionArgs(c);
    // The arguments are unit, count and date, in that order; fewer than three give no result.
    if (args.size() < 3) return;
    const auto count = wholeNumber(args[1], 32);
    date::DateTime from, to;
    if (!count || !date::parse(args[2], &from)) return;
    if (date::add(intervalOf(args[0]), *count, from, &to)) c.result = date::format(to);
}
VKS_FUNCTION(112, functionDateAdd);

void functionDateDiff(Call& c) {
    const QStringList args = functionArgs(c);
    // The arguments are unit, first date and second date; if either date fails to parse, the
    // result stays unset.
    if (args.size() < 3) return;
    date::DateTime first, second;
    qint64 n = 0;
    if (!date::parse(args[1], &first) || !date::parse(args[2], &second)) return;
    if (date::diff(intervalOf(args[0]), first, second, &n)) c.result = QString::number(n);
}
VKS_FUNCTION(113, functionDateDiff);

void functionDateValue(Call& c) {
    const QStringList args = functionArgs(c);
    date::DateTime d;
    if (args.isEmpty() || !date::parse(args[0], &d)) return;
    // Keeps only the day, with the time of day set to zero seconds.
    c.result = date::format({d.day, 0});
}
VKS_FUNCTION(114, functionDateValue);

void functionTimeValue(Call& c) {
    const QStringList args = functionArgs(c);
    date::DateTime d;
    if (args.isEmpty() || !date::parse(args[0], &d)) return;
    // Keeps only the time of day, with the day count set to zero.
    c.result = date::format({0, d.second});
}
VKS_FUNCTION(115, functionTimeValue);

// Milliseconds become seconds with a fraction, so 1500 gives 1.5.
void functionUptime(Call& c) { c.result = formatNumber(double(uptimeMilliseconds()) / 1000.0); }
VKS_FUNCTION(116, functionUptime);

}  // namespace
}  // namespace vks
