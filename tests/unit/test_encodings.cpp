// Base64, URL encoding, CSV and the file forms that report to the script.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engine/frontend.h"
#include "engine/vks.h"
#include "language/csv.h"
#include "services/encoded_files.h"
#include "services/encodings.h"
#include "platform/japanese_codecs.h"
#include "platform/system_errors.h"
#include "platform/text_codec.h"

using namespace vks;

// gtest prints failing values through these, QString as quoted UTF-8 and QByteArray as
// space-separated hex.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QByteArray& b, std::ostream* os) { *os << b.toHex(' ').toStdString(); }

namespace {

TEST(Base64, Vectors) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {QByteArray("\xFF\xFE\x00", 3), "//4A"}, {"\xFB\xEF", "++8="},
    };
    // Each pair is checked both ways; one or two leftover bytes are padded with '=', so 'a' gives
    // 'YQ==' and 'ab' gives 'YWI='.
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(toBase64Lines(bytes), QString::fromLatin1(text));
        EXPECT_EQ(fromBase64Lenient(QString::fromLatin1(text)), bytes) << text;
    }
}

TEST(Base64, LinesOf72) {
    // 54 bytes fill one line exactly; 55 start a second one.
    const QString one = toBase64Lines(QByteArray(54, 'x'));
    // Four characters per three bytes: 54 / 3 * 4 = 72, with no line break after the only line.
    EXPECT_EQ(one.size(), 72);
    EXPECT_FALSE(one.contains(u'\r'));
    const QStringList lines = toBase64Lines(QByteArray(55, 'x')).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], one);
    // The 55th byte alone encodes as 'eA==' on a line of its own after the CRLF.
    EXPECT_EQ(lines[1], QStringLiteral("eA=="));
    QByteArray all;
    // char(i * 7) wraps, so the bytes take many values; 1000 bytes span 19 lines, so the decoder
    // must skip every CRLF.
    for (int i = 0; i < 1000; ++i) all.append(char(i * 7));
    EXPECT_EQ(fromBase64Lenient(toBase64Lines(all)), all);
}

TEST(Base64, LenientDecoding) {
    EXPECT_EQ(fromBase64Lenient(u"YW\r\nJj"), QByteArray("abc"));
    // Spaces and characters outside the Base64 alphabet, such as '!', are skipped rather than
    // ending the decode.
    EXPECT_EQ(fromBase64Lenient(u" Y W J j !"), QByteArray("abc"));
    EXPECT_EQ(fromBase64Lenient(u"YQ==YWJj"), QByteArray("a"));  // stops at the first "="
    EXPECT_EQ(fromBase64Lenient(u"YWJjZ"), QByteArray("abc"));   // a lone trailing character adds no byte
    EXPECT_EQ(fromBase64Lenient(u"あいう"), QByteArray());
}

TEST(UrlEncode, Bytes) {
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("~"), "%7E"},
        {QStringLiteral("Az09@*-._"), "Az09@*-._"},
        {QStringLiteral("a+b/c=?&"), "a%2Bb%2Fc%3D%3F%26"},
        {QStringLiteral("あ"), "%82%A0"},
        {QStringLiteral("ア"), "%83%41"},  // the trail byte "A" goes with its lead byte
        {QStringLiteral("表示"), "%95%5C%8E%A6"},
        {QStringLiteral("ｱ1"), "%B1%31"},  // any high byte takes the next byte along
        {QStringLiteral("\r\n"), "%0D%0A"},
    };
    for (const auto& [text, expected] : cases) {
        // Letters, digits and '@*-._' stay, a space becomes '+', and every other byte becomes '%'
        // with two upper-case hex digits, '~' included.
        EXPECT_EQ(urlEncode(encodeCp932(text)), QString::fromLatin1(expected)) << text.toStdString();
    }
    EXPECT_EQ(urlEncode(QByteArray("a\x82")), QStringLiteral("a%82"));  // a lead byte at the very end
    // The encoding works on bytes, so EUC-JP input is escaped the same way.
    EXPECT_EQ(urlEncode(encodeEucJp(QStringLiteral("あ"))), QStringLiteral("%A4%A2"));
}

