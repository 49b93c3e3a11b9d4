// Shortcuts taken for speed give what the general path gives.
#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace vks {
namespace {

TEST(FastPaths, LineBreaksBecomeCrLf) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb", "a\r\nb"},
        {"a\r\nb\nc", "a\r\nb\r\nc"},        // CR LF first, then a lone LF
        {"a\r\nb\rc\r", "a\r\nb\r\nc\r\n"},  // lone CRs, one at the end
        {"\n\r\n\r", "\r\n\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeLineBreaks(c.in), c.out) << c.in.toStdString();
}

TEST(FastPaths, TextFilesReadAsUtf8OnlyWhenValid) {
    // Long ASCII runs around the non-ASCII part: the eight-byte steps must not skip it.
    const QByteArray ascii(37, 'x');
    EXPECT_EQ(decodeTextFile(ascii + "日本" + ascii), QString::fromLatin1(ascii) + QStringLiteral("日本") + QString::fromLatin1(ascii));
    // A CP932 text (not valid UTF-8) after a long ASCII run is read as CP932.
    EXPECT_EQ(decodeTextFile(ascii + QByteArray("\x93\xfa\x96\x7b")), QString::fromLatin1(ascii) + QStringLiteral("日本"));
    // Invalid UTF-8 at the very end is noticed.
    EXPECT_EQ(decodeTextFile(ascii + QByteArray("\x82\xa0")), QString::fromLatin1(ascii) + QStringLiteral("あ"));
    // Two-, three- and four-byte forms (the last a surrogate pair).
    const QString mixed = QStringLiteral("é日😀x") + QString::fromLatin1(ascii);
    EXPECT_EQ(decodeTextFile(mixed.toUtf8()), mixed);
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    for (const QByteArray& bad : {QByteArray("\xC0\xAF"), QByteArray("\xE0\x80\xAF"), QByteArray("\xED\xA0\x80"),
                                  QByteArray("\xF4\x90\x80\x80")}) {
        EXPECT_EQ(decodeTextFile(ascii + bad), decodeCp932(ascii + bad)) << bad.toHex().toStdString();
    }
}

TEST(FastPaths, HalfWidthKanaThatIsAlsoUtf8ReadsAsCp932) {
    // Every byte of these CP932 kana lies in A1-DF, and each pair is valid UTF-8.
    const QByteArray ascii(37, 'x');
    const struct {
        QByteArray bytes;
        QString text;
    } kana[] = {
        {"\xC3\xBD", QStringLiteral("ﾃｽ")},
        {"\xD1\xB0\xC4\xB1", QStringLiteral("ﾑｰﾄｱ")},
        {ascii + "\xC3\xBD\r\n" + ascii, QString::fromLatin1(ascii) + QStringLiteral("ﾃｽ\r\n") + QString::fromLatin1(ascii)},
    };
    for (const auto& c : kana) {
        EXPECT_EQ(decodeTextFile(c.bytes), c.text) << c.bytes.toHex().toStdString();
        EXPECT_FALSE(looksLikeUtf8(c.bytes)) << c.bytes.toHex().toStdString();
    }
    // With a BOM, or with one byte outside A1-DF anywhere, the same bytes are UTF-8.
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF\xC3\xBD"), QStringLiteral("ý"));
    EXPECT_EQ(decodeTextFile("\xC3\xBD" + ascii + "\xE3\x81\x82"), QStringLiteral("ý") + QString::fromLatin1(ascii) + QStringLiteral("あ"));
    EXPECT_TRUE(looksLikeUtf8(QStringLiteral("ýあ").toUtf8()));
}

}  // namespace
}  // namespace vks
