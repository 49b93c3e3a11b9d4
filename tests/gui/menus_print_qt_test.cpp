// Menus on a real menu bar, pop-up menus, the common dialogs' adapter and
// printing to PDF files read back with poppler's tools (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

#include "qt_run.h"

namespace vks::gui {
namespace {

// A "-" item becomes a separator, ＞ starts a nested submenu under the next item, and ＜ goes back
// up one level. Procedures are named by the path of titles joined with の, for example
// ファイルの最近のa.txt.
const QString kMenus = QStringLiteral(
    "メニュー「ファイル」を作る\r\n"
    "サブメニュー「開く」を作る\r\n"
    "サブメニュー-を作る\r\n"
    "サブメニュー＞「最近」を作る\r\n"
    "サブメニュー「a.txt」を作る\r\n"
    "サブメニュー＜を作る\r\n"
    "サブメニュー「保存」＆タブ＆「Ctrl+S」を作る\r\n"
    "メニュー「編集」を作る\r\n"
    "サブメニュー「コピー」を作る\r\n"
    "手順は　ファイルの開くをクリック\r\n　「開く」を表示\r\n終わり\r\n"
    "手順は　ファイルの最近のa.txtをクリック\r\n　「a.txt」を表示\r\n終わり\r\n"
    "手順は　ファイルの保存をクリック\r\n　「保存」を表示\r\n終わり\r\n"
    "手順は　編集のコピーをクリック\r\n　「コピー」を表示\r\n終わり\r\n");

// A null menu gives an empty list, so calls chained on topMenu need no check; value(0) on it then
// yields nullptr, which choose rejects.
QList<QAction*> entries(QMenu* menu) { return menu ? menu->actions() : QList<QAction*>(); }

// Finds a top-level menu by its exact title on the window's menu bar; the result is null if the
// window is not a QMainWindow or has no such title.
QMenu* topMenu(QWidget* window, const QString& title) {
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main) return nullptr;
    for (QAction* a : main->menuBar()->actions()) {
        if (a->text() == title) return a->menu();
    }
    return nullptr;
}

// Triggers an action as a user's choice does and lets the click arrive.
void choose(QAction* action) {
    // A fatal assertion in a helper only returns from the helper; the calling test goes on and is
    // marked failed.
    ASSERT_TRUE(action);
    action->trigger();
    // Turning the event loop for 20 ms lets the triggered click reach the script before the test
    // checks its effect.
    QTest::qWait(20);
}

// Acts on the pop-up or modal widget a command opens, as soon as it shows. The
// widget may take a while to appear on a busy machine: this looks every 20 ms,
// and after 10 s closes whatever is open, so that the test fails instead of waiting for ever.
template <typename Act>
void whenOpen(Act act) {
    // The timer is owned by the application so it outlives the caller; the tick count is on the
    // heap so every call of the lambda shares it, and it is freed when the timer stops.
    auto* timer = new QTimer(qApp);
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act]() mutable {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        // Once a widget is found, the timer stops before act runs, so a nested event loop inside
        // act cannot re-enter this check.
        if (open) {
            timer->stop();
            act(open);
        } else if (++*waited < 500) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete waited;
    });
    timer->start(20);
}

