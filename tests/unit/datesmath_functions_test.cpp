// Number and date functions where a script cannot yet reach: many draws of
// 乱数, tables with line breaks for the list functions, and the date core over
// its whole range.
#include <gtest/gtest.h>

#include <set>

#include "engine/vks.h"
#include "functions/date_core.h"
#include "platform/clock.h"

namespace vks {
namespace {

TEST(Random, DrawsCoverExactlyTheRange) {
    VKS e;
    reseedRandom();
    struct Case {
        const char* call;
        int low, high;
    };
    for (const Case& c : {Case{"乱数（6）", 0, 6}, Case{"乱数（-5）", -4, -1}, Case{"乱数（1）", 0, 1}}) {
        SCOPED_TRACE(c.call);
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            bool ok = false;
            seen.insert(e.evalArg(QString::fromUtf8(c.call)).toInt(&ok));
            ASSERT_TRUE(ok);
        }
        std::set<int> want;
        for (int v = c.low; v <= c.high; ++v) want.insert(v);
        EXPECT_EQ(seen, want);
    }
}

TEST(NumberLists, ColumnsOfATable) {
    VKS e;
    e.setVariable(QStringLiteral("表"), QStringLiteral("1,10\r\n2,20\r\n3"));
    const std::pair<const char*, const char*> cases[] = {
        {"合計（表，1）", "6"},
        {"合計（表，2）", "30"},          // the short last line counts as empty
        {"平均（表，2）", "10"},
        {"合計（表）", "31"},             // the whole text cut at ",": 1, "10 2", "20 3"
        {"偏差値（表，2）", "50,62.25,37.75"},
    };
    for (const auto& [call, want] : cases) {
        EXPECT_EQ(e.evalArg(QString::fromUtf8(call)), QString::fromUtf8(want)) << call;
    }
}

TEST(DateCore, EveryFormReadsBackOverTheWholeRange) {
    const qint64 first = date::daysFromCivil(100, 1, 1);
    const qint64 last = date::daysFromCivil(9999, 12, 31);
    EXPECT_EQ(date::daysFromCivil(1899, 12, 30), 0);
    EXPECT_EQ(date::weekday(0), 7);  // 1899-12-30 was a Saturday
    for (qint64 day = first; day <= last; day += 97) {
        int y, m, d;
        date::civilFromDays(day, &y, &m, &d);
        ASSERT_EQ(date::daysFromCivil(y, m, d), day);
        const date::DateTime value{day, int((day * 7919) % 86400 + 86400) % 86400};
        date::DateTime back;
        ASSERT_TRUE(date::parse(date::format(value), &back)) << date::format(value).toStdString();
        EXPECT_EQ(back.day, value.day);
        EXPECT_EQ(back.second, value.second);
    }
    date::DateTime out;
    EXPECT_FALSE(date::add(QStringLiteral("d"), -1, {first, 0}, &out));
    EXPECT_FALSE(date::add(QStringLiteral("s"), 1, {last, 86399}, &out));
}

}  // namespace
}  // namespace vks
