// The scrambled settings store and the security mode read from it.
#include <gtest/gtest.h>

#include <QFile>

#include "engine/settings_store.h"
#include "platform/text_codec.h"
#include "tests/unit/test_support_home.h"

using vks::SettingsStore;

namespace {

// Reads the store file as CP932 text. Returns empty text when the file is missing.
QString storeText() {
    QFile f(SettingsStore::filePath());
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return vks::decodeCp932(f.readAll());
}

}  // namespace

TEST(SettingsStore, WithoutTheFileDefaultsApplyAndNothingIsCreated) {
    vks::test::PrivateHome home;
    // With no file, get returns the default, securityMode gives 1, and set does not create the
    // file; only create does.
    EXPECT_EQ(SettingsStore::get(QStringLiteral("VKScript\\Sec"), QStringLiteral("yes")), QStringLiteral("yes"));
    EXPECT_EQ(SettingsStore::securityMode(), 1);
    SettingsStore::set(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(QFile::exists(SettingsStore::filePath()));
}

TEST(SettingsStore, KeysAreScrambledAndReadBack) {
    vks::test::PrivateHome home;
    ASSERT_TRUE(SettingsStore::create());
    SettingsStore::set(QStringLiteral("VKScript\\Sec"), QStringLiteral("False"));
    SettingsStore::set(QStringLiteral("他の鍵"), QStringLiteral("値=1"));
    EXPECT_EQ(SettingsStore::get(QStringLiteral("VKScript\\Sec")), QStringLiteral("False"));
    EXPECT_EQ(SettingsStore::get(QStringLiteral("他の鍵")), QStringLiteral("値=1"));
    // "False" under VKScript\Sec turns securityMode to 0.
    EXPECT_EQ(SettingsStore::securityMode(), 0);
    const QString text = storeText();
    EXPECT_FALSE(text.contains(QStringLiteral("VKScript"))) << "keys are not stored in the clear";
    EXPECT_FALSE(text.contains(QStringLiteral("False")));
}

TEST(SettingsStore, ReplacingAndDeletingKeepTheOtherLines) {
    vks::test::PrivateHome home;
    ASSERT_TRUE(SettingsStore::create());
    SettingsStore::set(QStringLiteral("a"), QStringLiteral("1"));
    SettingsStore::set(QStringLiteral("b"), QStringLiteral("2"));
    SettingsStore::set(QStringLiteral("c"), QStringLiteral("3"));  // new keys go first: c, b, a
    SettingsStore::set(QStringLiteral("b"), QStringLiteral("two\nlines"));
    EXPECT_EQ(SettingsStore::get(QStringLiteral("b")), QStringLiteral("twolines")) << "LF is dropped";
    // Every line, the last included, ends in CRLF, so splitting gives one more piece than there
    // are lines.
    QStringList lines = storeText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // three lines and the final line break
    // Each line is the scrambled "key=" followed by the value scrambled on its own, both with the
    // same key text.
    EXPECT_EQ(lines[1], SettingsStore::scramble(QStringLiteral("b="), QStringLiteral("VKSm")) +
                            SettingsStore::scramble(QStringLiteral("twolines"), QStringLiteral("VKSm")));

    SettingsStore::set(QStringLiteral("c"), QStringLiteral("{{{Del}}}"));  // the first line
    lines = storeText().split(QStringLiteral("\r\n"));
    // Deleting the first line leaves two lines and the final break.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].isEmpty()) << "no empty line is left at the top";
    // A deleted key answers with the caller's default.
    EXPECT_EQ(SettingsStore::get(QStringLiteral("c"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(SettingsStore::get(QStringLiteral("a")), QStringLiteral("1"));
}

TEST(SettingsStore, ScramblingKeepsLengthAndReverses) {
    // Empty text, mixed scripts and CRLF must all keep their length, gain no LF they lacked, and
    // come back unchanged.
    for (const QString& text : {QString(), QStringLiteral("VKScript\\Sec="), QStringLiteral("日本語 and ~!@#"),
                                QStringLiteral("line\r\nbreak")}) {
        const QString s = SettingsStore::scramble(text, QStringLiteral("VKSm"));
        EXPECT_EQ(s.size(), text.size());
        EXPECT_FALSE(s.contains(u'\n') && !text.contains(u'\n'));
        EXPECT_EQ(SettingsStore::unscramble(s, QStringLiteral("VKSm")), text);
    }
}