TEST(MenusQt, BuiltOnTheMenuBarAndChosen) {
    QtRun r;
    r.start(kMenus + QStringLiteral("ウィンドウ0を表示\r\n"));
    QWidget* w = r.widget(QStringLiteral("ウィンドウ0"));
    QMenu* file = topMenu(w, QStringLiteral("ファイル"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(topMenu(w, QStringLiteral("編集")));
    const QList<QAction*> items = entries(file);
    // Four entries: "-" became the separator, 最近 owns a submenu holding a.txt, and ＜ put 保存 back
    // into ファイル.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("開く"));
    EXPECT_TRUE(items[1]->isSeparator());
    ASSERT_TRUE(items[2]->menu());
    EXPECT_EQ(items[2]->text(), QStringLiteral("最近"));
    // Text after the tab becomes the action's shortcut, while the tab stays in the text itself.
    EXPECT_EQ(items[3]->text(), QStringLiteral("保存\tCtrl+S"));
    EXPECT_EQ(items[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    choose(items[0]);
    // The first entry of 最近's submenu is the a.txt item.
    choose(entries(items[2]->menu()).value(0));
    choose(items[3]);
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("開く"), QStringLiteral("a.txt"), QStringLiteral("保存")}));

    // Properties reach the actions; a hidden submenu comes back in its place.
    r.command(QStringLiteral("メニューのファイルの開くのチェックは　1"));
    r.command(QStringLiteral("メニューのファイルの保存の有効は　0"));
    r.command(QStringLiteral("メニューのファイルの最近の表示は　0"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[3]->isEnabled());
    EXPECT_FALSE(items[2]->isVisible());
    r.command(QStringLiteral("メニューのファイルの最近の表示は　1"));
    // Showing 最近 a second time must not add it again: ファイル still has four entries, with 最近 back at
    // index 2.
    r.command(QStringLiteral("メニューのファイルの最近の表示は　1"));
    EXPECT_EQ(entries(file).size(), 4);
    EXPECT_EQ(entries(file).indexOf(items[2]), 2);
    EXPECT_TRUE(items[2]->isVisible());
    // A new name shows; the click keeps running the procedure of the old one.
    r.command(QStringLiteral("メニューのファイルの開くの名前は　「ひらく」"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("ひらく"));
    EXPECT_EQ(r.read(QStringLiteral("メニューのファイルの開くの名前")), QStringLiteral("ひらく"));
    r.boxes.clear();
    choose(items[0]);
    // The click still runs the procedure named after 開く, the item's name when it was made.
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("開く")});
}

TEST(MenusQt, PopupMenuChoosesAnItem) {
    QtRun r;
    r.start(kMenus + QStringLiteral("ウィンドウ0を表示\r\n"));
    bool seen = false;
    whenOpen([&seen](QWidget* open) {
        auto* popup = qobject_cast<QMenu*>(open);
        if (!popup) {
            open->close();
            return;
        }
        // 開く in 編集 is only コピー, so the pop-up counts as seen only when its first item is コピー.
        seen = popup->actions().value(0) && popup->actions().value(0)->text() == u"コピー";
        popup->actions().value(0)->trigger();
        popup->close();
    });
    r.command(QStringLiteral("「編集」をポップアップメニュー"));
    QTest::qWait(20);
    EXPECT_TRUE(seen);
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("コピー")});
    // An item's name opens nothing.
    r.command(QStringLiteral("「開く」をポップアップメニュー"));
    // 「開く」 names an item, not a top-level menu, so no pop-up opens.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(MenusQt, TwoWindowsWithMenusRunOnlyQualifiedNames) {
    QtRun r;
    r.start(QStringLiteral(
        "メニュー「ファイル」を作る\r\nサブメニュー「開く」を作る\r\n"
        "ウィンドウ2を作る\r\nメニュー「ファイル」を作る\r\nサブメニュー「開く」を作る\r\n"
        "手順は　ファイルの開くをクリック\r\n　「どこでも」を表示\r\n終わり\r\n"
        "手順は　ウィンドウ2のファイルの開くをクリック\r\n　「ウィンドウ2」を表示\r\n終わり\r\n"
        "ウィンドウ0を表示\r\nウィンドウ2を表示\r\n"));
    choose(entries(topMenu(r.widget(QStringLiteral("ウィンドウ2")), QStringLiteral("ファイル"))).value(0));
    choose(entries(topMenu(r.widget(QStringLiteral("ウィンドウ0")), QStringLiteral("ファイル"))).value(0));
    // Both windows have ファイル/開く; only the procedure qualified with ウィンドウ2 runs, and clicking
    // window 0's item shows nothing.
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("ウィンドウ2")});
}

// ---------------------------------------------------------------- dialogs and printing

