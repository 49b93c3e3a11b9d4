// On real widgets (QT_QPA_PLATFORM=offscreen): the one drawing lock of the
// program, its mouse pointer over every window, and keys typed as control
// characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_frontend.h"
#include "qt_run.h"

namespace vks::gui {
namespace {

TEST(GuiFinishQt, OneDrawingLockForTheProgram) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ2を作る\r\nウィンドウ3を作る\r\nウィンドウ2を表示\r\nウィンドウ3を表示\r\n"));
    QWidget* w2 = r.widget(QStringLiteral("ウィンドウ2"));
    QWidget* w3 = r.widget(QStringLiteral("ウィンドウ3"));
    ASSERT_TRUE(w2 && w3);
    r.command(QStringLiteral("ウィンドウ2の描画ロックは　1"));
    EXPECT_FALSE(w2->updatesEnabled());
    // Locking another window moves the lock there; releasing it anywhere frees it.
    r.command(QStringLiteral("ウィンドウ3の描画ロックは　1"));
    EXPECT_TRUE(w2->updatesEnabled());
    EXPECT_FALSE(w3->updatesEnabled());
    r.command(QStringLiteral("ウィンドウ2の描画ロックは　0"));
    EXPECT_TRUE(w3->updatesEnabled());
}

TEST(GuiFinishQt, PointerStandsOverEveryWindowUntilReset) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ2を作る\r\nマウスカーソルは　砂時計\r\n"));
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    r.command(QStringLiteral("マウスカーソルは　十文字"));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    r.command(QStringLiteral("マウスカーソルは　標準"));
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// 色 reads the window's own surface: not the turtle at the drawing position,
// not a control that covers the point.
TEST(GuiFinishQt, PointColourIsTheWindowsOwn) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ0の背景は　赤\r\nボタン1を作る\r\nボタン1の位置は　0，0\r\nボタン1の大きさは　60，40\r\n"
                           "ボタン1の背景は　青\r\nウィンドウ0を表示\r\n色（10，10）を表示\r\n色を表示\r\n"));
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("&hFF0000"), QStringLiteral("&hFF0000")}));
}

// Esc has no key name of its own: its number names the procedure.
TEST(GuiFinishQt, BackSpaceAndEscAreTypedIntoATextBox) {
    QtRun r;
    r.start(QStringLiteral("テキスト1を作る\r\nウィンドウ0を表示\r\n"
                           "手順は　テキスト1にBackSpaceを入力\r\n  「BS」を表示\r\n終わり\r\n"
                           "手順は　テキスト1に27を入力\r\n  「Esc」を表示\r\n終わり\r\n"));
    QWidget* text = r.widget(QStringLiteral("テキスト1"));
    ASSERT_TRUE(text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(text->window()));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_EQ(r.boxes, (QStringList{QStringLiteral("BS"), QStringLiteral("Esc")}));
    // Sent with 入力, BackSpace is typed the same way and takes a character.
    r.command(QStringLiteral("「ab{BS}」を入力"));
    EXPECT_EQ(r.read(QStringLiteral("テキスト1の内容")), QStringLiteral("a"));
    EXPECT_EQ(r.boxes.size(), 3);
}

}  // namespace
}  // namespace vks::gui
