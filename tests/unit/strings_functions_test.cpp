// String functions where a console script cannot see the result: box titles
// and styles, key states, and properties over the whole Shift-JIS repertoire.
#include <gtest/gtest.h>

#include "engine/vks.h"
#include "language/text_width.h"
#include "platform/key_state.h"
#include "platform/text_codec.h"
#include "strings_recording_frontend.h"

namespace vks {
namespace {

// The ui member is declared before engine. It is therefore built first and destroyed after the
// engine that points at it.
struct StringFunctions : ::testing::Test {
    test::RecordingFrontEnd ui;
    VKS engine;
    StringFunctions() { engine.ui = &ui; }
    // Evaluates the text as an argument expression and returns its value as a string.
    QString eval(const QString& text) { return engine.evalArg(text); }
};

// Every character that Shift-JIS (CP932) holds, once, in code order.
QString shiftJisRepertoire() {
    QString all;
    auto add = [&](const QByteArray& code) {
        const QString c = decodeCp932(code);
        // A code is kept only if it decodes to exactly one UTF-16 unit that is not the replacement
        // character, and encodes back to the same bytes. Duplicate codes, which encode to another
        // code, are therefore left out, and each character appears once.
        if (c.size() == 1 && c[0] != QChar(0xFFFD) && encodeCp932(c) == code) all += c;
    };
    // Printable single-byte ASCII.
    for (int b = 0x20; b <= 0x7E; ++b) add(QByteArray(1, char(b)));
    // Single-byte half-width katakana.
    for (int b = 0xA1; b <= 0xDF; ++b) add(QByteArray(1, char(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Lead bytes in A0–DF are single-byte kana, not the start of a pair.
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // 0x7F is never a valid trail byte.
            if (trail == 0x7F) continue;
            add(QByteArray() + char(lead) + char(trail));
        }
    }
    return all;
}

// No title argument is given, so the title comes from the script settings. The second call shows
// that a title argument, even a concatenation, replaces it.
TEST_F(StringFunctions, AskUsesStyleWordsAndTheScriptTitle) {
    engine.settings().title = QStringLiteral("題名");
    ui.button = ButtonNo;
    EXPECT_EQ(eval(QStringLiteral("質問（「続けますか」，はいといいえ＋警告）")), u"7");
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, u"続けますか");
    EXPECT_EQ(ui.boxes[0].title, u"題名");
    EXPECT_EQ(ui.boxes[0].style, 4 + 48);

    eval(QStringLiteral("質問（「x」，０，「別の」＆「題」）"));
    EXPECT_EQ(ui.boxes[1].title, u"別の題");
}

// The variable holds expression text; the box must show that text unchanged, not the length it
// would compute.
TEST_F(StringFunctions, InputTitleIsEvaluatedOnlyOnce) {
    // A title that comes from data must not run as an expression.
    engine.setVariable(QStringLiteral("題"), QStringLiteral("文字数（「abc」）"));
    ui.inputAnswer = QStringLiteral("答え");
    EXPECT_EQ(eval(QStringLiteral("入力（「名前」，「既定」，題）")), u"答え");
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].title, u"文字数（「abc」）");
    EXPECT_EQ(ui.boxes[0].initial, u"既定");

    engine.settings().title = QStringLiteral("既定の題");
    // A cancelled input returns an empty string, and with no title argument the settings title is
    // used.
    ui.inputAnswered = false;
    EXPECT_EQ(eval(QStringLiteral("入力（「名前」）")), u"");
    EXPECT_EQ(ui.boxes[1].title, u"既定の題");
}

TEST_F(StringFunctions, KeyStateReadsKeysAndModifiers) {
    // Key state is set through free functions, so it is released at the start and end of the test
    // to keep other tests from seeing held keys.
    releaseAllKeys();
    setKeyDown(65, true);
    EXPECT_EQ(eval(QStringLiteral("キー状態（「A」）")), u"1");
    EXPECT_EQ(eval(QStringLiteral("キー状態（「a」）")), u"1");    // a letter in either case
    EXPECT_EQ(eval(QStringLiteral("キー状態（「Ａ」）")), u"1");   // and in full width
    // Code 65 is the one the letter checks above match, so a number argument addresses the same
    // key directly.
    EXPECT_EQ(eval(QStringLiteral("キー状態（６５）")), u"1");     // a longer text is the key's number
    EXPECT_EQ(eval(QStringLiteral("キー状態（「5」）")), u"0");    // one character: the key "5" (53)
    EXPECT_EQ(eval(QStringLiteral("キー状態（「A」，「シフト」）")), u"0");
    setKeyDown(16, true);
    EXPECT_EQ(eval(QStringLiteral("キー状態（「A」，「シフト」）")), u"1");
    // Every modifier named must be held. Control is not down, so the result is 0 even though Shift
    // is.
    EXPECT_EQ(eval(QStringLiteral("キー状態（「A」，「シフト　コントロール」）")), u"0");
    setKeyDown(13, true);
    EXPECT_EQ(eval(QStringLiteral("キー状態（エンター）")), u"1");
    releaseAllKeys();
    EXPECT_EQ(eval(QStringLiteral("キー状態（「A」）")), u"0");
}

// For each key, including zero and negatives: the text must change, keep its length and survive a
// CP932 round trip, and a second pass with the same key must restore the original.
TEST_F(StringFunctions, ScrambleIsAnInvolutionInsideShiftJis) {
    const QString all = shiftJisRepertoire();
    // A lower bound that fails if the repertoire builder stops accepting codes.
    ASSERT_GT(all.size(), 7000);
    engine.setVariable(QStringLiteral("全部"), all);
    for (const char* key : {"0", "1", "255", "32767", "-1", "-32768"}) {
        const QString once = eval(QStringLiteral("簡易符号化（全部，%1）").arg(QLatin1String(key)));
        ASSERT_EQ(once.size(), all.size()) << key;
        EXPECT_NE(once, all) << key;
        EXPECT_EQ(decodeCp932(encodeCp932(once)), once) << key;  // survives saving as Shift-JIS
        engine.setVariable(QStringLiteral("一度"), once);
        EXPECT_EQ(eval(QStringLiteral("簡易符号化（一度，%1）").arg(QLatin1String(key))), all) << key;
    }
}

TEST(TextWidth, ResultsStayInShiftJis) {
    const QString all = shiftJisRepertoire();
    for (const QString& converted : {fullWidthOf(all), halfWidthOf(all), hiraganaOf(all), katakanaOf(all),
                                     upperCaseOf(all), lowerCaseOf(all)}) {
        const QString back = decodeCp932(encodeCp932(converted));
        QString lost;
        for (qsizetype i = 0; i < converted.size(); ++i) {
            // The i >= back.size() check catches a round trip that comes back shorter, so no index
            // runs past its end.
            if (i >= back.size() || back[i] != converted[i]) lost += converted[i];
        }
        EXPECT_EQ(lost, u"") << lost.toStdString();
    }
    // Half width of full width gives back printable ASCII and half-width katakana.
    QString narrow;
    for (char16_t c = 0x20; c <= 0x7E; ++c) narrow += QChar(c);
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) narrow += QChar(c);
    // Printable ASCII followed by the half-width katakana block U+FF61–U+FF9F.
    EXPECT_EQ(halfWidthOf(fullWidthOf(narrow)), narrow);
}

}  // namespace
}  // namespace vks