struct Answers {
    // pdf is the file name handed to every Save dialog; asked records each dialog's title in the
    // order the dialogs came.
    QString pdf;
    QStringList asked;
    Answers() {
        // While the static hook is set, dialogs go to it instead of the screen. Choosing the
        // printer "PDF" makes printing go to a file picked through a Save dialog, which gets pdf;
        // every other kind is answered with false.
        QtBackend::dialogResponder = [this](DialogRequest& d) {
            asked.append(d.title);
            if (d.kind == DialogKind::Printer) {
                d.printer = QStringLiteral("PDF");
                return true;
            }
            if (d.kind == DialogKind::Save) {
                d.fileName = pdf;
                return true;
            }
            return false;
        };
    }
    // Clearing the static hook keeps later tests from being answered by a lambda that points into
    // a destroyed object.
    ~Answers() { QtBackend::dialogResponder = nullptr; }
};

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // After 30 s, or if the program fails to run, the result is an empty string, so the checks
    // fail instead of hanging.
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString& file, const QString& field) {
    // pdfinfo prints "Field: value" lines; matching "Pages:" at the start and trimming the rest
    // gives, for example, "3".
    for (const QString& line : tool(QStringLiteral("pdfinfo"), {file}).split(u'\n')) {
        if (line.startsWith(field + u':')) return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

TEST(PrintQt, PagesOfTextInOnePdf) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("out.pdf"));
    QtRun r;
    r.run(QStringLiteral("「いちまいめ」を次ページに印刷\r\n「にまいめ」を次ページに印刷\r\n「」を印刷\r\n"));
    ASSERT_TRUE(QFileInfo::exists(answers.pdf));
    // 次ページに印刷 starts a new page before its text. The first call leaves page 1 blank, いちまいめ goes on
    // page 2 and にまいめ on page 3; pdftotext splits pages with form feeds.
    EXPECT_EQ(pdfInfo(answers.pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(pdfInfo(answers.pdf, QStringLiteral("Page size")).contains(QStringLiteral("A4")));
    const QStringList pages = tool(QStringLiteral("pdftotext"), {answers.pdf, QStringLiteral("-")}).split(u'\f');
    ASSERT_GE(pages.size(), 3);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("いちまいめ")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("いちまいめ")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("にまいめ")));
    // The file was asked once, with the save dialog, for the one document.
    EXPECT_EQ(answers.asked.count(QStringLiteral("PDFファイルに印刷")), 1);
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'\n').toStdString();
}

TEST(PrintQt, LongTextBoxFlowsOntoPagesOfThePaperChosen) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("box.pdf"));
    QtRun r;
    QString lines;
    // 200 lines of about 47 characters each are far more than one B5 page holds, so the text must
    // flow onto further pages.
    for (int i = 1; i <= 200; ++i) lines += QStringLiteral("「ぎょう%1 ").arg(i) + QString(40, u'x') + QStringLiteral("」＆改行＆");
    r.run(QStringLiteral("文章テキスト1を作る\r\n文章テキスト1の内容は　") + lines + QStringLiteral("「おわり」\r\n"
          "プリンタの用紙サイズは　B5\r\n文章テキスト1の内容を印刷\r\n"));
    ASSERT_TRUE(QFileInfo::exists(answers.pdf)) << r.boxes.join(u'\n').toStdString();
    EXPECT_GT(pdfInfo(answers.pdf, QStringLiteral("Pages")).toInt(), 1);
    // B5 of the Japanese standard: 182 x 257 mm.
    const QStringList size = pdfInfo(answers.pdf, QStringLiteral("Page size")).split(u' ');
    ASSERT_GE(size.size(), 3);
    // pdfinfo gives "W x H pts", so size[0] is the width and size[2] the height: 182 / 25.4 × 72 ≈
    // 515.9 and 257 / 25.4 × 72 ≈ 728.5.
    EXPECT_NEAR(size[0].toDouble(), 182 / 25.4 * 72, 1);
    EXPECT_NEAR(size[2].toDouble(), 257 / 25.4 * 72, 1);
    const QString text = tool(QStringLiteral("pdftotext"), {answers.pdf, QStringLiteral("-")});
    for (int i = 1; i <= 200; ++i) EXPECT_TRUE(text.contains(QStringLiteral("ぎょう%1 ").arg(i))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("おわり")));
    // Sets the paper back to A4, so if the setting outlasts this run, later tests that expect A4
    // still get it.
    r.run(QStringLiteral("プリンタの用紙サイズは　A4\r\n"));
}

