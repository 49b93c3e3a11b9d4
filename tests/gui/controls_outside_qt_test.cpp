// Outside controls, picture files and text-box extras on real widgets.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QListView>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "language/variables.h"
#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_control_extras.h"
#include "gui/qt/qt_frontend.h"
#include "gui/qt/qt_browser.h"
#include "qt_run.h"

namespace vks::gui {
namespace {

// Each creation word gives its own Qt widget class; the list view is a QStackedWidget that holds
// both a tree view and a list view.
TEST(ControlsOutsideQt, EachKindIsItsOwnWidget) {
    QtRun r;
    r.start(QStringLiteral(
        "リストビュー1を作る\r\nツリービュー1を作る\r\nツールバー1を作る\r\nプロセスバー1を作る\r\n"
        "ステータスバー1を作る\r\nタブ1を作る\r\nスライダ1を作る\r\n拡張テキスト1を作る\r\nブラウザ1を作る\r\n表1を作る\r\n"));
    auto* list = qobject_cast<QStackedWidget*>(r.widget(QStringLiteral("リストビュー1")));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->findChild<QTreeView*>());
    EXPECT_TRUE(list->findChild<QListView*>());
    EXPECT_TRUE(qobject_cast<QTreeView*>(r.widget(QStringLiteral("ツリービュー1"))));
    EXPECT_TRUE(qobject_cast<QToolBar*>(r.widget(QStringLiteral("ツールバー1"))));
    EXPECT_TRUE(qobject_cast<QProgressBar*>(r.widget(QStringLiteral("プロセスバー1"))));
    auto* status = qobject_cast<QStatusBar*>(r.widget(QStringLiteral("ステータスバー1")));
    ASSERT_TRUE(status);
    // A new status bar starts with exactly one label.
    EXPECT_EQ(status->findChildren<QLabel*>().size(), 1);  // exactly one panel
    auto* tabs = qobject_cast<QTabBar*>(r.widget(QStringLiteral("タブ1")));
    ASSERT_TRUE(tabs);
    // A new tab bar has no tabs.
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_TRUE(qobject_cast<QSlider*>(r.widget(QStringLiteral("スライダ1"))));
    EXPECT_TRUE(qobject_cast<QTextEdit*>(r.widget(QStringLiteral("拡張テキスト1"))));
    EXPECT_TRUE(dynamic_cast<BrowserFrame*>(r.widget(QStringLiteral("ブラウザ1"))));
    auto* grid = qobject_cast<QTableView*>(r.widget(QStringLiteral("表1")));
    ASSERT_TRUE(grid);
    // Common words reach the widgets; a grid's and a rich-text box's 内容 are real text.
    r.start(QStringLiteral("表1の位置は　5，6\r\n表1の内容は　「セル」\r\n拡張テキスト1の内容は　「一」＆改行＆「二」\r\n表1を表示\r\n"));
    EXPECT_EQ(grid->pos(), QPoint(5, 6));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("セル"));
    // The script reads line breaks as CR LF, while the widget holds a bare LF.
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の内容")), QStringLiteral("一\r\n二"));
    EXPECT_EQ(qobject_cast<QTextEdit*>(r.widget(QStringLiteral("拡張テキスト1")))->toPlainText(), QStringLiteral("一\n二"));
}

TEST(ControlsOutsideQt, DeletingListItemsAndTreeNodesCountsFromOne) {
    QtRun r;
    // Item 2 of a,b,c is b; 0 and 9 are outside 1..3 and leave the list as it is.
    r.start(QStringLiteral("リストビュー1を作る\r\nツリービュー1を作る\r\nリストビュー1の一覧は　「a,b,c」\r\n"
                           "リストビュー1の2を消す\r\nリストビュー1の0を消す\r\nリストビュー1の9を消す\r\n"));
    EXPECT_EQ(r.read(QStringLiteral("リストビュー1の一覧")), QStringLiteral("a\r\nc"));
    auto* list = r.widget(QStringLiteral("リストビュー1"))->findChild<QTreeView*>();
    // The shown model follows the script's list, with two rows left.
    EXPECT_EQ(list->model()->rowCount(), 2);

    // Nodes count parents before their children; a node goes with its children.
    r.start(QStringLiteral("ツリービュー1の一覧は　「果物\\りんご,野菜」\r\nツリービュー1の1を消す\r\n"));
    EXPECT_EQ(r.read(QStringLiteral("ツリービュー1の一覧")), QStringLiteral("野菜"));
    auto* tree = qobject_cast<QTreeView*>(r.widget(QStringLiteral("ツリービュー1")));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->model()->rowCount(), 1);
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("野菜"));
}

