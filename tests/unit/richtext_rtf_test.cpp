// The rich-text document and its RTF reader and writer.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "richtext/document.h"
#include "richtext/rtf.h"

using namespace vks::rich;

namespace {

Document read(const QString& rtf) {
    Document d;
    EXPECT_TRUE(readRtf(rtf, CharFormat{}, &d)) << rtf.toStdString();
    return d;
}

// A run of the document at a plain-text position (CR LF counted as 2).
CharFormat formatAt(const Document& d, int pos) {
    CharFormat f;
    for (Attr a : {Attr::Bold, Attr::Italic, Attr::Underline, Attr::Strike, Attr::Protect, Attr::Color, Attr::Font,
                   Attr::Size}) {
        setCharAttr(f, a, *d.state(a, pos, 1));
    }
    return f;
}

// As WordPad on a Japanese system writes it (font names in CP932 bytes).
const char* kWordPadJapanese =
    "{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil\\fcharset128 "
    "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang1041 \\'82\\'a0\\'82\\'a2\\b \\'82\\'a4\\b0\\par\r\n"
    "\\pard\\qc\\li300\\cf1\\i\\f1\\fs32 Red centre\\cf0\\i0\\par\r\n"
    "\\pard\\qr\\ul\\strike x\\ulnone\\strike0 y\\par\r\n"
    "}\r\n";

}  // namespace

TEST(RichTextRtf, ReadsWordPadJapanese) {
    const Document d = read(QString::fromLatin1(kWordPadJapanese));
    ASSERT_EQ(d.paragraphs().size(), 3);
    EXPECT_EQ(d.plainText(), QStringLiteral("あいう\r\nRed centre\r\nxy"));
    const CharFormat a = formatAt(d, 0);
    EXPECT_EQ(a.font, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(a.size, 11);
    EXPECT_FALSE(a.bold);
    EXPECT_TRUE(formatAt(d, 2).bold);
    const CharFormat red = formatAt(d, 5);
    EXPECT_EQ(red.color, 0x0000FF);
    EXPECT_TRUE(red.italic);
    EXPECT_EQ(red.font, QStringLiteral("Arial"));
    EXPECT_EQ(red.size, 16);
    EXPECT_EQ(d.paragraphs()[1].align, Align::Centre);
    EXPECT_EQ(d.paragraphs()[1].leftIndent, 20);
    EXPECT_EQ(d.paragraphs()[2].align, Align::Right);
    const CharFormat x = formatAt(d, 17), y = formatAt(d, 18);
    EXPECT_TRUE(x.underline && x.strike);
    EXPECT_FALSE(y.underline || y.strike);
}

// Small cases, each what it reads as plain text.
TEST(RichTextRtf, ReadsCharactersAndDestinations) {
    const struct {
        const char* rtf;
        const char16_t* text;
    } cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 X;}}\\f0 \\'82\\'a0}", u"あ"},
        // The document's code page when the font says none.
        {"{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", u"日本"},
        // Windows-1252 by default.
        {"{\\rtf1\\ansi caf\\'e9 \\'80}", u"café €"},
        {"{\\rtf1\\uc1 \\u12354?\\u-3913?}", u"あ\uF0B7"},
        {"{\\rtf1\\uc2 \\u26085\\'93\\'fa!}", u"日!"},
        // A fallback ends at a group's edge.
        {"{\\rtf1\\uc3 {\\u26085?}x}", u"日x"},
        {"{\\rtf1 a{\\*\\unknown hidden}b{\\info{\\title T}}c}", u"abc"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} end}", u"link end"},
        {"{\\rtf1 {\\object\\objemb{\\*\\objdata 0102}{\\result shown}}x}", u"x"},
        {"{\\rtf1 {\\pict\\pngblip 89504e47}x}", u"x"},
        {"{\\rtf1 a\\tab b\\~c\\{\\}\\\\}", u"a\tb\u00A0c{}\\"},
        {"{\\rtf1 a\\bin3 {}}b}", u"ab"},
        {"{\\rtf1 line1\\line line2}", u"line1\r\nline2"},
        {"{\\rtf1 one\\par\\par}", u"one\r\n"},
        // Raw text that was decoded already.
        {"{\\rtf1 日本語}", u"日本語"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(QString::fromUtf8(c.rtf)).plainText(), QString::fromUtf16(c.text)) << c.rtf;
    }
}