TEST(PrintQt, DocumentLeftOpenIsFinishedWhenTheRunEnds) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("open.pdf"));
    {
        QtRun r;
        r.run(QStringLiteral("「残り」を次ページに印刷\r\n"));
    }
    ASSERT_TRUE(QFileInfo::exists(answers.pdf));
    EXPECT_EQ(pdfInfo(answers.pdf, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(tool(QStringLiteral("pdftotext"), {answers.pdf, QStringLiteral("-")}).contains(QStringLiteral("残り")));
}

TEST(PrintQt, WindowPrintsAsItsPicture) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("window.pdf"));
    QtRun r;
    r.run(QStringLiteral("ピクチャー1を作る\r\nピクチャー1の背景は　赤\r\nウィンドウ0を表示\r\nウィンドウ0の画像を印刷\r\n"));
    ASSERT_TRUE(QFileInfo::exists(answers.pdf)) << r.boxes.join(u'\n').toStdString();
    EXPECT_EQ(pdfInfo(answers.pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    // One picture on the page (two heading lines, then one line per picture).
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), answers.pdf}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(images.size(), 3) << images.join(u'\n').toStdString();
}

// The drawing words aimed at the printer draw on the page in points, as
// shapes and text (no picture of them), and the document is one page.
TEST(PrintQt, DrawingWordsLandOnThePrintedPage) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("draw.pdf"));
    QtRun r;
    r.start(QStringLiteral("場所は　プリンタ\r\n色は　赤\r\n10，10から100，50で塗りつぶして四角形\r\n"
                         "色は　青\r\n位置は　300，400\r\n太さは　4\r\n前へ 100\r\n"
                         "色は　黒\r\n「かきくけこ」を50，600へ書く\r\n「さしすせそ」を書く\r\n"
                         "Ｘ＝カメの横\r\n「」を印刷\r\n"));
    // The document is written in the background; the run goes on, so wait for it as its end would.
    EXPECT_TRUE(r.backend->finishPrinting().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(answers.pdf)) << r.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'\n').toStdString();
    EXPECT_EQ(pdfInfo(answers.pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text = tool(QStringLiteral("pdftotext"), {answers.pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("かきくけこ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("さしすせそ"))) << text.toStdString();
    // The second text went on after the first one, on the same line.
    EXPECT_GT(r.engine.evalArg(QStringLiteral("Ｘ")).toDouble(), 50 + 5 * 9);
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), answers.pdf}).split(u'\n', Qt::SkipEmptyParts);
    // Only the two heading lines: no images at all, so the shapes and text were drawn as vectors.
    EXPECT_EQ(images.size(), 2) << images.join(u'\n').toStdString();
    // At 72 dots an inch a dot is a point.
    tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), answers.pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    // (50,30) lies inside the rectangle from 10,10 to 100,50. The blue line runs from 300,400 to
    // 300,300, so (300,350) is on it and (300,250) is past its end.
    EXPECT_EQ(page.pixelColor(50, 30), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(300, 350), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(300, 250), QColor(Qt::white));
}

TEST(PrintQt, UnwritableFileAndUnprintableObjectAreReported) {
    Answers answers;
    // The folder does not exist, so the file cannot be opened; the message must name x.pdf.
    answers.pdf = QStringLiteral("/nonexistent-folder/x.pdf");
    QtRun r;
    // A timer has no printable content, which gives the second message.
    r.run(QStringLiteral("「x」を印刷\r\nタイマー1を作る\r\nタイマー1の内容を印刷\r\n"));
    ASSERT_EQ(r.boxes.size(), 2);
    EXPECT_TRUE(r.boxes[0].contains(QStringLiteral("プリンタへ印刷できません。"))) << r.boxes[0].toStdString();
    EXPECT_TRUE(r.boxes[0].contains(QStringLiteral("x.pdf")));
    EXPECT_TRUE(r.boxes[1].contains(QStringLiteral("印刷に対応していません"))) << r.boxes[1].toStdString();
}

