#include <gtest/gtest.h>

#include "engine/vks.h"
#include "language/colors.h"
#include "language/variables.h"

namespace vks {
namespace {

TEST(SettingItems, TurtleHeadingFromCompassDegrees) {
    VKS e;
    struct Case {
        QString value;
        double heading;
    } cases[] = {{"0", 90}, {"90", 0}, {"120", 330}, {"500", 310}, {"-400", 490}, {"30＋60", 0}};
    for (const Case& k : cases) {
        e.runComnd("向きは　" + k.value);
        EXPECT_EQ(e.settings().turtleHeading, k.heading) << k.value.toStdString();
    }
}

TEST(SettingItems, ColoursForPenAndBackground) {
    VKS e;
    e.runComnd("色は　赤色");
    EXPECT_EQ(e.settings().penColor, rgbColor(255, 0, 0));
    e.runComnd("いろは　あお");
    EXPECT_EQ(e.settings().penColor, rgbColor(0, 0, 255));
    e.runComnd("色は　紫外線");
    // An unknown colour name sets the pen colour to 0.
    EXPECT_EQ(e.settings().penColor, 0);
    e.runComnd("背景は　肌色");
    EXPECT_EQ(e.settings().backgroundColor, rgbColor(255, 216, 181));
}

TEST(SettingItems, MousePointerWordsNumbersAndFiles) {
    VKS e;
    struct Case {
        QString value;
        int pointer;
    } cases[] = {{"砂時計", 11}, {"テキスト選択", 3}, {"3", 3}, {"「pointer.cur」", 99}, {"abc", 0}};
    for (const Case& k : cases) {
        e.runComnd("マウスカーソルは　" + k.value);
        EXPECT_EQ(e.settings().mousePointer, k.pointer) << k.value.toStdString();
    }
    e.runComnd("マウスカーソルは　「pointer.cur」");
    EXPECT_EQ(e.settings().mousePointerFile, "pointer.cur");
}

TEST(SettingItems, JpegSettings) {
    VKS e;
    struct Case {
        QString value;
        int quality;
    } cases[] = {{"80", 80}, {"0", 50}, {"150", 100}, {"-5", 1}, {"49.6", 50}};
    for (const Case& k : cases) {
        e.runComnd("JPEG圧縮率は　" + k.value);
        EXPECT_EQ(e.settings().jpegQuality, k.quality) << k.value.toStdString();
    }
    // The last loop case left 50. The error record is cleared so that the number below comes from
    // this command.
    e.errors() = LastErrorRecord{};
    e.runComnd("JPEG圧縮率は　高い");
    EXPECT_EQ(e.settings().jpegQuality, 50) << "a value that is no number changes nothing";
    EXPECT_EQ(e.errors().number, 8);
    EXPECT_TRUE(e.errors().message.contains("高い"));

    e.runComnd("JPEGプログレッシブは　1");
    EXPECT_TRUE(e.settings().jpegProgressive);
    e.runComnd("JPEGプログレッシブは　0");
    EXPECT_FALSE(e.settings().jpegProgressive);
}

TEST(SettingItems, ValuesKeptForLaterUse) {
    VKS e;
    e.runComnd("Ａは　「srv」");
    e.runComnd("音色は　3.5");
    e.runComnd("テンポは　90");
    e.runComnd("辞書は　Ａ＆「帳」");
    e.runComnd("ＦＴＰのサーバは　Ａ");
    e.runComnd("ＦＴＰのユーザ名は　「me」");
    e.runComnd("ＦＴＰのパスワードは　「secret」");
    e.runComnd("設定ファイルは　「a.ini」");
    e.runComnd("形は　「かめ」");
    e.runComnd("位置は　中央");
    e.runComnd("太さは　2＋1");
    // 3.5 rounds up to 4. The brackets 「」 are stripped from text values, and Ａ and 2＋1 are
    // evaluated, but the dictionary setting keeps its text unevaluated.
    EXPECT_EQ(e.settings().musicInstrument, 4);
    EXPECT_EQ(e.settings().musicTempo, 90);
    EXPECT_EQ(e.settings().dictionaryVariable, "Ａ＆「帳」") << "as written";
    EXPECT_EQ(e.settings().ftpServer, "srv");
    EXPECT_EQ(e.settings().ftpUser, "me");
    EXPECT_EQ(e.settings().ftpPassword, "secret");
    EXPECT_EQ(e.settings().settingsFilePath, "a.ini");
    EXPECT_EQ(e.settings().turtleShape, "かめ");
    EXPECT_EQ(e.settings().turtlePosition, "中央");
    EXPECT_EQ(e.settings().drawWidth, 3);
    EXPECT_FALSE(variableText(e, "使うファイル").has_value());
}

TEST(SettingItems, StartupArgumentsOnlyUnderAnEditor) {
    VKS e;
    e.commandLineText = "orig";
    e.runComnd("起動時設定は　「/x」");
    EXPECT_EQ(e.commandLineText, "orig");
    // The command replaces the startup text only in control mode 1.
    e.control().mode = 1;
    e.runComnd("起動時設定は　「/x」");
    EXPECT_EQ(e.commandLineText, "/x");
}

}  // namespace
}  // namespace vks
