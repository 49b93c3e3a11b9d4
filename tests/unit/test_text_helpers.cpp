/*
 * Tests the text helpers: case folding of names, bracket-aware searching and splitting, columns,
 * text between markers, small string edits, key=value lines, and the embedded word tables.
 * Positions are 1-based, with 0 for not found. The brackets （） and 「」 hide the marks inside them.
 */
#include <gtest/gtest.h>

#include "engine/vks.h"
#include "language/lists.h"
#include "language/resources.h"
#include "language/text_helpers.h"
#include "language/value_tables.h"
#include "language/verb_tables.h"

namespace vks {
namespace {

// Names are folded as QString::toLower would fold any name with a capital in
// it, for every character (the common ones are answered without Qt's tables).
TEST(TextHelpers, FoldKeyLowersExactlyTheNamesWithCapitals) {
    // Every UTF-16 unit from 1 to 0xFFFF, lone surrogates included, is placed between two kanji.
    // The name is lowered only when that unit is upper case, and ASSERT stops at the first
    // mismatch.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        const QString one(1, QChar(char16_t(c)));
        const QString name = QStringLiteral("名") + one + QStringLiteral("前");
        const QString expected = QChar(char16_t(c)).isUpper() ? name.toLower() : name;
        ASSERT_EQ(foldKey(name), expected) << "U+" << std::hex << unsigned(c);
    }
    EXPECT_EQ(foldKey(QStringLiteral("ＡｂＣ値")), QStringLiteral("ａｂｃ値"));
    EXPECT_EQ(foldKey(QStringLiteral("Ärger")), QStringLiteral("ärger"));
}

TEST(TextHelpers, FindLastOutsideList) {
    struct Case {
        QString text, mark;
        qsizetype pos;
    } cases[] = {
        {"a，（b，c）", "，", 2},
        {"（b，c）", "，", 0},
        {"a,b、c", "，", 4},
        {"a，「b，c」，d", "，", 8},
        {"x＋y＋z", "＋", 4},
        {"（x＋y", "＋", 3},  // an unbalanced bracket counts for nothing
        {"", "，", 0},
    };
    // In "a，「b，c」，d" the bracketed comma is skipped and the last outside comma is at 8. ASCII ","
    // and "、" count as "，", so "a,b、c" gives 4.
    for (const Case& k : cases)
        EXPECT_EQ(findLastOutsideList(k.text, k.mark), k.pos) << k.text.toStdString();
}

TEST(TextHelpers, SplitOutside) {
    struct Case {
        QString text, mark;
        QStringList pieces;
    } cases[] = {
        {"a，b、c,d", "，", {"a", "b", "c", "d"}},
        {"f（1，2），「x，y」", "，", {"f（1，2）", "「x，y」"}},
        {"aとbとc", "と", {"a", "b", "c"}},
        {"a＆＆b", "＆＆", {"a", "b"}},
        {"", "，", {""}},
        {"a，", "，", {"a", ""}},
    };
    // Text splits at marks outside brackets. Empty text gives one empty piece, and a trailing mark
    // gives an empty last piece.
    for (const Case& k : cases) EXPECT_EQ(splitOutside(k.text, k.mark), k.pieces) << k.text.toStdString();

    VKS e;
    e.setVariable("Ａ", "5");
    // With the last argument true, each piece is evaluated: Ａ becomes its value and 1＋2 becomes 3,
    // while 「Ａ」 becomes plain Ａ.
    EXPECT_EQ(splitOutside(e, "Ａ，「Ａ」，1＋2", "，", true), (QStringList{"5", "Ａ", "3"}));
}

TEST(TextHelpers, LongListsSplitInOnePass) {
    QStringList items;
    for (int i = 0; i < 50000; ++i) items.append(i % 7 ? QString::number(i) : QStringLiteral("（%1，x）").arg(i));
    const QString text = items.join(u'，');
    EXPECT_EQ(splitOutside(text, "，"), items);
    EXPECT_EQ(findLastOutsideList(text, "，"), text.size() - items.back().size());
    // Column 0 cuts at every comma, inside brackets or not. That gives 50000 items plus one extra
    // piece for each of the 7143 bracketed ones.
    EXPECT_EQ(columnList(text, 0).size(), 50000 + 50000 / 7 + 1);
}

TEST(TextHelpers, ColumnList) {
    const QString table = "a,b,c\r\nd、e\r\nf";
    // Column 0 splits the whole text at "," and "、" with line breaks kept. Column n takes field n
    // of each CRLF line, or empty text where a line is short.
    EXPECT_EQ(columnList(table, 0), (QStringList{"a", "b", "c\r\nd", "e\r\nf"}));
    EXPECT_EQ(columnList(table, 1), (QStringList{"a", "d", "f"}));
    EXPECT_EQ(columnList(table, 2), (QStringList{"b", "e", ""}));
    EXPECT_EQ(columnList(table, 3), (QStringList{"c", "", ""}));
}

TEST(TextHelpers, TextBetween) {
    struct Case {
        QString text;
        qsizetype start;
        QString open, close, result;
    } cases[] = {
        {"<a><b>", 1, "<", ">", "a"},
        {"<a><b>", 2, "<", ">", "b"},
        {"[[x]]", 1, "[[", "]]", "x"},
        {"no marks", 1, "<", ">", "no marks"},
        {"<open only", 1, "<", ">", ""},
        {"x>y<", 1, "<", ">", ""},
    };
    // With no markers, the whole text comes back. A "<" with no ">" after it gives empty text.
    for (const Case& k : cases)
        EXPECT_EQ(textBetween(k.text, k.start, k.open, k.close), k.result) << k.text.toStdString();

    struct OutsideCase {
        QString text, open, close, result;
    } outside[] = {
        {"「<q>」<a>", "<", ">", "a"},
        {"(<p>)<a>(>)x>", "<", ">", "a"},
        {"<a（>）b>", "<", ">", "a（>）b"},
        {"「<q>」", "<", ">", "「<q>」"},
        {"<a", "<", ">", "<a"},
    };
    // Markers inside 「」 or （） are skipped. When no usable pair is left, the whole text comes back,
    // unlike textBetween.
    for (const OutsideCase& k : outside)
        EXPECT_EQ(textBetweenOutside(k.text, k.open, k.close), k.result) << k.text.toStdString();
}

TEST(TextHelpers, SmallTextOperations) {
    EXPECT_EQ(nthPosition("a,b,c", ",", 1), 2);
    EXPECT_EQ(nthPosition("a,b,c", ",", 2), 4);
    EXPECT_EQ(nthPosition("a,b,c", ",", 3), 0);
    EXPECT_EQ(nthPosition("a,b,c", ",", 0), 0);
    // Occurrences may overlap: the second "aa" in "aaa" starts at 2.
    EXPECT_EQ(nthPosition("aaa", "aa", 2), 2);

    EXPECT_EQ(dropRight("あいうえ", 2), "あい");
    EXPECT_EQ(dropRight("あい", 5), "");
    EXPECT_EQ(dropRight("あい", 0), "あい");

    EXPECT_EQ(stripPair("「x」", u'「', u'」'), "x");
    EXPECT_EQ(stripPair("「」", u'「', u'」'), "");
    EXPECT_EQ(stripPair("「x", u'「', u'」'), "「x");
    // Both ends must be present. A single quote is not a pair even when the two marks are the
    // same.
    EXPECT_EQ(stripPair("\"", u'"', u'"'), "\"");

    EXPECT_EQ(cutAtNul(QStringView(u"ab\0cd", 5).toString()), "ab");
    EXPECT_EQ(cutAtNul("abc"), "abc");
}

TEST(TextHelpers, SetKeyValueLine) {
    struct Case {
        QString text, key, value, result;
    } cases[] = {
        {"", "k", "1", "k=1"},
        {"a=1\r\nk=2\r\nb=3", "k", "9", "a=1\r\nk=9\r\nb=3"},
        {"a=1\r\nk=2", "k", "", "a=1\r\nk="},
        {"kk=1", "k", "2", "kk=1\r\nk=2"},
        {"a=1\r\nk=1\r\nk=2", "k", "3", "a=1\r\nk=3\r\nk=2"},
        {"a=1\r\n", "k", "2", "a=1\r\n\r\nk=2"},
    };
    // Only the first line whose key matches exactly changes, so "kk" does not count as "k". A
    // missing key is added after a CRLF, unless the text is empty, even when the text already ends
    // with one.
    for (const Case& k : cases)
        EXPECT_EQ(setKeyValueLine(k.text, k.key, k.value), k.result) << k.text.toStdString();
}

TEST(ValueTables, EveryTableIsEmbedded) {
    struct Case {
        int table;
        QString word, value;
    } cases[] = {
        {104, "ファ", "5"},          {105, "空き領域", "FreeSpace"}, {202, "LHA非表示", "-n1 "},
        {203, "電卓", "calc.exe"},    {204, "フォルダ", "16"},        {206, "肌", "&hFFD8B5"},
        {207, "サイズ変更", "15"},    {208, "ヘルプボタン", "8"},     {209, "共通フォントのみ", "98307"},
        {210, "読み取り専用無効", "-32768"},
    };
    for (const Case& k : cases) EXPECT_EQ(tableValue(k.table, k.word), k.value) << k.table;
    EXPECT_TRUE(tableRows(211).isEmpty());
}

TEST(ValueTables, NumbersIndexesAndWords) {
    // tableNumber gives the value as a number: 0 when the value is not numeric, and -1 when the
    // word is absent.
    EXPECT_EQ(tableNumber(206, "赤"), 12);
    EXPECT_EQ(tableNumber(206, "肌"), 0) << "a value that is no number";
    EXPECT_EQ(tableNumber(206, "紫外線"), -1);
    EXPECT_EQ(tableNumber(210, "読み取り専用無効"), -32768);

    const QStringList words{"左", "中央", "右"};
    EXPECT_EQ(wordToIndex("中央", words), 1);
    EXPECT_EQ(wordToIndex("2", words), 2);
    // Numeric text is rounded, so "1.6" picks index 2. An unknown word gives 0.
    EXPECT_EQ(wordToIndex("1.6", words), 2);
    EXPECT_EQ(wordToIndex("上", words), 0);
    EXPECT_EQ(indexToWord(2, words), "右");
    EXPECT_EQ(indexToWord(0.4, words), "左");
    EXPECT_EQ(indexToWord(7, words), "7");
    EXPECT_EQ(indexToWord(-1, words), "-1");

    VKS e;
    EXPECT_EQ(e.evalWithTable(201, "警告＋はいといいえ"), "52");
    EXPECT_EQ(e.evalWithTable(210, "上書き確認＋複数選択"), "514");
}

}  // namespace
}  // namespace vks