TEST(Csv, ToList) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a,b,1", u"a,b,1"},
        {u"a,\"b,c\",1", u"a,b{**}c,1"},
        {u"\"say \"\"hi\"\"\",2", u"say \"hi\",2"},
        {u"\"\",x", u",x"},
        {u"a,,b,", u"a,,b,"},
        {u"東京、大阪,\"x，y\"", u"東京{//}大阪,x{*/}y"},
        {u"ab\"c,d", u"ab\"c,d"},              // a quote inside an unquoted field stays
        {u"\"open,to end", u"open{**}to end"},  // an unclosed quote runs to the end of the line
        {u"\"open\r\nx,y", u"open\r\nx,y"},      // ... and no further
        // A quoted line break stays inside its field, as one LF; the row goes on.
        {u"1,\"a\r\nb\",2\r\n3,c,4", u"1,a\nb,2\r\n3,c,4"},
        {u"\"x\ny\rz\r\n\"\"q\"\"\",5", u"x\ny\nz\n\"q\",5"},
        {u"a,b\r\n\"c,d\",e\r\n", u"a,b\r\nc{**}d,e\r\n"},
        {u"a\nb", u"a\r\nb"},
        {u"", u""},
    };
    for (const auto& [csv, table] : cases) {
        EXPECT_EQ(csvToList(QString::fromUtf16(csv)), QString::fromUtf16(table)) << QString::fromUtf16(csv).toStdString();
    }
}

TEST(Csv, FromListAndRoundTrip) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a,b{**}c,1", u"\"a\",\"b,c\",1"},
        {u"say \"hi\",2", u"\"say \"\"hi\"\"\",2"},
        {u"１２,3.5,-1,1e3", u"１２,3.5,-1,1e3"},  // numbers stay bare
        {u"東京{//}大阪,,x", u"\"東京、大阪\",\"\",\"x\""},
        {u"a\r\n\r\nb", u"\"a\"\r\n\r\n\"b\""},      // an empty line stays empty
        {u"1,a\nb,2", u"1,\"a\nb\",2"},                  // a line break inside an item is quoted
    };
    for (const auto& [table, csv] : cases) {
        const QString t = QString::fromUtf16(table);
        EXPECT_EQ(listToCsv(t), QString::fromUtf16(csv)) << t.toStdString();
        // listToCsv quotes each text item, an empty one as "", and leaves numbers bare, full-width
        // digits included; its output read back by csvToList must give the table unchanged.
        EXPECT_EQ(csvToList(listToCsv(t)), t) << t.toStdString();
    }
}

// Stands in for the user interface: each errorBox call is kept with its text and style,
// processEvents calls are counted, message boxes answer OK and input boxes report no input.
class RecordingFrontEnd : public FrontEnd {
public:
    struct Box {
        QString text;
        int style;
    };
    std::vector<Box> errors;
    int processed = 0;
    int messageBox(const QString&, const QString&, int) override { return ButtonOk; }
    int errorBox(const QString& text, const QString&, int style) override {
        errors.push_back({text, style});
        return ButtonOk;
    }
    bool inputBox(const QString&, const QString&, const QString&, QString*) override { return false; }
    void processEvents() override { ++processed; }
};

