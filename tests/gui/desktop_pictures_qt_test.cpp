// 画像コピー with the desktop: a picture through the clipboard, and the screen
// copied into a picture box that sizes itself (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "qt_run.h"

namespace vks::gui {
namespace {

TEST(DesktopPicturesQt, PictureGoesThroughTheClipboard) {
    // Clearing the clipboard first means the image read back after the run can only be the one the
    // script copied, not one left by an earlier test.
    QGuiApplication::clipboard()->clear();
    QtRun r;
    r.run(QStringLiteral("ピクチャー1を作る\r\nピクチャー1の大きさは　20，20\r\n場所は　ピクチャー1\r\n色は　赤\r\n"
                         "0，0から20，20で塗りつぶして四角形\r\nピクチャー1をクリップボードに画像コピー\r\n"));
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The filled rectangle spans 0,0 to 20,20 and so covers the whole 20×20 picture, which puts
    // pixel (5,5) in red.
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(Qt::red));
    // A picture another program put there comes in too.
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // This 10×10 blue image is smaller than the 30×30 picture it is copied into, so (5,5) falls
    // inside the blue and (20,20) outside it: Ａ must read "&h0000FF" and Ｂ anything else.
    QGuiApplication::clipboard()->setImage(blue);
    r.start(QStringLiteral("ピクチャー2を作る\r\nピクチャー2の大きさは　30，30\r\nクリップボードをピクチャー2に画像コピー\r\n"
                         "場所は　ピクチャー2\r\nＡ＝色（5，5）\r\nＢ＝色（20，20）\r\n"));
    EXPECT_EQ(r.engine.evalArg(QStringLiteral("Ａ")), QStringLiteral("&h0000FF"));
    EXPECT_NE(r.engine.evalArg(QStringLiteral("Ｂ")), QStringLiteral("&h0000FF"));
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'\n').toStdString();
}

TEST(DesktopPicturesQt, ScreenIsCopiedIntoASelfSizingPictureBox) {
    QtRun r;
    r.start(QStringLiteral("ピクチャー1を作る\r\nピクチャー1の自動調整は　1\r\nウィンドウ0を表示\r\n"
                         "画面をピクチャー1に画像コピー\r\nＷ＝ピクチャー1の幅\r\nＨ＝ピクチャー1の高さ\r\n"));
    // The picture is expected to take the primary screen's size as the platform reports it, so the
    // test compares against that live size and not a fixed number.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(r.read(QStringLiteral("ピクチャー1の幅")), QString::number(screen.width()));
    EXPECT_EQ(r.read(QStringLiteral("ピクチャー1の高さ")), QString::number(screen.height()));
    EXPECT_TRUE(r.boxes.isEmpty()) << r.boxes.join(u'\n').toStdString();
}

}  // namespace
}  // namespace vks::gui
