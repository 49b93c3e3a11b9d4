// List views, tree views, grids, tab strips, toolbars, status bars and
// sliders on real widgets: the script's items show in them, and what a user
// does to them (a column clicked, a label edited, a node opened, a tab
// picked, a slider moved) changes the items and runs the script's procedures.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include "qt_run.h"

namespace vks::gui {
namespace {

// One of each control, with a procedure for each user event. Each procedure appends a bracketed
// tag to 記録, and any ［…］ in the tag is filled from the control's property while the event runs.
// The tests can then check both that a procedure ran and what the control held at that moment.
// When 禁止 is 1, the procedure that runs before a label edit sets 中止 to refuse the edit.
const QString kControls = QStringLiteral(
    "リストビュー1を作る\r\n"
    "リストビュー1の見た目は　詳細\r\n"
    "リストビュー1の大きさは　300，150\r\n"
    "「名前」をリストビュー1に見出しとして追加\r\n"
    "「電話」をリストビュー1に見出しとして追加\r\n"
    "リストビュー1の一覧は　「花子,1」＆改行＆「太郎,2」\r\n"
    "ツリービュー1を作る\r\n"
    "ツリービュー1の位置は　0，160\r\n"
    "「果物\\りんご,果物\\みかん,野菜\\」の一覧をツリービュー1に追加\r\n"
    "タブ1を作る\r\n"
    "タブ1の位置は　0，260\r\n"
    "タブ1の大きさは　200，30\r\n"
    "タブ1の一覧は　「一般,詳細」\r\n"
    "スライダ1を作る\r\n"
    "スライダ1の位置は　0，300\r\n"
    "表1を作る\r\n"
    "表1の位置は　310，0\r\n"
    "表1の一覧は　「a,b」＆改行＆「c,d」\r\n"
    "ツールバー1を作る\r\n"
    "「開く」をツールバー1に追加\r\n"
    "ステータスバー1を作る\r\n"
    "「準備完了」をステータスバー1に追加\r\n"
    "記録＝「」\r\n"
    "手順は　リストビュー1の項目電話をクリック\r\n　記録＝記録＆「[見出し]」\r\n終わり\r\n"
    "手順は　リストビュー1のラベル編集直前\r\n　記録＝記録＆「[直前]」\r\n　もし　禁止が　1　なら　リストビュー1のラベル編集中止は　1\r\n終わり\r\n"
    "手順は　リストビュー1のラベル編集直後\r\n　記録＝記録＆「[直後:［リストビュー1のラベル編集後］]」\r\n終わり\r\n"
    "手順は　リストビュー1をチェック\r\n　記録＝記録＆「[チェック:［リストビュー1の1番目のチェック］]」\r\n終わり\r\n"
    "手順は　ツリービュー1を展開\r\n　記録＝記録＆「[展開]」\r\n終わり\r\n"
    "手順は　タブ1の2番目のタブをクリック\r\n　記録＝記録＆「[タブ2]」\r\n終わり\r\n"
    "手順は　タブ1をクリック\r\n　記録＝記録＆「[タブ:［タブ1の選択］]」\r\n終わり\r\n"
    "手順は　スライダ1が変化\r\n　記録＝記録＆「[変化:［スライダ1の数字］]」\r\n終わり\r\n"
    "手順は　表1のセルを移動\r\n　記録＝記録＆「[セル:［表1のセルの位置］]」\r\n終わり\r\n"
    "手順は　ツールバー1の1番目のボタンをクリック\r\n　ツールバー1を消す\r\n　記録＝記録＆「[消した]」\r\n終わり\r\n"
    "ウィンドウ0を表示\r\n");

// Evaluates 記録 through the engine, giving the tags joined in the order the procedures ran.
QString log(QtRun& r) { return r.engine.evalArg(QStringLiteral("記録")); }
// Empties 記録 so that each step checks only the tags its own action produced.
void clearLog(QtRun& r) { r.command(QStringLiteral("記録＝「」")); }

TEST(ExtendedControlsQt, ItemsShowInTheWidgets) {
    QtRun r;
    r.start(kControls);
    // In detail view the list view's rows are shown by a QTreeView child, so the test looks that
    // child up instead of casting the list view itself.
    auto* details = r.widget(QStringLiteral("リストビュー1"))->findChild<QTreeView*>();
    ASSERT_TRUE(details);
    QAbstractItemModel* m = details->model();
    // The list text has two lines, "花子,1" and "太郎,2", so there are two rows; each comma splits a
    // line into the 名前 and 電話 columns, which is why row 1, column 1 holds "2".
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("電話"));
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("2"));
    // A change by the script shows at once; so does the selection.
    r.command(QStringLiteral("リストビュー1の2番目の内容は　「次郎」"));
    r.command(QStringLiteral("リストビュー1の番号は　2"));
    EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("次郎"));
    // 番号 2 selects the second item, which is row 1 of the model: the script counts from 1 and Qt
    // counts from 0.
    EXPECT_EQ(details->currentIndex().row(), 1);

    auto* tree = qobject_cast<QTreeView*>(r.widget(QStringLiteral("ツリービュー1")));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->model()->rowCount(), 2);
    const QModelIndex fruit = tree->model()->index(0, 0);
    EXPECT_EQ(tree->model()->rowCount(fruit), 2);
    EXPECT_EQ(tree->model()->index(1, 0, fruit).data().toString(), QStringLiteral("みかん"));
    r.command(QStringLiteral("ツリービュー1の「果物」の展開は　1"));
    EXPECT_TRUE(tree->isExpanded(fruit));

    auto* grid = qobject_cast<QTableView*>(r.widget(QStringLiteral("表1")));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("d"));
    // Cells are counted from 1, as the "2,2" for model cell (1,1) later shows, so column 0 is the
    // header column; writing at 0,1 sets the vertical header of model row 0.
    r.command(QStringLiteral("表1のセルの位置は　0，1"));
    r.command(QStringLiteral("表1の内容は　「見出し」"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("見出し"));

    auto* tabs = qobject_cast<QTabBar*>(r.widget(QStringLiteral("タブ1")));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->count(), 2);
    r.command(QStringLiteral("タブ1の選択は　「詳細」"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    auto* bar = qobject_cast<QToolBar*>(r.widget(QStringLiteral("ツールバー1")));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("開く"));
    auto* status = qobject_cast<QStatusBar*>(r.widget(QStringLiteral("ステータスバー1")));
    ASSERT_TRUE(status);
    const QList<QLabel*> panels = status->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    // The text added to the status bar is the second of the two labels found in it.
    EXPECT_EQ(panels[1]->text(), QStringLiteral("準備完了"));
}

