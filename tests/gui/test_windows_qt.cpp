// Windows on real widgets (QT_QPA_PLATFORM=offscreen): the frame of every
// window kind, the repaint procedure, shapes, icons, and the glyphs of the
// example's Japanese texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_frontend.h"
#include "qt_run.h"

namespace vks::gui {
namespace {

TEST(WindowsQt, EveryKindGetsItsFrame) {
    struct Case {
        const char16_t* kind;
        bool frameless, tool, fixed, minButton, maxButton, taskbar;
    };
    const Case cases[] = {
        {u"ウィンドウ", false, false, false, true, true, true},
        {u"固定ウィンドウ", false, false, true, true, false, true},
        {u"縁無しウィンドウ", true, false, false, false, false, true},
        {u"ツールウィンドウ", false, true, false, true, true, false},
        {u"固定ツールウィンドウ", false, true, true, false, false, false},
        {u"フルスクリーン", true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.kind) + u'2';
        SCOPED_TRACE(name.toStdString());
        QtRun r;
        r.start(name + QStringLiteral("を作る\r\n") + name + QStringLiteral("を表示\r\n"));
        QWidget* w = r.widget(name);
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_EQ(bool(f & Qt::FramelessWindowHint), c.frameless);
        EXPECT_EQ((f & Qt::WindowType_Mask) == Qt::Tool, c.tool);
        EXPECT_EQ(w->minimumSize() == w->maximumSize(), c.fixed);
        EXPECT_EQ(bool(f & Qt::WindowMaximizeButtonHint), c.maxButton && !c.tool);
        EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), c.minButton && !c.tool);
        // What the frame has, the words read.
        EXPECT_EQ(r.read(name + QStringLiteral("の最小化ボタン")), c.minButton ? u"1" : u"0");
        EXPECT_EQ(r.read(name + QStringLiteral("の最大化ボタン")), c.maxButton ? u"1" : u"0");
        EXPECT_EQ(r.read(name + QStringLiteral("のタスクバー表示")), c.taskbar ? u"1" : u"0");
        EXPECT_EQ(r.read(name + QStringLiteral("の位置固定")), QStringLiteral("0"));
        if (QString::fromUtf16(c.kind) == u"フルスクリーン") {
            EXPECT_EQ(r.read(name + QStringLiteral("の状態")), QStringLiteral("最大化"));
        }
    }
}

TEST(WindowsQt, TheMaximizeBoxComesBackOnAFixedWindow) {
    QtRun r;
    r.start(QStringLiteral("固定ウィンドウ2を作る\r\n固定ウィンドウ2を表示\r\n固定ウィンドウ2の最大化ボタンは　1\r\n"));
    QWidget* w = r.widget(QStringLiteral("固定ウィンドウ2"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(r.read(QStringLiteral("固定ウィンドウ2の最大化ボタン")), QStringLiteral("1"));
}

// The repaint procedure runs when the system shows or uncovers the window;
// what the procedure itself changes on the window does not run it again.
TEST(WindowsQt, RepaintRunsOnExposureNotOnItsOwnDrawing) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ2を使う\r\nラベル1を作る\r\n"
                           "手順は　ウィンドウ2を再描画\r\n"
                           "  「再描画」を表示\r\n"
                           "  ラベル1の内容は　「描いた」\r\n"
                           "  ウィンドウ2の背景は　255\r\n"
                           "終わり\r\n"));
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'|').toStdString();
    r.command(QStringLiteral("ウィンドウ2を表示"));
    QWidget* w = r.widget(QStringLiteral("ウィンドウ2"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("再描画")});
    EXPECT_EQ(r.read(QStringLiteral("ラベル1の内容")), QStringLiteral("描いた"));
    // Hidden and shown again: exposed again.
    w->hide();
    QTest::qWait(50);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
    EXPECT_EQ(r.boxes.size(), 2);
}

// 変形: the window keeps only what differs from the colour of its top-left
// corner; 0 gives it back its whole area.
TEST(WindowsQt, ShapeComesFromWhatTheWindowShows) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ2を作る\r\nウィンドウ2を表示\r\nウィンドウ2の中の大きさは　「200，100」\r\n"
                           "ピクチャー1を作る\r\nピクチャー1の背景は　0\r\n"
                           "ピクチャー1の位置は　30，20\r\nピクチャー1の大きさは　50，40\r\n"));
    QWidget* w = r.widget(QStringLiteral("ウィンドウ2"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->mask().isEmpty());
    r.command(QStringLiteral("ウィンドウ2の変形を1に変え"));
    const QPoint area = r.backend->containerWidget(r.objects->lookUp(QStringLiteral("ウィンドウ2")))->mapTo(w, QPoint());
    EXPECT_EQ(w->mask().boundingRect(), QRect(area + QPoint(30, 20), QSize(50, 40)));
    r.command(QStringLiteral("ウィンドウ2の変形を0に変え"));
    EXPECT_TRUE(w->mask().isEmpty());
    // A window of one colour has no shape to take: it stays whole.
    r.command(QStringLiteral("ピクチャー1を消す"));
    QTest::qWait(50);
    r.command(QStringLiteral("ウィンドウ2の変形を1に変え"));
    EXPECT_TRUE(w->mask().isEmpty());
}

