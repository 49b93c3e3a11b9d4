// The statement record: verb, arguments in front of particles, assignments.
#include <gtest/gtest.h>

#include "engine/vks.h"
#include "language/statement.h"

using vks::ParseResult;

namespace {

// Holds the expected parse kind plus the verb, first and second arguments that parseStatement
// leaves in e.stmt. An empty string means the field is empty.
struct Case {
    const char16_t* text;
    ParseResult result;
    const char16_t* verb;
    const char16_t* arg1;
    const char16_t* arg2;
};

}  // namespace

TEST(Statement, ParsesCommandsAndAssignments) {
    // は followed by a space, "=" and "＝" mark assignments, and a name may contain の. "Aは5" with no
    // space stays one verb, and は followed later by a verb is still a command. Both に and へ give
    // the second argument.
    const Case cases[] = {
        {u"「a.txt」をフォルダ1にコピー", ParseResult::Command, u"コピー", u"「a.txt」", u"フォルダ1"},
        {u"「a.txt」をフォルダ1へコピー", ParseResult::Command, u"コピー", u"「a.txt」", u"フォルダ1"},
        {u"表示 「こんにちは」", ParseResult::Command, u"表示", u"「こんにちは」", u""},
        {u"右へ　90", ParseResult::Command, u"右へ", u"　90", u"右"},
        {u"前へ 100", ParseResult::Command, u"前へ", u"100", u"前"},
        {u"Aは　「b」を表示", ParseResult::Command, u"表示", u"Aは　「b」", u""},
        {u"「x=1」を表示", ParseResult::Command, u"表示", u"「x=1」", u""},
        {u"Aを、Bへ移動", ParseResult::Command, u"移動", u"A", u"B"},
        {u"A は　5", ParseResult::Assignment, u"A", u"5", u""},
        {u"A = 5", ParseResult::Assignment, u"A", u"5", u""},
        {u"A＝5", ParseResult::Assignment, u"A", u"5", u""},
        {u"値の合計は　3", ParseResult::Assignment, u"値の合計", u"3", u""},
        {u"Aは5", ParseResult::Command, u"Aは5", u"", u""},
    };
    vks::VKS e;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // The same engine is reused, so each parse must replace every field the last one set.
        EXPECT_EQ(vks::parseStatement(e, text), c.result) << text.toStdString();
        EXPECT_EQ(e.stmt.verb, QString::fromUtf16(c.verb)) << text.toStdString();
        EXPECT_EQ(e.stmt.arg1, QString::fromUtf16(c.arg1)) << text.toStdString();
        EXPECT_EQ(e.stmt.arg2, QString::fromUtf16(c.arg2)) << text.toStdString();
    }
}

TEST(Statement, HandlersAskForMoreParticles) {
    vks::VKS e;
    vks::parseStatement(e, QStringLiteral("「東京」と「大阪」を表示"));
    // extractArg takes the argument in front of a further particle from the parsed record.
    EXPECT_EQ(vks::extractArg(e.stmt, QStringLiteral("と")), QStringLiteral("「東京」"));
    EXPECT_EQ(e.stmt.arg1, QStringLiteral("「大阪」")) << "earlier answers stay valid";

    vks::parseStatement(e, QStringLiteral("「a」を「x」でＢから「c」として宣言"));
    QString de = QStringLiteral("で"), kara = QStringLiteral("から"), toshite = QStringLiteral("として"),
            missing = QStringLiteral("まで");
    // Each pointed-to string names a particle and receives its argument, or an empty string when
    // that particle is absent.
    vks::extractArgs(e.stmt, {&de, &kara, &toshite, &missing});
    EXPECT_EQ(de, QStringLiteral("「x」"));
    EXPECT_EQ(kara, QStringLiteral("Ｂ"));
    EXPECT_EQ(toshite, QStringLiteral("「c」"));
    EXPECT_EQ(missing, QString());
    EXPECT_EQ(e.stmt.verb, QStringLiteral("宣言"));
    // The verb and the original text stay as parsed.
    EXPECT_EQ(e.stmt.plainText(), QStringLiteral("「a」を「x」でＢから「c」として宣言"));

    // A particle inside brackets is not one.
    vks::parseStatement(e, QStringLiteral("「aとb」を表示"));
    EXPECT_EQ(vks::extractArg(e.stmt, QStringLiteral("と")), QString());
}
