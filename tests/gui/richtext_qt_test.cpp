// The rich-text box on its real widget (QT_QPA_PLATFORM=offscreen): the words
// change what the widget shows, and a user's typing keeps protected text and
// the character limit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "qt_run.h"

namespace vks::gui {
namespace {

QTextEdit* box(QtRun& r) { return qobject_cast<QTextEdit*>(r.widget(QStringLiteral("拡張テキスト1"))); }

// The character format of the widget's character at a position (in the widget's count).
QTextCharFormat formatAt(QTextEdit* e, int pos) {
    QTextCursor c(e->document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

TEST(RichTextQt, WordsChangeTheWidget) {
    QtRun r;
    r.start(QStringLiteral("拡張テキスト1を作る\r\n"
                           "拡張テキスト1の内容は　「あいうえお」＆改行＆「かきくけこ」\r\n"
                           "拡張テキスト1の選択スタートは　7\r\n"
                           "拡張テキスト1の選択長さは　3\r\n"
                           "拡張テキスト1の選択太字は　1\r\n"
                           "拡張テキスト1の選択色は　赤\r\n"
                           "拡張テキスト1の選択文字位置は　中央揃え\r\n"
                           "拡張テキスト1の選択余白は　20\r\n"));
    QTextEdit* e = box(r);
    ASSERT_TRUE(e);
    // Script positions count CR LF as two: 7..9 is かきく, widget positions 6..8.
    EXPECT_EQ(e->textCursor().selectedText(), QStringLiteral("かきく"));
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の選択")), QStringLiteral("かきく"));
    EXPECT_EQ(formatAt(e, 6).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(e, 6).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(formatAt(e, 9).fontWeight(), QFont::Bold);
    const QTextBlock second = e->document()->begin().next();
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(second.blockFormat().leftMargin(), 20);
    EXPECT_EQ(second.blockFormat().rightMargin(), 20);
    EXPECT_EQ(e->document()->begin().blockFormat().leftMargin(), 0);
    // A selection made by the user reads back in script positions, mixed state empty.
    QTextCursor c = e->textCursor();
    c.setPosition(3);
    c.setPosition(8, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の選択スタート")), QStringLiteral("3"));
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の選択長さ")), QStringLiteral("6"));
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の選択太字")), QString());
    // RTF written from the widget reads back into a second box the same.
    r.command(QStringLiteral("拡張テキスト2を作る"));
    r.command(QStringLiteral("拡張テキスト2のＲＴＦ内容は　拡張テキスト1のＲＴＦ内容"));
    auto* copy = qobject_cast<QTextEdit*>(r.widget(QStringLiteral("拡張テキスト2")));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->toPlainText(), e->toPlainText());
    EXPECT_EQ(formatAt(copy, 6).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(copy, 6).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(copy->document()->begin().next().blockFormat().leftMargin(), 20);
    // 折り返し and 入力ロック act on the widget.
    r.command(QStringLiteral("拡張テキスト1の折り返しは　0"));
    EXPECT_EQ(e->lineWrapMode(), QTextEdit::NoWrap);
    r.command(QStringLiteral("拡張テキスト1の入力ロックは　1"));
    EXPECT_TRUE(e->isReadOnly());
}

TEST(RichTextQt, TypingKeepsProtectedTextAndTheLimit) {
    QtRun r;
    r.start(QStringLiteral("拡張テキスト1を作る\r\n"
                           "拡張テキスト1の表示は　1\r\n"
                           "拡張テキスト1の内容は　「abcdef」\r\n"
                           "拡張テキスト1の選択スタートは　2\r\n"
                           "拡張テキスト1の選択長さは　2\r\n"
                           "拡張テキスト1の選択文字ロックは　1\r\n"
                           "拡張テキスト1の制限文字数は　8\r\n"
                           "手順は　拡張テキスト1が変化\r\n　「変化」を表示\r\n終わり\r\n"));
    QTextEdit* e = box(r);
    ASSERT_TRUE(e);
    e->setFocus();
    // Inside the protected "cd": typing, BackSpace and Delete change nothing.
    r.command(QStringLiteral("拡張テキスト1の選択スタートは　3"));
    QTest::keyClicks(e, QStringLiteral("X"));
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("abcdef"));
    // A selection that takes part of it cannot be typed over either.
    r.command(QStringLiteral("拡張テキスト1の選択スタートは　1"));
    r.command(QStringLiteral("拡張テキスト1の選択長さは　2"));
    r.boxes.clear();
    QTest::keyClicks(e, QStringLiteral("Y"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("abcdef"));
    EXPECT_TRUE(r.boxes.isEmpty());
    // Outside it typing works, and the change event reaches the script.
    r.command(QStringLiteral("拡張テキスト1の選択スタートは　1"));
    r.boxes.clear();
    QTest::keyClicks(e, QStringLiteral("Z"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("aZbcdef"));
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("変化")});
    // Right after the protected run: what is typed can be deleted again.
    r.command(QStringLiteral("拡張テキスト1の選択スタートは　5"));
    QTest::keyClicks(e, QStringLiteral("+"));
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->toPlainText(), QStringLiteral("aZbcdef"));
    // The limit of 8: one more typed character, then nothing; a paste is cut to fit.
    r.command(QStringLiteral("拡張テキスト1の選択スタートは　7"));
    QTest::keyClicks(e, QStringLiteral("12"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("aZbcdef1"));
    r.command(QStringLiteral("拡張テキスト1の制限文字数は　10"));
    QApplication::clipboard()->setText(QStringLiteral("PQRS"));
    r.command(QStringLiteral("拡張テキスト1の選択スタートは　8"));
    e->paste();
    EXPECT_EQ(e->toPlainText(), QStringLiteral("aZbcdef1PQ"));
    // 入力ロック: nothing typed goes in.
    r.command(QStringLiteral("拡張テキスト1の制限文字数は　0"));
    r.command(QStringLiteral("拡張テキスト1の入力ロックは　1"));
    QTest::keyClicks(e, QStringLiteral("W"));
    EXPECT_EQ(e->toPlainText(), QStringLiteral("aZbcdef1PQ"));
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の入力ロック")), QStringLiteral("1"));
}

// Printing keeps the formatting (a bold run prints in a bold face) and leaves
// the box's selection as it was.
TEST(RichTextQt, PrintsWithItsFormatting) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rich.pdf"));
    QtBackend::dialogResponder = [&pdf](DialogRequest& d) {
        if (d.kind == DialogKind::Printer) d.printer = QStringLiteral("PDF");
        else if (d.kind == DialogKind::Save) d.fileName = pdf;
        else return false;
        return true;
    };
    QtRun r;
    r.start(QStringLiteral("拡張テキスト1を作る\r\n"
                           "拡張テキスト1の内容は　「ふつうの字」＆改行＆「ふとい字」\r\n"
                           "拡張テキスト1の選択スタートは　7\r\n"
                           "拡張テキスト1の選択長さは　4\r\n"
                           "拡張テキスト1の選択太字は　1\r\n"
                           "拡張テキスト1の内容を印刷\r\n"));
    QtBackend::dialogResponder = nullptr;
    // The document is written in the background; the run goes on, so wait for it as its end would.
    EXPECT_TRUE(r.backend->finishPrinting().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    auto tool = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("ふつうの字")) && text.contains(QStringLiteral("ふとい字"))) << text.toStdString();
    const QString fonts = tool(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("Bold"))) << fonts.toStdString();
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の選択スタート")), QStringLiteral("7"));
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の選択長さ")), QStringLiteral("4"));
}

}  // namespace
}  // namespace vks::gui
