// The quick text search agrees with the library's, including texts with many
// false starts that make it hand over.
#include <gtest/gtest.h>

#include "functions/text_search.h"

using namespace vks;

TEST(TextSearch, AgreesWithTheLibrary) {
    // Forty 'a's, then "ab", then three 'a's: 45 units. "ab" first matches at 40, "aab" at 39 and
    // "aaaa" at 0.
    const QString falseStarts = QString(40, u'a') + QStringLiteral("ab") + QString(3, u'a');
    const struct {
        QString text, sought;
    } cases[] = {
        {QStringLiteral("ab\r\ncd\r\n\r\nef"), QStringLiteral("\r\n")},
        {QStringLiteral("あいうあいう"), QStringLiteral("いう")},
        {QStringLiteral("abc"), QStringLiteral("abcd")},
        {QStringLiteral("abc"), QStringLiteral("")},
        {QString(), QStringLiteral("a")},
        {falseStarts, QStringLiteral("ab")},
        {falseStarts, QStringLiteral("aab")},
        {falseStarts, QStringLiteral("aaaa")},
    };
    for (const auto& c : cases) {
        // Starts run from -1 through one past the end, so findText must follow the library for a
        // negative start and for starts beyond the text, where no match can be found.
        for (qsizetype from = -1; from <= c.text.size() + 1; ++from) {
            EXPECT_EQ(findText(c.text, c.sought, from), QStringView(c.text).indexOf(c.sought, from))
                << c.text.toStdString() << " / " << c.sought.toStdString() << " from " << from;
        }
    }
    // The three "\r\n" pairs sit at 1, 3 and 6 and do not overlap, so the count is 3.
    EXPECT_EQ(countText(QStringLiteral("a\r\n\r\nb\r\n"), QStringLiteral("\r\n")), 3);
    EXPECT_EQ(countText(QStringLiteral("abc"), QStringLiteral("x")), 0);
    // Character-code order, surrogates and the units above them included.
    const QString keys[] = {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("B"),
                            QStringLiteral("あ"), QStringLiteral("😀"), QStringLiteral("\uFF5E"), QStringLiteral("aあ")};
    for (const QString& a : keys) {
        for (const QString& b : keys) {
            const int want = QStringView(a).compare(b, Qt::CaseSensitive);
            // compare may return any negative or positive value, so it is reduced to -1, 0 or 1
            // before comparing.
            EXPECT_EQ(compareCodes(a, b), (want > 0) - (want < 0)) << a.toStdString() << " / " << b.toStdString();
        }
    }
    // The minimum qint64 is included because its magnitude does not fit in a qint64.
    for (qint64 v : {qint64(0), qint64(7), qint64(-12), qint64(1234567890123), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(wholeText(v), QString::number(v));
}