TEST(ControlsOutsideQt, SavedPicturesShowTheObject) {
    QTemporaryDir dir;
    QtRun r;
    const QString png = dir.filePath(QStringLiteral("p.png")), bmp = dir.filePath(QStringLiteral("p.bmp"));
    // The same 20×10 red picture is saved twice; the file extension picks the format.
    r.start(QStringLiteral("ピクチャー1を作る\r\nピクチャー1の大きさは　20，10\r\nピクチャー1の背景は　赤\r\n"
                           "ピクチャー1を「%1」へ保存\r\nピクチャー1を「%2」へ保存\r\n").arg(png, bmp));
    for (const QString& file : {png, bmp}) {
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        EXPECT_EQ(image.size(), QSize(20, 10));
        // The centre pixel shows the background reached the saved file.
        EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(Qt::red));
    }
    const QByteArray head = [&] {
        QFile f(bmp);
        return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
    }();
    // "BM" begins a BMP file, so the .bmp was not written as PNG.
    EXPECT_EQ(head, QByteArray("BM"));
}

TEST(ControlsOutsideQt, PictureReferencesLoadFilesAndIcons) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    QImage big(40, 40, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(file));
    // A reference is a file, then an optional index and size: index 0 loads and index 5 fails; 小
    // scales to 16×16 and 大 to 32×32; full-width commas work too.
    struct Case {
        QString ref;
        bool loads;
        QSize size;
    } cases[] = {
        {file, true, QSize(40, 40)},
        {file + QStringLiteral(",0"), true, QSize(40, 40)},
        {file + QStringLiteral("，0，小"), true, QSize(16, 16)},
        {file + QStringLiteral(",0,大"), true, QSize(32, 32)},
        {file + QStringLiteral(",5"), false, QSize()},
        {dir.filePath(QStringLiteral("none.png")), false, QSize()},
    };
    for (const Case& c : cases) {
        QPixmap p;
        EXPECT_EQ(loadPictureRef(c.ref, &p), c.loads) << c.ref.toStdString();
        if (c.loads) {
            EXPECT_EQ(p.size(), c.size) << c.ref.toStdString();
        }
    }
    // The picture word keeps the reference as written.
    QtRun r;
    r.start(QStringLiteral("ピクチャー1を作る\r\nピクチャー1の絵は　「%1,0,小」\r\n").arg(file));
    // Reading the word back gives the reference text, not the loaded size.
    EXPECT_EQ(r.read(QStringLiteral("ピクチャー1の絵")), file + QStringLiteral(",0,小"));
}

TEST(ControlsOutsideQt, ImeModesDropsAndDragMove) {
    QtRun r;
    r.start(QStringLiteral("テキスト1を作る\r\nテキスト1のＩＭＥの状態は　無効\r\nボタン1を作る\r\nボタン1の位置は　10，10\r\n"));
    QWidget* text = r.widget(QStringLiteral("テキスト1"));
    // 無効 turns the input method off, and reading it back gives 無効.
    EXPECT_FALSE(text->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(r.read(QStringLiteral("テキスト1のＩＭＥの状態")), QStringLiteral("無効"));
    r.start(QStringLiteral("テキスト1のＩＭＥの状態は　半角英数字\r\n"));
    EXPECT_TRUE(text->testAttribute(Qt::WA_InputMethodEnabled));
    // 半角英数字 turns the input method back on with a Latin-only hint.
    EXPECT_TRUE(text->inputMethodHints() & Qt::ImhLatinOnly);

    // Text boxes take dropped files from the start, buttons do not.
    EXPECT_TRUE(text->acceptDrops());
    EXPECT_FALSE(r.widget(QStringLiteral("ボタン1"))->acceptDrops());
    // Setting ドラッグ＆ドロップ to 0 stops the text box taking drops.
    r.start(QStringLiteral("テキスト1のドラッグ＆ドロップを0に変え\r\n"));
    EXPECT_FALSE(text->acceptDrops());

    // Without a button held, 移動開始 leaves a control where it is.
    QWidget* button = r.widget(QStringLiteral("ボタン1"));
    r.start(QStringLiteral("ボタン1を移動開始\r\n"));
    // No mouse button is held, so the button stays at 10,10.
    EXPECT_EQ(button->pos(), QPoint(10, 10));

    // With the button held (as in a MouseDown procedure), the control follows the mouse until release.
    QWidget* top = button->window();
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    const QPoint grab = button->mapTo(top, QPoint(5, 5));
    // The press is at point 5,5 of the button, mapped into the top window.
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, grab);
    r.start(QStringLiteral("ボタン1を移動開始\r\n"));
    QTest::mouseMove(top->windowHandle(), grab + QPoint(1, 1));
    QTest::mouseMove(top->windowHandle(), grab + QPoint(31, 21));
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, grab + QPoint(31, 21));
    // The motion between the two moves is 30,20, so 10,10 becomes 40,30; the drag counts from the
    // first move, not from the press point.
    EXPECT_EQ(button->pos(), QPoint(40, 30));
    EXPECT_FALSE(static_cast<QPushButton*>(button)->isDown());
    QTest::mouseMove(top->windowHandle(), grab + QPoint(60, 60));
    // After release, further mouse motion no longer moves the button.
    EXPECT_EQ(button->pos(), QPoint(40, 30));
}