// A long document (200 pages of text and a picture) is written while the
// event loop keeps turning: a timer ticks all along, and the script has
// gone on before the file is done. The run's end waits for the whole file.
TEST(PrintQt, LongDocumentLeavesTheWindowLive) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("long.pdf"));
    QtRun r;
    QElapsedTimer clock;
    // wentOn stays -1 if 書き終わり is never shown.
    qint64 last = 0, longest = 0, wentOn = -1;
    int ticks = 0;
    QTimer beat;
    // The largest gap between 10 ms ticks is the longest time the event loop was blocked while the
    // document was written.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    // Every message box is answered with OK, and the time at which 書き終わり appears is noted.
    QtFrontEnd::boxResponder = [&](const QString& text, int) {
        if (text == u"書き終わり") wentOn = clock.elapsed();
        return int(ButtonOk);
    };
    beat.start(10);
    clock.start();
    r.run(QStringLiteral(
        "ピクチャー1を作る\r\nピクチャー1の大きさは　640，480\r\nピクチャー1の背景は　緑\r\nウィンドウ0を表示\r\n"
        "Ｔ＝「」\r\nＩに１から55まで繰り返す\r\n"
        "　Ｔ＝Ｔ＆「ぎょう［Ｉ］ あいうえおかきくけこさしすせそ abcdefghijklmnopqrstuvwxyz」＆改行\r\n繰り返し終わり\r\n"
        "Ｐに１から200まで繰り返す\r\n　「ページ［Ｐ］」＆改行＆Ｔを次ページに印刷\r\n繰り返し終わり\r\n"
        "ピクチャー1の画像を印刷\r\n「書き終わり」を表示\r\n"));
    const qint64 total = clock.elapsed();
    beat.stop();
    std::printf("200 pages: run %lld ms, script went on after %lld ms, longest wait of the event loop %lld ms, %d ticks\n",
                total, wentOn, longest, ticks);
    ASSERT_TRUE(QFileInfo::exists(answers.pdf));
    // Page 1 is left blank by the first 次ページ; the picture follows the last text.
    EXPECT_GE(pdfInfo(answers.pdf, QStringLiteral("Pages")).toInt(), 201);
    const QString text = tool(QStringLiteral("pdftotext"), {answers.pdf, QStringLiteral("-")});
    // The trailing newline keeps ページ1 from matching inside ページ100 or ページ199.
    for (int p : {1, 2, 100, 199, 200}) EXPECT_TRUE(text.contains(QStringLiteral("ページ%1\n").arg(p))) << p;
    EXPECT_EQ(text.count(QStringLiteral("ぎょう55 ")), 200);
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), answers.pdf}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 3) << images.join(u'\n').toStdString();
    // The event loop must never stall for half a second, and at 10 ms a tick more than 20 ticks
    // must have come.
    EXPECT_LT(longest, 500);
    EXPECT_GT(ticks, 20);
}

// A file that cannot be written to its end (the disk fills up: files may
// grow to 4 KB only, and the writes fail) is reported when the run ends,
// after what the script did meanwhile.
TEST(PrintQt, FileCutShortIsReportedWhenTheRunEnds) {
    QTemporaryDir dir;
    Answers answers;
    answers.pdf = dir.filePath(QStringLiteral("cut.pdf"));
    QtRun r;
    QString lines;
    for (int i = 1; i <= 300; ++i) lines += QStringLiteral("「ぎょう%1 あいうえおかきくけこ」＆改行＆").arg(i);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // 4 << 10 is 4096 bytes, well below the 300 lines of text.
    small.rlim_cur = 4 << 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    r.run(QStringLiteral("文章テキスト1を作る\r\n文章テキスト1の内容は　") + lines +
          QStringLiteral("「おわり」\r\n文章テキスト1の内容を印刷\r\n「あと」を表示\r\n"));
    // The limit is put back at once, so the assertions and later tests are not affected by it.
    setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_EQ(r.boxes.size(), 2) << r.boxes.join(u'\n').toStdString();
    // The script's own box comes first and the write error only after it, at the end of the run.
    EXPECT_EQ(r.boxes[0], QStringLiteral("あと"));
    EXPECT_TRUE(r.boxes[1].contains(QStringLiteral("プリンタへ印刷できません。"))) << r.boxes[1].toStdString();
    EXPECT_TRUE(r.boxes[1].contains(QStringLiteral("cut.pdf"))) << r.boxes[1].toStdString();
}

