// CP932, EUC-JP, ISO-2022-JP and the text-file encodings.
#include <gtest/gtest.h>

#include "platform/japanese_codecs.h"
#include "platform/text_codec.h"

using namespace vks;

// These overloads make gtest print a QString as quoted text and a QByteArray as space-separated
// hex in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QByteArray& b, std::ostream* os) { *os << b.toHex(' ').toStdString(); }

namespace {

QByteArray bytesOf(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list) b.append(char(v));
    return b;
}

// One text with its expected bytes in each of the three encodings; every row is checked in both
// directions.
struct CodecCase {
    const char16_t* text;
    QByteArray cp932;
    QByteArray euc;
    QByteArray jis;
};

// Characters where a careless table goes wrong: "\" and "~" must not become
// the yen sign and overline, "～" is U+FF5E, "①" and "髙" are CP932's
// extensions, "ｱ" is half-width.
const CodecCase kCases[] = {
    {u"\\", bytesOf({0x5C}), bytesOf({0x5C}), QByteArray("\x1B(B\\")},
    {u"~", bytesOf({0x7E}), bytesOf({0x7E}), QByteArray("\x1B(B~")},
    {u"あ", bytesOf({0x82, 0xA0}), bytesOf({0xA4, 0xA2}), QByteArray("\x1B$B$\"\x1B(B")},
    {u"～", bytesOf({0x81, 0x60}), bytesOf({0xA1, 0xC1}), QByteArray("\x1B$B!A\x1B(B")},
    {u"①", bytesOf({0x87, 0x40}), bytesOf({0xAD, 0xA1}), QByteArray("\x1B$B-!\x1B(B")},
    // CP932 writes 髙 as the IBM code FB FC, which JIS rows cannot reach; EUC and
    // JIS use its NEC-selected copy EE E0 (row 92).
    {u"髙", bytesOf({0xFB, 0xFC}), bytesOf({0xFC, 0xE2}), QByteArray("\x1B$B|b\x1B(B")},
    {u"ｱ", bytesOf({0xB1}), bytesOf({0x8E, 0xB1}), QByteArray("\x1B(I1\x1B(B")},
    {u"aあｱb", bytesOf({'a', 0x82, 0xA0, 0xB1, 'b'}), bytesOf({'a', 0xA4, 0xA2, 0x8E, 0xB1, 'b'}),
     QByteArray("\x1B(Ba\x1B$B$\"\x1B(I1\x1B(Bb")},
};

TEST(Codecs, EachCharacterInEveryEncoding) {
    for (const CodecCase& c : kCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(encodeCp932(text), c.cp932);
        EXPECT_EQ(decodeCp932(c.cp932), text);
        EXPECT_EQ(encodeEucJp(text), c.euc);
        EXPECT_EQ(decodeEucJp(c.euc), text);
        EXPECT_EQ(encodeIso2022Jp(text), c.jis);
        EXPECT_EQ(decodeIso2022Jp(c.jis), text);
    }
}

TEST(Codecs, RoundTripsOfMixedText) {
    const QString text = QStringLiteral("漢字ひらがなカタカナｶﾀｶﾅﾞﾟ①Ⅹ㈱髙纊～\\~ABC 123\r\n次の行、。「」ー");
    EXPECT_EQ(decodeEucJp(encodeEucJp(text)), text);
    EXPECT_EQ(decodeIso2022Jp(encodeIso2022Jp(text)), text);
    EXPECT_EQ(decodeCp932(encodeCp932(text)), text);
    EXPECT_EQ(decodeText(encodeText(text, TextEncoding::Utf8), TextEncoding::Utf8), text);
    // ISO-2022-JP output is 7-bit.
    for (char b : encodeIso2022Jp(text)) EXPECT_LT(static_cast<unsigned char>(b), 0x80);
}

