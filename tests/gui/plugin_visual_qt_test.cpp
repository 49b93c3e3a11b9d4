// A visual plug-in gets its host box, a real widget that the common words move.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include "platform/plugin_library.h"
#include "qt_run.h"

namespace vks::gui {
namespace {

TEST(PluginVisualQt, DrawsInItsHostBoxThatCommonWordsMove) {
    // Installed where plug-ins are looked up (the script's folder never is).
    QDir().mkpath(userPluginFolder());
    const QString installed = userPluginFolder() + QStringLiteral("/VKSVisual.so");
    QFile::remove(installed);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VKS_TEST_VISUAL_PLUGIN), installed));

    QtRun r;
    r.start(QStringLiteral("拡張オブジェクト1を作る\r\n"
                           "拡張オブジェクト1のコントロールは　「VKSVisual.Label」\r\n"
                           "拡張オブジェクト1の文字は　「こんにちは」\r\n"
                           "拡張オブジェクト1の位置は　10，20\r\n"
                           "拡張オブジェクト1の大きさは　120，40\r\n"));
    QWidget* box = r.widget(QStringLiteral("拡張オブジェクト1"));
    ASSERT_TRUE(box);
    auto* label = box->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("こんにちは"));
    EXPECT_EQ(box->geometry(), QRect(10, 20, 120, 40));
    EXPECT_FALSE(box->isHidden());
    // The plug-in was told twice that its box changed, and laid its label out again.
    EXPECT_EQ(r.read(QStringLiteral("拡張オブジェクト1の配置回数")), QStringLiteral("2"));
    EXPECT_EQ(label->size(), QSize(120, 40));
    EXPECT_EQ(r.read(QStringLiteral("拡張オブジェクト1の箱")), QStringLiteral("qt6,120,40"));
    EXPECT_EQ(r.read(QStringLiteral("拡張オブジェクト1の幅")), QStringLiteral("120"));
    EXPECT_EQ(r.read(QStringLiteral("拡張オブジェクト1の文字")), QStringLiteral("こんにちは"));
    // The same class as a plain plug-in gets no box and no place.
    r.start(QStringLiteral("拡張オブジェクト2を作る\r\n拡張オブジェクト2のプログラムは　「VKSVisual.Label」\r\n"));
    EXPECT_EQ(r.read(QStringLiteral("拡張オブジェクト2の箱")), QStringLiteral("none,0,0"));
    EXPECT_TRUE(r.widget(QStringLiteral("拡張オブジェクト2"))->size().isEmpty());
    // Deleting the object, and a new run, destroy the plug-in before its box goes.
    r.start(QStringLiteral("拡張オブジェクト1を消す\r\n"));
    EXPECT_FALSE(r.id(QStringLiteral("拡張オブジェクト1")));
    r.run(QStringLiteral("拡張オブジェクト3を作る\r\n拡張オブジェクト3のコントロールは　「VKSVisual.Label」\r\n"));
    r.run(QStringLiteral("「次の実行」を表示\r\n"));
    QFile::remove(installed);
}

}  // namespace
}  // namespace vks::gui