TEST(DialogsQt, OpenDialogOnTheDesktopTakesTheFileChosen) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QtRun r;
    r.start(QStringLiteral("選択ウィンドウのフィルタは「テキスト|*.txt」\r\n"));
    const QString before = QDir::currentPath();
    whenOpen([&](QWidget* open) {
        auto* dialog = qobject_cast<QFileDialog*>(open);
        if (!dialog) {
            open->close();
            return;
        }
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.filePath(QStringLiteral("a.txt")));
        static_cast<QDialog*>(dialog)->accept();
    });
    r.command(QStringLiteral("開くファイルを選択"));
    // The chosen file is reported with its full path, and キャンセル reads 0.
    EXPECT_EQ(r.read(QStringLiteral("選択ウィンドウのファイル名")), dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(r.read(QStringLiteral("選択ウィンドウのキャンセル")), QStringLiteral("0"));
    // The current folder follows the file chosen.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    // Restores the working folder so that later tests, and the removal of the temporary folder, do
    // not depend on it.
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace vks::gui

namespace vks::gui {
namespace {

QAction* itemOf(QWidget* window, const QString& menu, const QString& text) {
    for (QAction* a : entries(topMenu(window, menu))) {
        // Only the text before a tab is compared, so "保存\tCtrl+S" is found as 保存.
        if (a->text().section(u'\t', 0, 0) == text) return a;
    }
    return nullptr;
}

// The example notepad as a user drives it: open a file, pick a font, print to PDF, close.
TEST(NotepadQt, OpensAFileAndPrintsItToPdf) {
    QTemporaryDir dir;
    const QString memo = dir.filePath(QStringLiteral("memo.txt"));
    const QString pdf = dir.filePath(QStringLiteral("memo.pdf"));
    QFile f(memo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("こんにちは、せかい").toUtf8());
    f.close();
    QStringList asked;
    QtBackend::dialogResponder = [&](DialogRequest& d) {
        asked.append(d.title);
        switch (d.kind) {
        case DialogKind::Open: d.fileName = memo; return true;
        case DialogKind::Font: d.fontName = QStringLiteral("Noto Sans CJK JP"); d.fontSize = 20; return true;
        case DialogKind::Printer: d.printer = QStringLiteral("PDF"); return true;
        case DialogKind::Save: d.fileName = pdf; return true;
        default: return false;
        }
    };
    QFile script(QStringLiteral(VAKUSU_SOURCE_DIR "/examples/notepad.vks"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // Line ends are turned into CRLF, as every other script in these tests uses.
    const QString program = QString::fromUtf8(script.readAll()).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QtRun r;
    QString fontName;
    // 300 ms into the run the test drives the window as a user would: open, font, print. It then
    // closes the window, the last step before r.run is expected to return.
    QTimer::singleShot(300, [&] {
        QWidget* w = r.widget(QStringLiteral("ウィンドウ1"));
        // If the window does not exist yet, nothing is chosen and the check on asked fails.
        if (!w) return;
        choose(itemOf(w, QStringLiteral("ファイル"), QStringLiteral("開く")));
        choose(itemOf(w, QStringLiteral("書式"), QStringLiteral("フォント")));
        fontName = r.read(QStringLiteral("ウィンドウ1の文章テキスト1のフォント名"));
        choose(itemOf(w, QStringLiteral("ファイル"), QStringLiteral("印刷")));
        w->close();
    });
    r.run(program);
    QtBackend::dialogResponder = nullptr;
    // Printing asks twice: the 印刷 dialog, and then, because the printer is PDF, a Save dialog
    // titled PDFファイルに印刷.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("開く"), QStringLiteral("フォント"), QStringLiteral("印刷"),
                                  QStringLiteral("PDFファイルに印刷")}));
    EXPECT_EQ(fontName, QStringLiteral("Noto Sans CJK JP"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << r.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("こんにちは、せかい")));
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'\n').toStdString();
}

}  // namespace
}  // namespace vks::gui
