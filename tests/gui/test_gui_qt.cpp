// The object model on real widgets (QT_QPA_PLATFORM=offscreen): scripts make
// controls, the test clicks and types as a user does, and reads back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_frontend.h"
#include "qt_run.h"

namespace vks::gui {
namespace {

// Fatal assertions here end only this helper, not the calling test. The click is sent to the
// top-level window's handle at the widget's centre, so it goes through the window-system path a
// real user click takes.
void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_TRUE(w);
    QWidget* top = w->window();
    // Before the window is exposed, there is no native window to receive the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QTest::mouseClick(top->windowHandle(), button, {}, w->mapTo(top, w->rect().center()));
}

// The words build each control, and the test then checks the Qt widget behind it.
TEST(GuiQt, ControlsAreWidgetsAndReadBack) {
    QtRun r;
    r.start(QStringLiteral(
        "ウィンドウ2を作る\r\nボタン1を作る\r\nボタン1の内容は　「押す」\r\nボタン1の位置は　10，20\r\n"
        "テキスト1を作る\r\nテキスト1の内容は　「日本語」\r\nリスト1を作る\r\nリスト1の一覧は　「a、b，c」\r\n"
        "チェック1を作る\r\nチェック1のチェックは　1\r\n縦スクロールバー1を作る\r\n縦スクロールバー1の数字は　200\r\n"
        "ウィンドウ2の中の大きさは　「320，240」\r\nウィンドウ2を表示\r\n"));
    auto* button = qobject_cast<QPushButton*>(r.widget(QStringLiteral("ウィンドウ2のボタン1")));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("押す"));
    // The script sets only the position, so 65 by 25 is the size the button gets by itself.
    EXPECT_EQ(button->geometry(), QRect(10, 20, 65, 25));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit*>(r.widget(QStringLiteral("ウィンドウ2のテキスト1")))->text(), QStringLiteral("日本語"));
    // Both 、 and ， split entries, so "a、b，c" gives three rows.
    EXPECT_EQ(qobject_cast<QListWidget*>(r.widget(QStringLiteral("ウィンドウ2のリスト1")))->count(), 3);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(r.widget(QStringLiteral("ウィンドウ2のチェック1")))->isChecked());
    // The script's 200 shows on the widget as 100, so a scroll bar's number is not passed through
    // one to one.
    EXPECT_EQ(qobject_cast<QScrollBar*>(r.widget(QStringLiteral("ウィンドウ2の縦スクロールバー1")))->value(), 100);
    QWidget* window = r.widget(QStringLiteral("ウィンドウ2"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(r.read(QStringLiteral("ウィンドウ2の中の大きさ")), QStringLiteral("320，240"));
    EXPECT_EQ(window->size(), QSize(320, 240));
    // A user's change reads back through the words.
    qobject_cast<QListWidget*>(r.widget(QStringLiteral("ウィンドウ2のリスト1")))->setCurrentRow(2);
    EXPECT_EQ(r.read(QStringLiteral("ウィンドウ2のリスト1の内容")), QStringLiteral("c"));
}

// Each procedure appends its message to r.boxes, so the expected list also checks the order in
// which the events arrived.
TEST(GuiQt, ClicksAndTypingRunEventProcedures) {
    QtRun r;
    r.start(QStringLiteral(
        "ボタン1を作る\r\nボタン2を作る\r\nボタン2の位置は　0，40\r\nテキスト1を作る\r\nテキスト1の位置は　0，80\r\n"
        "チェック1を作る\r\nチェック1の位置は　0，120\r\nラベル1を見出しとして作る\r\nラベル1の位置は　100，0\r\n"
        "手順は　ボタン1をクリック\r\n  「ボタン1」を表示\r\n終わり\r\n"
        "手順は　ボタンをクリック\r\n  「ほか：」＆このボタンのオブジェクト名を表示\r\n終わり\r\n"
        "手順は　ボタン1を右クリック\r\n  「右」を表示\r\n終わり\r\n"
        "手順は　テキスト1が変化\r\n  「変化：」＆テキスト1の内容を表示\r\n終わり\r\n"
        "手順は　テキスト1にエンターを入力\r\n  「エンター」を表示\r\n終わり\r\n"
        "手順は　チェック1をクリック\r\n  「チェック：」＆チェック1のチェックを表示\r\n終わり\r\n"
        "手順は　ラベル1をクリック\r\n  「ラベル」を表示\r\n終わり\r\n"));
    click(r.widget(QStringLiteral("ボタン1")));
    // ボタン2 has no procedure of its own, so the general ボタンをクリック runs; このボタン names it with a
    // full-width digit.
    click(r.widget(QStringLiteral("ボタン2")));
    click(r.widget(QStringLiteral("ボタン1")), Qt::RightButton);
    click(r.widget(QStringLiteral("チェック1")));
    // The label was made under the name 見出し, so it is looked up by that name, not by ラベル1.
    click(r.widget(QStringLiteral("見出し")));
    QWidget* text = r.widget(QStringLiteral("テキスト1"));
    text->setFocus();
    // Each typed character fires a change, giving "変化：a" and then "変化：ab". Return then runs only
    // the エンター procedure.
    QTest::keyClicks(text, QStringLiteral("ab"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("ボタン1"), QStringLiteral("ほか：ボタン２"), QStringLiteral("右"),
                                    QStringLiteral("チェック：1"), QStringLiteral("ラベル"), QStringLiteral("変化：a"),
                                    QStringLiteral("変化：ab"), QStringLiteral("エンター")}));
    EXPECT_EQ(r.read(QStringLiteral("テキスト1の内容")), QStringLiteral("ab"));
}