TEST(RichTextRtf, GroupsScopeFormatting) {
    const Document d = read(QStringLiteral("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}a{\\b\\cf1 b}c\\protect d}"));
    EXPECT_EQ(d.plainText(), QStringLiteral("abcd"));
    EXPECT_FALSE(formatAt(d, 0).bold);
    EXPECT_TRUE(formatAt(d, 1).bold);
    EXPECT_EQ(formatAt(d, 1).color, 0x008000);
    EXPECT_FALSE(formatAt(d, 2).bold);
    EXPECT_EQ(formatAt(d, 2).color, 0);
    EXPECT_TRUE(formatAt(d, 3).protect);
}

TEST(RichTextRtf, NotRtfIsRefused) {
    Document d = Document::fromPlainText(QStringLiteral("kept"), CharFormat{});
    EXPECT_FALSE(readRtf(QStringLiteral("plain words"), CharFormat{}, &d));
    EXPECT_EQ(d.plainText(), QStringLiteral("kept"));
}

// Write, read back: text and every attribute survive.
TEST(RichTextRtf, RoundTrip) {
    CharFormat base;
    base.font = QStringLiteral("ＭＳ ゴシック");
    base.size = 10.5;
    Document d = Document::fromPlainText(QStringLiteral("日本語 bold {x}\\\r\nred 😀 ～①\r\n\r\nlast"), base);
    // 日本語 0-2, bold 4-7, red 15-17, the emoji 19-20, ～① 22-23
    d.apply(Attr::Bold, true, 4, 4);
    d.apply(Attr::Color, 0x0000FF, 15, 3);
    d.apply(Attr::Italic, true, 15, 1);
    d.apply(Attr::Underline, true, 16, 1);
    d.apply(Attr::Strike, true, 17, 1);
    d.apply(Attr::Protect, true, 0, 3);
    d.apply(Attr::Font, QStringLiteral("Arial"), 22, 2);
    d.apply(Attr::Size, 20, 22, 2);
    d.apply(Attr::Align, 2, 15, 1);
    d.apply(Attr::LeftIndent, 20, 15, 1);
    d.apply(Attr::RightIndent, 30, 15, 1);
    const QString rtf = writeRtf(d);
    for (QChar c : rtf) ASSERT_LT(c.unicode(), 0x80) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'93\\'fa"))) << "日 as CP932 bytes";
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u-10179?\\u-8704?"))) << "the emoji as a surrogate pair";
    Document back;
    ASSERT_TRUE(readRtf(rtf, CharFormat{}, &back));
    EXPECT_EQ(back.plainText(), d.plainText());
    ASSERT_EQ(back.paragraphs().size(), d.paragraphs().size());
    for (int pos = 0; pos < d.length(); ++pos) {
        const CharFormat a = formatAt(d, pos), b = formatAt(back, pos);
        EXPECT_TRUE(a == b) << "format differs at " << pos;
    }
    for (int i = 0; i < d.paragraphs().size(); ++i) {
        EXPECT_EQ(back.paragraphs()[i].align, d.paragraphs()[i].align);
        EXPECT_EQ(back.paragraphs()[i].leftIndent, d.paragraphs()[i].leftIndent);
        EXPECT_EQ(back.paragraphs()[i].rightIndent, d.paragraphs()[i].rightIndent);
    }
}

// Damaged input ends, keeps what it could read, and never crashes.
TEST(RichTextRtf, BrokenInput) {
    const struct {
        QString rtf;
        QString text;
    } cases[] = {
        {QStringLiteral("{\\rtf1 open {\\b bold"), QStringLiteral("open bold")},
        {QStringLiteral("{\\rtf1 a}}}}b"), QStringLiteral("a")},
        {QStringLiteral("{\\rtf1 cut\\'8"), QStringLiteral("cut")},
        {QStringLiteral("{\\rtf1 x\\'zz y}"), QStringLiteral("xzz y")},
        {QStringLiteral("{\\rtf1 \\u99999999999999999999? \\u-99999?z}"), QStringLiteral("\uFFFD \uFFFDz")},
        {QStringLiteral("{\\rtf1 a\\bin999999999 bcd"), QStringLiteral("a")},
        {QStringLiteral("{\\rtf1 a\\bin-5 b}"), QStringLiteral("ab")},
        {QStringLiteral("{\\rtf1 \\fs99999999999 big\\cf77 c}"), QStringLiteral("bigc")},
        {QStringLiteral("{\\rtf1 \\"), QString()},
        // A lead byte without its second byte; in Windows-1252 the byte is a character.
        {QStringLiteral("{\\rtf1\\ansicpg932 \\'82"), QStringLiteral("\uFFFD")},
        {QStringLiteral("{\\rtf1 \\'82"), QStringLiteral("\u201A")},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.rtf).plainText(), c.text) << c.rtf.toStdString();
    // Nesting far past any sane depth, closed and unclosed.
    const QString deep = QStringLiteral("{\\rtf1 ") + QString(200000, u'{') + QStringLiteral("x") +
                         QString(200000, u'}') + QStringLiteral("y}");
    EXPECT_EQ(read(deep).plainText(), QStringLiteral("xy"));
    EXPECT_EQ(read(QStringLiteral("{\\rtf1 ") + QString(200000, u'{') + u'z').plainText(), QStringLiteral("z"));
}