class FileForms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Hooking the recorder in is what lets the tests see the reports the engine raises.
        e.ui = &ui;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray contents(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void put(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The message of the last report and its icon.
    QString lastReport() const { return ui.errors.empty() ? QString() : ui.errors.back().text.section(u'\r', 0, 0); }
    // Only bits 0xF0 of the style are kept; that part is compared with the Icon values.
    int lastIcon() const { return ui.errors.empty() ? -1 : ui.errors.back().style & 0xF0; }

    QTemporaryDir dir;
    VKS e;
    RecordingFrontEnd ui;
};

TEST_F(FileForms, EncodedFilesRoundTrip) {
    const QString text = QStringLiteral("漢字ｶﾅ①髙～\\\r\nabc");
    for (TextEncoding enc : {TextEncoding::EucJp, TextEncoding::Iso2022Jp, TextEncoding::Utf8, TextEncoding::Ansi}) {
        ASSERT_EQ(writeEncodedFile(text, enc, path("t.txt")), WriteFailure::None);
        EXPECT_EQ(contents("t.txt"), encodeText(text, enc));
        EXPECT_EQ(readEncodedFile(e, path("t.txt"), enc), text);
    }
    EXPECT_TRUE(ui.errors.empty());
    // Replacing leaves no stray files beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.txt"});
}

TEST_F(FileForms, ReadingFaultsReport) {
    EXPECT_FALSE(readEncodedFile(e, path("none.txt"), TextEncoding::EucJp).has_value());
    // Only the text before the first CR is compared, while 'カッコ' is looked for in the whole
    // report.
    EXPECT_EQ(lastReport(), path("none.txt") + QStringLiteral("が見つかりません。"));
    EXPECT_TRUE(ui.errors.back().text.contains(QStringLiteral("カッコ")));  // message 204
    EXPECT_EQ(lastIcon(), int(Icon::Warning));
    EXPECT_FALSE(readEncodedFile(e, path("none.txt"), TextEncoding::Iso2022Jp).has_value());
    // The number is 201 both for a missing file and for a drive letter with no folder mapped; a
    // folder in place of a file gives 210.
    EXPECT_EQ(e.errors().number, 201);
    EXPECT_FALSE(readEncodedFile(e, QStringLiteral("Q:\\x.txt"), TextEncoding::Iso2022Jp).has_value());  // unmapped drive
    EXPECT_EQ(e.errors().number, 201);
    EXPECT_FALSE(readEncodedFile(e, dir.path(), TextEncoding::EucJp).has_value());
    EXPECT_EQ(e.errors().number, 210);
    // Each failed read raises exactly one report.
    EXPECT_EQ(ui.errors.size(), 4u);
}

TEST_F(FileForms, WritingFaults) {
    QString reason;
    // A missing folder is the system's failure, described; only a bad name is BadName.
    EXPECT_EQ(writeEncodedFile(QStringLiteral("x"), TextEncoding::EucJp, path("no/such/folder.txt"), &reason),
              WriteFailure::Other);
    // The reason is the system's description of the errno the write failed with, ENOENT for a
    // missing folder.
    EXPECT_EQ(reason, errnoDescription(ENOENT));
    EXPECT_EQ(writeEncodedFile(QStringLiteral("x"), TextEncoding::EucJp, QStringLiteral("Q:\\x.txt")),
              WriteFailure::BadName);
    // A path ending in a separator names no file, so it is BadName like an unmapped drive.
    EXPECT_EQ(writeEncodedFile(QStringLiteral("x"), TextEncoding::EucJp, dir.path() + u'/'), WriteFailure::BadName);
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // An existing folder as the target fails in the system, so it is Other and comes with a
    // reason.
    EXPECT_EQ(writeEncodedFile(QStringLiteral("x"), TextEncoding::EucJp, path("sub"), &reason), WriteFailure::Other);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(ui.errors.empty());  // the caller reports
}

TEST_F(FileForms, FileToBase64) {
    put("a.bin", "abc");
    EXPECT_EQ(fileToBase64(e, path("a.bin")), QStringLiteral("YWJj"));
    put("empty.bin", "");
    EXPECT_EQ(fileToBase64(e, path("empty.bin")), QString());
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(fileToBase64(e, path("none.bin")), QString());
    EXPECT_EQ(lastReport(), path("none.bin") + QStringLiteral("が見つかりません。"));
    // Unlike readEncodedFile, which warns, a missing file here is reported with the Error icon.
    EXPECT_EQ(lastIcon(), int(Icon::Error));
}

TEST_F(FileForms, Base64ToFileReplacesTheFile) {
    put("out.bin", "old content that is longer");
    // Decoding skips the CRLF and ignores everything from the first '=' on, and nothing of the
    // longer old content remains.
    EXPECT_TRUE(base64ToFile(e, QStringLiteral("YW\r\nJj==ignored"), path("out.bin")));
    EXPECT_EQ(contents("out.bin"), QByteArray("abc"));
    // Long texts let events through while decoding.
    QByteArray big(300000, 'z');
    EXPECT_TRUE(base64ToFile(e, toBase64Lines(big), path("big.bin")));
    EXPECT_EQ(contents("big.bin"), big);
    // 300000 bytes make a Base64 text long enough that processEvents is called at least once while
    // decoding.
    EXPECT_GT(ui.processed, 0);
    EXPECT_TRUE(ui.errors.empty());

    EXPECT_FALSE(base64ToFile(e, QStringLiteral("YWJj"), path("no/such.bin")));  // a missing folder
    // A write into a missing folder fails with error number 203 and an Error report.
    EXPECT_EQ(e.errors().number, 203);
    EXPECT_EQ(lastIcon(), int(Icon::Error));
}

TEST_F(FileForms, FailedWriteKeepsTheOldFile) {
    put("keep.bin", "precious");
    // A file size limit makes the write fail half way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the size limit the kernel sends SIGXFSZ, which by default ends the process; ignoring it
    // makes the write return an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = base64ToFile(e, toBase64Lines(QByteArray(4096, 'n')), path("keep.bin"));
    // Limit and handler are put back right after the call, before any check, so later writes in
    // this process are not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(e.errors().number, 203);
    // After the failed write the old bytes are still there, and no other file was left in the
    // folder.
    EXPECT_EQ(contents("keep.bin"), QByteArray("precious"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.bin"});
}

}  // namespace