// Every one of the 94×94 JIS codes must come back unchanged through the Shift-JIS arithmetic.
TEST(Codecs, JisArithmeticCoversAllRows) {
    for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
        for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
            const unsigned jis = (j1 << 8) | j2;
            ASSERT_EQ(sjisToJis(jisToSjis(jis)), jis) << std::hex << jis;
        }
    }
    // The first and last JIS codes mark the ends of the Shift-JIS range the arithmetic covers.
    EXPECT_EQ(jisToSjis(0x2121), 0x8140u);
    EXPECT_EQ(jisToSjis(0x7E7E), 0xEFFCu);
    // sjisToJis returns 0 when a code has no JIS equivalent.
    EXPECT_EQ(sjisToJis(0xFBFC), 0u);  // beyond the 94 rows
    EXPECT_EQ(sjisToJis(0x817F), 0u);  // no trail byte 0x7F
}

TEST(Codecs, WritingUnmappableCharacters) {
    // CP932's one-way choices hold in every encoding; what it lacks becomes "?".
    EXPECT_EQ(encodeCp932(QStringLiteral("〜")), bytesOf({0x81, 0x60}));
    EXPECT_EQ(encodeEucJp(QStringLiteral("〜")), bytesOf({0xA1, 0xC1}));
    EXPECT_EQ(encodeCp932(QStringLiteral("a\u00A6b")), QByteArray("a?b"));
    // A surrogate pair is one character, so it yields one "?", not two.
    EXPECT_EQ(encodeEucJp(QStringLiteral("a😀b")), QByteArray("a?b"));  // one "?" for a surrogate pair
    // Even a lone "?" is written after an escape sequence.
    EXPECT_EQ(encodeIso2022Jp(QStringLiteral("😀")), QByteArray("\x1B(B?"));
    // Empty input gives empty output, with no escape sequence at all.
    EXPECT_EQ(encodeEucJp(QString()), QByteArray());
    EXPECT_EQ(encodeIso2022Jp(QString()), QByteArray());
}

// The same piece three times must give the same bytes three times. An unpaired surrogate becomes
// "?", while the x between them is kept.
TEST(Codecs, CharactersWrittenAgainGiveTheSameBytes) {
    // Mapped, unmapped, a surrogate pair and surrogates alone, met three times over.
    const QString piece = QStringLiteral("あ\u00A6ｱ😀") + QChar(0xD800) + u'x' + QChar(0xDC00) + QStringLiteral("〜");
    const QByteArray bytes = bytesOf({0x82, 0xA0}) + "?" + bytesOf({0xB1}) + "??x?" + bytesOf({0x81, 0x60});
    EXPECT_EQ(encodeCp932(piece + piece + piece), bytes + bytes + bytes);
    // A high surrogate at the very end, with nothing to pair with, still becomes one "?".
    EXPECT_EQ(encodeCp932(QStringLiteral("あ") + QChar(0xD800)), bytesOf({0x82, 0xA0}) + "?");  // cut at the end
}