// The procedures delete or close their own button and window from inside its click handler.
TEST(GuiQt, DeletingItsOwnButtonAndClosingItsOwnWindowAreSafe) {
    QtRun r;
    r.start(QStringLiteral(
        "ウィンドウ2を作る\r\nボタン1を作る\r\nボタン2を作る\r\nボタン2の位置は　0，40\r\nウィンドウ3を作る\r\n"
        "ウィンドウ2を表示\r\n"
        "手順は　ウィンドウ2のボタン1をクリック\r\n  このボタンを消す\r\n  「消した」を表示\r\n終わり\r\n"
        "手順は　ウィンドウ2のボタン2をクリック\r\n  ウィンドウ2を閉じる\r\n  「閉じた」を表示\r\n終わり\r\n"));
    // QPointer turns null once the widget is destroyed, so the test can check it later without
    // holding a dangling pointer.
    QPointer<QWidget> first = r.widget(QStringLiteral("ウィンドウ2のボタン1"));
    click(first);
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("消した")});
    EXPECT_EQ(r.objects->lookUp(QStringLiteral("ウィンドウ2のボタン1")), 0u);
    click(r.widget(QStringLiteral("ウィンドウ2のボタン2")));
    // The widgets are deleted only when deferred-delete events are processed, so they are flushed
    // here before first.isNull() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(r.objects->lookUp(QStringLiteral("ウィンドウ2")), 0u);
    EXPECT_EQ(r.boxes.last(), QStringLiteral("閉じた"));
    EXPECT_FALSE(r.engine.stopping());   // ウィンドウ3 is still there
}

// Closing the last window ends the whole run, not just 待機, so 「待機の後」 never appears among the
// boxes.
TEST(GuiQt, TheUsersCloseHonoursKeepOpenAndTheLastWindowEndsTheWait) {
    QtRun r;
    // The timers are armed before r.run, because run blocks until the script ends. The first close
    // is refused by 閉じない while 回数 is 1, and the second, 50 ms later, goes through.
    QTimer::singleShot(100, qApp, [&r] {
        QWidget* w = r.widget(QStringLiteral("ウィンドウ2"));
        if (w) w->close();   // refused once by 閉じない
        QTimer::singleShot(50, qApp, [&r] {
            if (QWidget* again = r.widget(QStringLiteral("ウィンドウ2"))) again->close();
        });
    });
    r.run(QStringLiteral("ウィンドウ2を作る\r\nウィンドウ2を表示\r\n待機\r\n「待機の後」を表示\r\n"
                         "手順は　ウィンドウ2を閉じる\r\n  回数は　回数＋1\r\n  「閉じる」＆回数を表示\r\n"
                         "  もし　回数が　1　なら　閉じない\r\n終わり\r\n"));
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("閉じる1"), QStringLiteral("閉じる2")}));
}