TEST(ControlsOutsideQt, InsertAndUndoMatchTheHeadlessModel) {
    QtRun r;
    r.start(QStringLiteral(
        "テキスト1を作る\r\nテキスト1の内容は　「abc」\r\nテキスト1の選択スタートは　1\r\nテキスト1の選択長さは　1\r\n"
        "「XY」をテキスト1に挿入\r\n拡張テキスト1を作る\r\n拡張テキスト1の内容は　「本文」\r\n「前」を拡張テキスト1に挿入\r\n"));
    // Selection start 1 and length 1 cover b in "abc", so XY replaces it; the start counts from 0.
    EXPECT_EQ(r.read(QStringLiteral("テキスト1の内容")), QStringLiteral("aXYc"));
    // With no selection set, the rich-text box inserts at the front.
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の内容")), QStringLiteral("前本文"));
    // One undo each reverts that insert.
    r.start(QStringLiteral("テキスト1を元に戻す\r\n拡張テキスト1を元に戻す\r\n"));
    EXPECT_EQ(r.read(QStringLiteral("テキスト1の内容")), QStringLiteral("abc"));
    EXPECT_EQ(r.read(QStringLiteral("拡張テキスト1の内容")), QStringLiteral("本文"));
}

TEST(ControlsOutsideQt, DockedControlsKeepToTheirEdge) {
    QtRun r;
    r.start(QStringLiteral("ウィンドウ0の中の大きさは　「300，200」\r\nステータスバー1を作る\r\nステータスバー1の配置は　下側\r\n"
                           "ウィンドウ0を表示\r\n"));
    QWidget* bar = r.widget(QStringLiteral("ステータスバー1"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
    // The docked bar spans the full 300 width along the bottom of the 300×200 client area.
    EXPECT_EQ(bar->geometry(), QRect(0, 200 - bar->height(), 300, bar->height()));
    // The user makes the window larger; a script tries to move the bar.
    bar->window()->resize(bar->window()->size() + QSize(100, 50));
    // Waits until the layout has applied the 100-wide growth.
    QTRY_COMPARE(bar->parentWidget()->width(), 400);
    const QSize area = bar->parentWidget()->size();
    EXPECT_EQ(bar->geometry(), QRect(0, area.height() - bar->height(), 400, bar->height()));
    r.start(QStringLiteral("ステータスバー1の位置は　5，5\r\n"));
    // While docked, a script's position is ignored and the bar stays on its edge.
    EXPECT_EQ(bar->geometry(), QRect(0, area.height() - bar->height(), 400, bar->height()));
    EXPECT_EQ(r.read(QStringLiteral("ステータスバー1の配置")), QStringLiteral("下側"));
}

TEST(ControlsOutsideQt, DrivesAreObjectsWithoutWidgets) {
    QtRun r;
    r.start(QStringLiteral("Ａは　ドライブ「C」のドライブ名\r\nドライブ「C」を消す\r\n"));
    EXPECT_EQ(variableText(r.engine, QStringLiteral("Ａ")), QStringLiteral("C"));
    // Deleting the drive does not stop its 状態 from reading back "1".
    EXPECT_EQ(r.read(QStringLiteral("ドライブ「C」の状態")), QStringLiteral("1"));
}

}  // namespace
}  // namespace vks::gui
