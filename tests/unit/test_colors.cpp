/*
 * Checks that colorOf turns a script's color text into a packed int32 color on a VKS engine, and
 * that colorToText writes text that colorOf reads back to the same value. The cases mix color
 * words in several writings, quoted words, plain numbers, '#' decimal and '&h' hex forms, and
 * texts that give 0.
 */
#include <gtest/gtest.h>

#include "engine/vks.h"
#include "language/colors.h"

namespace vks {
namespace {

TEST(Colors, WordsNumbersAndHexForms) {
    VKS e;
    const int32_t red = rgbColor(255, 0, 0);
    struct Case {
        QString text;
        int32_t color;
    } cases[] = {
        {"赤", red},
        {"赤色", red},
        {"あかいろ", red},
        {"あか", red},
        {"12", red},
        {"「赤」", red},
        {"肌", rgbColor(255, 216, 181)},
        {"肌色", rgbColor(255, 216, 181)},
        {"オレンジ", rgbColor(255, 128, 0)},
        {"はいいろ", rgbColor(128, 128, 128)},
        {"ネズミ色", rgbColor(192, 192, 192)},
        {"紺", rgbColor(0, 0, 128)},
        {"白", rgbColor(255, 255, 255)},
        {"#255", 255},
        {"#16711680", rgbColor(0, 0, 255)},
        {"&hFF0000", red},
        {"&h00ff00", rgbColor(0, 255, 0)},
        {"&HFF", rgbColor(0, 0, 255)},
        {"&h8000000F", int32_t(0x8000000F)},
        {"16", systemColor(15)},
        {"標準", systemColor(15)},
        {"標準の文字の色", systemColor(8)},
        {"選択の色", systemColor(13)},
        {"22", systemColor(13)},
        {"23", 0},
        {"-1", 0},
        {"紫外線", 0},
        {"", 0},
    };
    // '#' keeps the decimal as the packed value, so '#255' is 255 and '#16711680' equals
    // rgbColor(0, 0, 255), while '&h' reads its digits as red, green, blue in either letter case:
    // '&hFF0000' is red, '&HFF' blue. '23', '-1', an unknown word and the empty text give 0.
    for (const Case& k : cases) EXPECT_EQ(colorOf(e, k.text), k.color) << k.text.toStdString();
}

TEST(Colors, TableWordsAreSetAsideAndGivenBack) {
    VKS e;
    e.tableWords.insert("赤", "99");
    // A word in tableWords does not change what a color word means, and the call leaves that entry
    // as it was.
    EXPECT_EQ(colorOf(e, "赤"), rgbColor(255, 0, 0));
    ASSERT_EQ(e.tableWords.size(), 1);
    EXPECT_EQ(e.tableWords.value("赤"), "99");
}

TEST(Colors, ColorToTextRoundTrips) {
    VKS e;
    // colorToText writes '&h' and six upper-case hex digits with red first, or eight digits for a
    // system color.
    EXPECT_EQ(colorToText(rgbColor(255, 0, 0)), "&hFF0000");
    EXPECT_EQ(colorToText(rgbColor(1, 2, 171)), "&h0102AB");
    EXPECT_EQ(colorToText(systemColor(15)), "&h8000000F");
    for (int32_t c : {0, rgbColor(255, 0, 0), rgbColor(1, 2, 3), rgbColor(255, 216, 181), rgbColor(255, 255, 255),
                      systemColor(15), systemColor(24)}) {
        EXPECT_EQ(colorOf(e, colorToText(c)), c) << colorToText(c).toStdString();
    }
}

}  // namespace
}  // namespace vks