// The 20 ms timer ticks only while 待機 lets events run; 終了 on the third tick ends the run, leaving
// exactly three boxes.
TEST(GuiQt, TimersTickWhileTheScriptWaits) {
    QtRun r;
    r.run(QStringLiteral("タイマー1の時間は　20\r\n待機\r\n"
                         "手順は　タイマー1が時間になった\r\n  回数は　回数＋1\r\n  回数を表示\r\n"
                         "  もし　回数が　3　なら　終了\r\n終わり\r\n"));
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// モーダルで表示 blocks the script until the timer closes ウィンドウ2 after 100 ms, and only then is 「後」
// shown.
TEST(GuiQt, ModalShowReturnsWhenTheWindowCloses) {
    QtRun r;
    QTimer::singleShot(100, qApp, [&r] {
        if (QWidget* w = r.widget(QStringLiteral("ウィンドウ2"))) w->close();
    });
    r.run(QStringLiteral("ウィンドウ2を作る\r\nウィンドウ3を作る\r\nウィンドウ2をモーダルで表示\r\n「後」を表示\r\n"));
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("後")});
}

TEST(GuiQt, WindowWords) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ2を作る\r\nウィンドウ2を表示\r\nウィンドウ2の透明度は　150\r\n"
                           "ウィンドウ2の最大化ボタンは　0\r\nウィンドウ2の名前は　「題」\r\n"));
    QWidget* w = r.widget(QStringLiteral("ウィンドウ2"));
    // The transparency set, 150, is not what reads back.
    EXPECT_EQ(r.read(QStringLiteral("ウィンドウ2の透明度")), QStringLiteral("100"));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->isVisible());   // changing the frame keeps the window shown
    EXPECT_EQ(w->windowTitle(), QStringLiteral("題"));
    r.engine.runComnd(QStringLiteral("ウィンドウ2の大きさは　最大化"));
    EXPECT_EQ(r.read(QStringLiteral("ウィンドウ2の状態")), QStringLiteral("最大化"));
}

// The example runs on real widgets with its texts; with VAKUSU_SCREENSHOT_DIR
// set (a run under Xvfb), the screen and the window are saved as pictures.
TEST(GuiQt, ExampleWindowShowsItsControls) {
    // runFile blocks while the example runs, so the inspection happens in a timer. Its closing of
    // the window is what lets runFile return.
    QtRun r;
    QStringList seen;
    QTimer::singleShot(600, qApp, [&r, &seen] {
        QWidget* w = r.widget(QStringLiteral("ウィンドウ"));
        if (!w) return;
        for (auto* b : w->findChildren<QPushButton*>()) {
            if (b->isVisible()) seen.append(b->text());
        }
        for (auto* l : w->findChildren<QListWidget*>()) {
            if (l->isVisible()) seen.append(QString::number(l->count()));
        }
        const QString dir = qEnvironmentVariable("VAKUSU_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/window-screen.png"));
            w->grab().save(dir + QStringLiteral("/window.png"));
        }
        w->close();
    });
    QString error;
    ASSERT_TRUE(r.engine.runFile(QStringLiteral(VAKUSU_SOURCE_DIR "/examples/window.vks"), 0, 0, &error)) << error.toStdString();
    // An empty list means the example showed no message box while it ran.
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'|').toStdString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("あいさつ"), QStringLiteral("終わる"), QStringLiteral("5")}));
}

}  // namespace
}  // namespace vks::gui

int main(int argc, char** argv) {
    // A platform the caller chose is kept, otherwise offscreen is used. It must be set before the
    // application object is made.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // A browser made in a test opens the web engine, whose sandbox cannot
    // start as root (CI): off for these tests only, never in the program.
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty()) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    // The application must exist before any test builds widgets, and app keeps it alive until main
    // returns.
    auto app = vks::gui::createGuiApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