// Mutations of real documents: every one is read to the end.
TEST(RichTextRtf, MutatedInputsNeverCrash) {
    Document sample = Document::fromPlainText(QStringLiteral("日本語 text\r\nmore 😀"), CharFormat{});
    sample.apply(Attr::Bold, true, 0, 5);
    const QStringList seeds = {QString::fromLatin1(kWordPadJapanese), writeRtf(sample)};
    const QString alphabet = QStringLiteral("{}\\'0123456789abcdefu-;* \r\nbinfcsparpardqclifs");
    QRandomGenerator rng(12345);
    for (int round = 0; round < 3000; ++round) {
        QString s = seeds[round % seeds.size()];
        const int edits = 1 + int(rng.bounded(8));
        for (int e = 0; e < edits && !s.isEmpty(); ++e) {
            const int at = int(rng.bounded(int(s.size())));
            switch (rng.bounded(4)) {
            case 0: s.remove(at, 1 + int(rng.bounded(5))); break;
            case 1: s.insert(at, alphabet[int(rng.bounded(int(alphabet.size())))]); break;
            case 2: s[at] = QChar(char16_t(rng.bounded(0x80))); break;
            default: s.truncate(at); break;
            }
        }
        Document d;
        if (readRtf(s, CharFormat{}, &d)) {
            // Whatever was read can be written and read again.
            Document again;
            ASSERT_TRUE(readRtf(writeRtf(d), CharFormat{}, &again));
            EXPECT_EQ(again.plainText(), d.plainText()) << s.toStdString();
        }
    }
}

// The selection words' view of a document: mixed states, paragraph attributes
// and edits, with CR LF counted as two.
TEST(RichTextDocument, SelectionStatesAndEdits) {
    Document d = Document::fromPlainText(QStringLiteral("abc\r\ndef"), CharFormat{});
    EXPECT_EQ(d.length(), 8);
    d.apply(Attr::Bold, true, 1, 1);
    EXPECT_FALSE(d.state(Attr::Bold, 0, 3).has_value());   // mixed
    EXPECT_EQ(d.state(Attr::Bold, 1, 1), QVariant(true));
    EXPECT_EQ(d.state(Attr::Bold, 2, 0), QVariant(true));    // the character before the caret
    d.apply(Attr::Bold, true, 0, 8);
    EXPECT_EQ(d.state(Attr::Bold, 0, 8), QVariant(true));
    // Paragraph attributes cover every paragraph the range touches.
    d.apply(Attr::Align, 2, 2, 4);
    EXPECT_EQ(d.state(Attr::Align, 0, 0), QVariant(2));
    EXPECT_EQ(d.state(Attr::Align, 7, 0), QVariant(2));
    d.apply(Attr::Align, 1, 7, 0);
    EXPECT_FALSE(d.state(Attr::Align, 0, 8).has_value());
    // Replacing across the break joins the paragraphs; new text takes the format before it.
    d.replace(2, 4, QStringLiteral("X\r\nY"));
    EXPECT_EQ(d.plainText(), QStringLiteral("abX\r\nYef"));
    EXPECT_EQ(d.state(Attr::Bold, 2, 1), QVariant(true));
    EXPECT_EQ(d.paragraphs().size(), 2);
    // A position inside CR LF means the end of the line.
    d.replace(4, 0, QStringLiteral("!"));
    EXPECT_EQ(d.plainText(), QStringLiteral("abX!\r\nYef"));
    d.apply(Attr::Protect, true, 0, 2);
    EXPECT_TRUE(d.touchesProtected(1, 0));
    EXPECT_FALSE(d.touchesProtected(2, 0));
    EXPECT_TRUE(d.touchesProtected(1, 3));
    EXPECT_FALSE(d.touchesProtected(3, 2));
}