TEST(Codecs, DecodingFaultsAndLineBreaks) {
    struct Case {
        const char* name;
        QString (*decode)(const QByteArray&);
        QByteArray bytes;
        const char16_t* expected;
    };
    // Each row names its decoder through a function pointer. The expected results show that LF
    // becomes CRLF, NUL ends the text, and each bad or unassigned sequence gives one U+FFFD.
    const Case cases[] = {
        {"EUC lone LF", decodeEucJp, QByteArray("a\nb"), u"a\r\nb"},
        {"EUC CR LF kept", decodeEucJp, QByteArray("a\r\nb\r\n"), u"a\r\nb\r\n"},
        {"EUC stops at NUL", decodeEucJp, QByteArray("ab\0cd", 5), u"ab"},
        {"EUC JIS X 0212", decodeEucJp, bytesOf({0x8F, 0xB0, 0xA1, 'x'}), u"\uFFFDx"},
        {"EUC truncated", decodeEucJp, bytesOf({'a', 0xA4}), u"a\uFFFD"},
        {"EUC bad trail", decodeEucJp, bytesOf({0xA4, 'b'}), u"\uFFFDb"},
        {"EUC unassigned code is one character", decodeEucJp, bytesOf({0xA9, 0xA1, 'z'}), u"\uFFFDz"},
        {"EUC bad SS2", decodeEucJp, bytesOf({0x8E, 'k'}), u"\uFFFDk"},
        {"JIS lone LF", decodeIso2022Jp, QByteArray("\x1B$B$\"\x1B(B\nx"), u"あ\r\nx"},
        {"JIS stops at NUL", decodeIso2022Jp, QByteArray("\x1B$B$\"\0$\"", 7), u"あ"},
        {"JIS old escape", decodeIso2022Jp, QByteArray("\x1B$@$\"\x1B(Jb"), u"あb"},
        {"JIS 8-bit kana", decodeIso2022Jp, bytesOf({'a', 0xB1}), u"aｱ"},
        {"JIS SO SI kana", decodeIso2022Jp, QByteArray("\x0E\x31\x0F\x31"), u"ｱ1"},
        {"JIS X 0212", decodeIso2022Jp, QByteArray("\x1B$(D01\x1B(Ba"), u"\uFFFDa"},
        {"JIS odd byte", decodeIso2022Jp, QByteArray("\x1B$B$"), u"\uFFFD"},
        {"JIS line break inside kanji", decodeIso2022Jp, QByteArray("\x1B$B$\"\r\n$\""), u"あ\r\nあ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.decode(c.bytes), QString::fromUtf16(c.expected)) << c.name;
    }
}

// With Ansi, a BOM picks UTF-8 or UTF-16LE. Otherwise valid UTF-8 is taken as UTF-8, and anything
// else as CP932. In the CP932 row a lone CR also becomes CRLF.
TEST(Codecs, TextFilesByEncodingAndBom) {
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"UTF-8 BOM", QByteArray("\xEF\xBB\xBF" "abc"), TextEncoding::Ansi, u"abc"},
        {"UTF-16LE BOM", QByteArray("\xFF\xFE" "a\0\x42\x30", 6), TextEncoding::Ansi, u"aあ"},
        {"valid UTF-8", QByteArray("\xE3\x81\x82\n"), TextEncoding::Ansi, u"あ\r\n"},
        {"CP932", bytesOf({0x82, 0xA0, 0x5C, '\r'}), TextEncoding::Ansi, u"あ\\\r\n"},
        {"CP932 invalid byte", bytesOf({'a', 0x80, 'b'}), TextEncoding::Ansi, u"a\uFFFDb"},
        {"UTF-8 asked, BOM dropped", QByteArray("\xEF\xBB\xBF\xE3\x81\x82"), TextEncoding::Utf8, u"あ"},
        {"EUC asked", bytesOf({0xA4, 0xA2}), TextEncoding::EucJp, u"あ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeText(c.bytes, c.encoding), QString::fromUtf16(c.expected)) << c.name;
    }
    // Encoding keeps the line breaks as given and adds no BOM.
    EXPECT_EQ(encodeText(QStringLiteral("あ\r\n"), TextEncoding::Utf8), QByteArray("\xE3\x81\x82\r\n"));
    EXPECT_EQ(encodeText(QStringLiteral("あ"), TextEncoding::Ansi), bytesOf({0x82, 0xA0}));
}

TEST(Codecs, EncodingWords) {
    struct Case {
        const char16_t* word;
        bool known;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {u"ＥＵＣ", true, TextEncoding::EucJp},  {u"euc", true, TextEncoding::EucJp},
        {u"ＪＩＳ", true, TextEncoding::Iso2022Jp}, {u"ｊｉｓ", true, TextEncoding::Iso2022Jp},
        {u"ＵＴＦ８", true, TextEncoding::Utf8},  {u"UTF-8", true, TextEncoding::Utf8},
        {u"ＳＪＩＳ", false, TextEncoding::Ansi}, {u"バイナリ", false, TextEncoding::Ansi},
        {u"", false, TextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        // The result is preset because it is only checked for known words.
        TextEncoding e = TextEncoding::Ansi;
        // Words are matched regardless of full or half width and letter case. Unknown words,
        // including the empty one, return false.
        EXPECT_EQ(encodingFromWord(QString::fromUtf16(c.word), &e), c.known) << QString::fromUtf16(c.word).toStdString();
        if (c.known) {
            EXPECT_EQ(e, c.encoding);
        }
    }
}

}  // namespace
