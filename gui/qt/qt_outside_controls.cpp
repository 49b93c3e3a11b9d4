#include "gui/qt/qt_outside_controls.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>

#include "gui/qt/qt_browser.h"
#include "gui/qt/qt_rich_text.h"
#include <QTreeWidget>

namespace vks::gui {
namespace {

// A list view shows its items in one column until columns are added; a tree
// view has no header at all. Both are QTreeWidgets, told apart by this flag.
constexpr const char* kListViewFlag = "vksListView";

bool isListView(const QTreeWidget* t) { return t->property(kListViewFlag).toBool(); }

void collect(QTreeWidgetItem* node, QList<QTreeWidgetItem*>* out) {
    out->append(node);
    for (int i = 0; i < node->childCount(); ++i) collect(node->child(i), out);
}

// The entries in script order: a list view's items, a tree view's nodes depth first.
QList<QTreeWidgetItem*> entriesOf(QTreeWidget* t) {
    QList<QTreeWidgetItem*> list;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        if (isListView(t)) list.append(t->topLevelItem(i));
        else collect(t->topLevelItem(i), &list);
    }
    return list;
}

}  // namespace

QWidget* createOutsideWidget(Kind kind, QWidget* holder) {
    switch (kind) {
    case Kind::ListView: {
        auto* list = new QTreeWidget(holder);
        list->setProperty(kListViewFlag, true);
        list->setRootIsDecorated(false);
        list->setColumnCount(1);
        list->header()->hide();
        list->setFrameShape(QFrame::NoFrame);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        return list;
    }
    case Kind::TreeView: {
        auto* tree = new QTreeWidget(holder);
        tree->setColumnCount(1);
        tree->header()->hide();
        tree->setAcceptDrops(true);
        return tree;
    }
    case Kind::Toolbar: {
        auto* bar = new QToolBar(holder);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setAcceptDrops(true);
        return bar;
    }
    case Kind::Progress: {
        auto* bar = new QProgressBar(holder);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case Kind::StatusBar: {
        // One panel, which takes the whole width.
        auto* bar = new QStatusBar(holder);
        bar->setSizeGripEnabled(false);
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("panel1"));
        bar->addWidget(panel, 1);
        return bar;
    }
    case Kind::Tab: {
        auto* tabs = new QTabBar(holder);
        tabs->setDrawBase(true);
        tabs->setAcceptDrops(true);
        return tabs;
    }
    case Kind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, holder);
        slider->setRange(0, 10);
        slider->setTickPosition(QSlider::TicksBelow);
        return slider;
    }
    case Kind::RichText:
        return new RichTextEdit(holder);
    case Kind::Browser:
        return new BrowserFrame(holder);
    case Kind::Grid: {
        auto* grid = new QTableWidget(2, 2, holder);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->setFrameShape(QFrame::Box);
        grid->setAcceptDrops(true);
        grid->setCurrentCell(0, 0);
        return grid;
    }
    default:
        return nullptr;
    }
}

bool outsideItems(QWidget* w, QStringList* out) {
    auto* t = qobject_cast<QTreeWidget*>(w);
    if (!t) return false;
    for (QTreeWidgetItem* item : entriesOf(t)) out->append(item->text(0));
    return true;
}

int addOutsideItem(QWidget* w, const QString& text) {
    auto* t = qobject_cast<QTreeWidget*>(w);
    if (!t) return -1;
    t->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
    return int(entriesOf(t).size()) - 1;
}

bool setOutsideItems(QWidget* w, const QStringList& entries) {
    auto* t = qobject_cast<QTreeWidget*>(w);
    if (!t) return false;
    t->clear();
    for (const QString& text : entries) t->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
    return true;
}

bool removeOutsideItem(QWidget* w, int index) {
    auto* t = qobject_cast<QTreeWidget*>(w);
    if (!t) return false;
    const QList<QTreeWidgetItem*> entries = entriesOf(t);
    if (index < 0 || index >= entries.size()) return false;
    // Deleting an item takes it out of its parent (or the top level) and its children with it.
    delete entries[index];
    return true;
}

}  // namespace vks::gui

namespace vks::gui {

bool outsideText(QWidget* w, QString* text) {
    if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        const QTableWidgetItem* cell = grid->item(grid->currentRow(), grid->currentColumn());
        *text = cell ? cell->text() : QString();
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        *text = edit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        return true;
    }
    return false;
}

bool setOutsideText(QWidget* w, const QString& text) {
    if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        const int row = std::max(0, grid->currentRow()), column = std::max(0, grid->currentColumn());
        if (row >= grid->rowCount() || column >= grid->columnCount()) return false;
        if (QTableWidgetItem* cell = grid->item(row, column)) cell->setText(text);
        else grid->setItem(row, column, new QTableWidgetItem(text));
        return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        QString plain = text;
        edit->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        return true;
    }
    return false;
}

}  // namespace vks::gui