TEST(ExtendedControlsQt, UserActionsRunTheProcedures) {
    QtRun r;
    r.start(kControls);
    QWidget* list = r.widget(QStringLiteral("リストビュー1"));
    auto* details = list->findChild<QTreeView*>();
    ASSERT_TRUE(details);

    // A column header clicked.
    QHeaderView* header = details->header();
    // sectionViewportPosition(1) is the left edge of the 電話 column in viewport coordinates;
    // clicking 5 px inside it, at half the header's height, hits that section and runs the 項目電話
    // procedure.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(log(r), QStringLiteral("[見出し]"));

    // A label edited: asked first, then the new text is the item's.
    clearLog(r);
    const QModelIndex second = details->model()->index(1, 0);
    details->setCurrentIndex(second);
    details->edit(second);
    auto* editor = details->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("次郎"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20);  // the editor hands its text over once back in the event loop
    // The "before" procedure runs when the editor opens and the "after" one once the text is
    // committed; inside the "after" procedure ラベル編集後 already reads the new text 次郎.
    EXPECT_EQ(log(r), QStringLiteral("[直前][直後:次郎]"));
    EXPECT_EQ(r.read(QStringLiteral("リストビュー1の2番目の内容")), QStringLiteral("次郎"));
    EXPECT_EQ(r.read(QStringLiteral("リストビュー1の選択の内容")), QStringLiteral("次郎"));
    // The procedure may refuse the edit: no editor opens.
    r.command(QStringLiteral("禁止＝1"));
    clearLog(r);
    QTest::qWait(10);
    // Flushing deferred deletions removes the editor closed by the previous edit, so the
    // visibility check below only concerns what this edit could open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    details->edit(details->model()->index(0, 0));
    // With 禁止 set to 1 the "before" procedure sets 中止, so only [直前] is logged and no editor is
    // left visible.
    EXPECT_EQ(log(r), QStringLiteral("[直前]"));
    for (QLineEdit* open : details->findChildren<QLineEdit*>()) EXPECT_FALSE(open->isVisible());

    // A check box ticked with the space bar.
    r.command(QStringLiteral("リストビュー1のチェックボックスは　1"));
    clearLog(r);
    details->setFocus();
    details->setCurrentIndex(details->model()->index(0, 0));
    // With check boxes on, Space toggles the current row; the procedure's ［…］ already reads 1, so
    // the state changes before the procedure runs.
    QTest::keyClick(details, Qt::Key_Space);
    EXPECT_EQ(log(r), QStringLiteral("[チェック:1]"));
    EXPECT_EQ(details->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A node opened with the keyboard.
    clearLog(r);
    auto* tree = qobject_cast<QTreeView*>(r.widget(QStringLiteral("ツリービュー1")));
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(0, 0));
    EXPECT_EQ(r.read(QStringLiteral("ツリービュー1の内容")), QStringLiteral("果物"));
    // Right arrow on a collapsed node that has children expands it; this fires the 展開 procedure
    // and makes the script's 展開 property read "True".
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(log(r), QStringLiteral("[展開]"));
    EXPECT_EQ(r.read(QStringLiteral("ツリービュー1の「果物」の展開")), QStringLiteral("True"));

    // A tab picked with the mouse.
    clearLog(r);
    auto* tabs = qobject_cast<QTabBar*>(r.widget(QStringLiteral("タブ1")));
    // One click runs the procedure for the second tab and then the general click procedure, in
    // that order; in the second one 選択 already reads the new tab's text, 詳細.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(log(r), QStringLiteral("[タブ2][タブ:詳細]"));

    // A slider moved with the keyboard.
    clearLog(r);
    auto* slider = qobject_cast<QSlider*>(r.widget(QStringLiteral("スライダ1")));
    slider->setFocus();
    // One keyboard step on the slider is logged with 数字 reading 1.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(log(r), QStringLiteral("[変化:1]"));

    // A cell clicked in the grid.
    clearLog(r);
    auto* grid = qobject_cast<QTableView*>(r.widget(QStringLiteral("表1")));
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Model cell (1,1) is reported as "2,2" because the script counts cells from 1; that cell
    // holds "d".
    EXPECT_EQ(log(r), QStringLiteral("[セル:2,2]"));
    EXPECT_EQ(r.read(QStringLiteral("表1の内容")), QStringLiteral("d"));

    // A toolbar deleted by its own button's procedure goes later, without a crash.
    clearLog(r);
    QPointer<QWidget> bar = r.widget(QStringLiteral("ツールバー1"));
    ASSERT_TRUE(bar);
    // The button's procedure deletes its own toolbar while the trigger is still on the stack. The
    // QPointer lets the test see the widget disappear once deferred deletions are flushed, without
    // touching a freed object.
    static_cast<QToolBar*>(bar.data())->actions()[0]->trigger();
    EXPECT_EQ(log(r), QStringLiteral("[消した]"));
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

TEST(ExtendedControlsQt, TenThousandRowsFillAndReadBackQuickly) {
    QtRun r;
    // The controls are created and the window shown before the clock starts, so none of that
    // counts in the timings.
    r.start(QStringLiteral("ウィンドウ0を表示\r\nリストビュー1を作る\r\nリストビュー1の見た目は　詳細\r\n"
                           "リストビュー2を作る\r\n表1を作る\r\nツリービュー1を作る\r\n"));
    QElapsedTimer t;
    t.start();
    r.start(QStringLiteral("Ｉに1から10000まで繰り返す\r\n　「行［Ｉ］,［Ｉ］」をリストビュー1に追加\r\n繰り返し終わり\r\n"));
    const qint64 byAdding = t.restart();
    // 一覧 reads every row as one text, which is then given to a second list view and a grid; only
    // this step has a bound.
    r.start(QStringLiteral("表＝リストビュー1の一覧\r\nリストビュー2の一覧は　表\r\n表1の一覧は　表\r\n"));
    const qint64 byList = t.restart();
    // Ｉ％100 gives 100 groups, each made a top-level node, and each line adds a child n［Ｉ］ under
    // its group: 100 + 10,000 = 10,100 nodes.
    r.start(QStringLiteral("Ｉに1から10000まで繰り返す\r\n　「g［Ｉ％100］\\n［Ｉ］」の一覧をツリービュー1に追加\r\n繰り返し終わり\r\n"));
    const qint64 tree = t.restart();
    QTest::qWait(50);  // laid out and painted once
    const qint64 shown = t.restart();
    EXPECT_EQ(r.read(QStringLiteral("リストビュー2の10000番目の内容")), QStringLiteral("行10000"));
    EXPECT_EQ(qobject_cast<QTableView*>(r.widget(QStringLiteral("表1")))->model()->rowCount(), 10000);
    EXPECT_EQ(qobject_cast<QTreeView*>(r.widget(QStringLiteral("ツリービュー1")))->model()->rowCount(), 100);
    // g0 is the last group made (first at Ｉ＝100) and n10000 is its last child, so node 10,100 is
    // n10000.
    EXPECT_EQ(r.read(QStringLiteral("ツリービュー1の10100番目の内容")), QStringLiteral("n10000"));
    std::printf("10,000 rows by 追加: %lld ms; list text into a list view and a grid: %lld ms; "
                "tree of 10,100 nodes: %lld ms; first paint: %lld ms\n",
                byAdding, byList, tree, shown);
    // Generous bounds for a busy machine; the figures above are the measure.
    EXPECT_LT(byList, 2000);
}

}  // namespace
}  // namespace vks::gui