TEST(WindowsQt, IconsFromFileAndNumber) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ico = dir.filePath(QStringLiteral("app.ico"));
    {
        // One icon in two sizes.
        QImageWriter writer(ico, "ico");
        QImage big(32, 32, QImage::Format_ARGB32), small(16, 16, QImage::Format_ARGB32);
        big.fill(Qt::blue);
        small.fill(Qt::red);
        ASSERT_TRUE(writer.write(big)) << writer.errorString().toStdString();
        if (!writer.write(small)) GTEST_SKIP() << "this Qt writes one picture per icon file";
    }
    QtRun r;
    r.start(QStringLiteral("ウィンドウ2を作る\r\n"));
    QWidget* w = r.widget(QStringLiteral("ウィンドウ2"));
    struct Case {
        QString value;
        bool taken;
    };
    const Case cases[] = {
        {ico + QStringLiteral("，0"), true},
        {ico, true},
        {ico + QStringLiteral(",1"), false},    // the file holds one icon
        {ico + QStringLiteral(",-1"), false},
        {dir.filePath(QStringLiteral("none.ico")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        r.command(QStringLiteral("ウィンドウ2のアイコンは　「") + ico + QStringLiteral("」"));
        r.command(QStringLiteral("ウィンドウ2のアイコンは　「") + c.value + QStringLiteral("」"));
        // A value that gives no icon changes nothing.
        EXPECT_EQ(r.read(QStringLiteral("ウィンドウ2のアイコン")), c.taken ? c.value : ico);
        EXPECT_FALSE(w->windowIcon().isNull());
    }
    r.command(QStringLiteral("ウィンドウ2のアイコンは　「」"));
    EXPECT_EQ(r.read(QStringLiteral("ウィンドウ2のアイコン")), QString());
}

// Every Japanese text of the example has a glyph in the fonts the system
// finds (a missing font would draw empty boxes).
TEST(WindowsQt, TheExamplesJapaneseTextHasGlyphs) {
    const QStringList texts = {QStringLiteral("はじめてのウィンドウ"), QStringLiteral("お名前を入れてください："),
                               QStringLiteral("あいさつ"), QStringLiteral("終わる"),
                               QStringLiteral("りんご、みかん、ぶどう、もも、いちご")};
    for (const QString& text : texts) {
        QTextLayout layout(text, QApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                EXPECT_NE(index, 0u) << text.toStdString() << " in " << run.rawFont().familyName().toStdString();
                ++glyphs;
            }
        }
        EXPECT_EQ(glyphs, text.size()) << text.toStdString();
    }
}

}  // namespace
}  // namespace vks::gui

namespace vks::gui {
namespace {

// The example window reacts to the user: a click on a list entry copies it
// into the text box, typing fills the box, あいさつ greets, 終わる ends the run.
TEST(WindowsQt, TheExampleReactsToClicksAndTyping) {
    QtRun r;
    QString afterList, afterTyping;
    QTimer::singleShot(500, qApp, [&] {
        auto* list = qobject_cast<QListWidget*>(r.widget(QStringLiteral("リスト1")));
        QWidget* text = r.widget(QStringLiteral("テキスト1"));
        if (!list || !text || !QTest::qWaitForWindowExposed(list->window())) return;
        QWidget* viewport = list->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        afterList = r.read(QStringLiteral("テキスト1の内容"));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClicks(text, QStringLiteral("ab"));
        afterTyping = r.read(QStringLiteral("テキスト1の内容"));
        QTest::mouseClick(r.widget(QStringLiteral("ボタン1")), Qt::LeftButton);
        QTest::mouseClick(r.widget(QStringLiteral("ボタン2")), Qt::LeftButton);
    });
    QString error;
    ASSERT_TRUE(r.engine.runFile(QStringLiteral(VAKUSU_SOURCE_DIR "/examples/window.vks"), 0, 0, &error))
        << error.toStdString();
    EXPECT_EQ(afterList, QStringLiteral("みかん"));
    EXPECT_EQ(afterTyping, QStringLiteral("みかんab"));
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("こんにちは、みかんabさん！")});
}

}  // namespace
}  // namespace vks::gui
