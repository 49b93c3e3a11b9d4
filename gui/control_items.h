// The items of the extended controls (list views, tree views, toolbars, tab
// strips, status bars, grids) and the settings that only these controls
// have. The object model keeps them here, independent of any toolkit; a
// backend shows them (the Qt one with item views over this data), so a
// script reads the same items with windows and in the console.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

#include "gui/backend.h"
#include "language/lists.h"

namespace vks::gui {

// Calls each(QString item) for every value of a list text ("、" and "，" count
// as ","), unescaped, in one pass over the text; "" is one empty value.
template <typename Each>
void forEachListItem(QStringView text, Each each) {
    qsizetype from = 0;
    bool brace = false;
    for (qsizetype i = 0;; ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : u',';
        if (c == u'{') brace = true;
        if (c != u',' && c != u'、' && c != u'，') continue;
        const QStringView piece = text.sliced(from, i - from);
        each(brace ? unescapeListItem(piece.toString()) : piece.toString());
        if (i >= text.size()) return;
        from = i + 1;
        brace = false;
    }
}

// Fields that few items ever set, kept out of line so that a plain item stays
// small: read as their defaults until one is written.
template <class T>
class Rare {
public:
    Rare() = default;
    Rare(const Rare& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
    Rare(Rare&&) noexcept = default;
    Rare& operator=(const Rare& other) {
        if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
        return *this;
    }
    Rare& operator=(Rare&&) noexcept = default;
    const T& get() const {
        static const T none;
        return p_ ? *p_ : none;
    }
    T& edit() {
        if (!p_) p_ = std::make_unique<T>();
        return *p_;
    }

private:
    std::unique_ptr<T> p_;
};

// Pictures of a control, by picture text ("file,n,小"). Indexes
// count from 1; 0 is "no picture".
struct ImageList {
    explicit ImageList(int pixels = 16) : size(pixels) {}
    int size = 16;
    qint32 mask = 0xC0C0C0;
    bool made = false;
    QStringList pictures;   // picture texts, or "Folder1"/"Folder2" (built-in folders)
    // The index of the picture; the same picture text gives the same index.
    // 0 when the file does not exist.
    int add(const QString& picture);
};

struct ListColumn {
    QString text, key;
    int width = 100;
    int align = 0;      // 0 left, 1 right, 2 centre
    int order = 0;      // display position, from 0
};

struct ListRowLook {
    bool bold = false, ghost = false;
    qint32 color = -1;  // -1: the control's own
    QString tip, tag;
};

struct ListRow {
    QString text, key;
    QStringList sub;    // sub-items 1, 2, ...
    int large = 0, small = 0;
    bool checked = false;
    const ListRowLook& look() const { return look_.get(); }
    ListRowLook& editLook() { return look_.edit(); }

private:
    Rare<ListRowLook> look_;
};

struct ListViewData {
    QList<ListColumn> columns;
    QList<ListRow> rows;
    int selected = -1;
    int view = 0;               // 0 large icons, 1 small icons, 2 list, 3 details
    bool fullRow = false, gridLines = false, hoverSelect = false, hotTrack = false, flatScroll = false;
    bool headers = true, reorder = false, checkboxes = false, autoEdit = true;
    ImageList large{32}, small{16};

    // Appends a row; a key that exists already leaves the row without one.
    void append(ListRow row);
    // Appends a row cut from one line of list items (its text is the first,
    // its key the same); an empty line is one empty item.
    void appendLine(QStringView line, int large, int small);
    void removeAt(int index);
    void clear();
    // The row of a key; -1 when none.
    int rowOfKey(const QString& key);
    int columnOf(const QString& key) const;
    // The row's text and sub-items as list items (escaped), as many sub-items
    // as there are columns after the first (all stored ones without columns).
    QString rowText(int index) const;
    void setRowText(int index, const QStringList& values);

private:
    // Keys are indexed when one is first looked up (or a row removed): the
    // rows from keyed_ on still hold the key they were given, and give it up
    // then, in order, where an earlier row has it.
    void indexKeys();
    QHash<QString, int> keys_;  // key -> row
    qsizetype keyed_ = 0;
};

struct TreeNodeLook {
    QString tag;
    qint32 color = -1, back = -1;
};

struct TreeNode {
    quint32 uid = 0, parent = 0;   // parent 0: a root node; uid 0: no node
    QList<quint32> children;
    int row = 0;                   // place among its siblings
    QString text, key;
    int image = 0;
    bool bold = false, checked = false, expanded = false, sorted = false;
    const TreeNodeLook& look() const { return look_.get(); }
    TreeNodeLook& editLook() { return look_.edit(); }

private:
    Rare<TreeNodeLook> look_;
};

// The nodes of a tree by uid. Uids are given in rising order and never
// again, so the nodes lie in one array from the first uid since the last
// clearing; a removed node leaves an empty place (uid 0).
class TreeNodes {
public:
    bool contains(quint32 uid) const { return find(uid) != nullptr; }
    const TreeNode* find(quint32 uid) const {
        const quint64 at = quint64(uid) - base_;
        return uid >= base_ && at < quint64(slots_.size()) && slots_[qsizetype(at)].uid ? &slots_[qsizetype(at)] : nullptr;
    }
    TreeNode* find(quint32 uid) { return const_cast<TreeNode*>(std::as_const(*this).find(uid)); }
    // The node, or an empty one (uid 0) when there is none.
    const TreeNode& value(quint32 uid) const {
        static const TreeNode none;
        const TreeNode* n = find(uid);
        return n ? *n : none;
    }
    // The node of an existing uid.
    TreeNode& operator[](quint32 uid) { return slots_[qsizetype(uid - base_)]; }
    // Places a new node; its uid is above every uid given so far.
    void insert(TreeNode node);
    void remove(quint32 uid);
    // Empties the table; the next uid given must be `nextUid`.
    void clear(quint32 nextUid);
    template <class Each>
    void forEach(Each each) const {
        for (const TreeNode& n : slots_) {
            if (n.uid) each(n);
        }
    }

private:
    QList<TreeNode> slots_;
    quint32 base_ = 1;
};

struct TreeData {
    TreeNodes nodes;
    QList<quint32> order;          // index order (the order of adding)
    QList<quint32> roots;
    QHash<QString, quint32> keys;  // full path -> node
    quint32 nextUid = 1;
    quint32 selected = 0;
    QString separator = QStringLiteral("\\");
    bool hotTrack = false, checkboxes = false, fullRow = false, autoEdit = true;
    ImageList images{16};

    TreeData();
    // A new node under `parent` (0: a root); its key is its full path, or
    // none when that path exists already. Returns its uid.
    quint32 add(quint32 parent, const QString& text, int image);
    void remove(quint32 uid);
    void clear();
    // 1-based index in adding order; 0 when gone.
    int indexOf(quint32 uid) const;
    quint32 at(int index) const { return index >= 1 && index <= order.size() ? order[index - 1] : 0; }
    QString path(quint32 uid) const;
    // The path of a child of uid named `child`, made in one piece.
    QString path(quint32 uid, QStringView child) const;
    const QList<quint32>& siblings(quint32 parent) const;
    void sortChildren(quint32 parent);
    // Whether every ancestor is expanded (the node can be seen).
    bool shown(quint32 uid) const;

private:
    QList<quint32>& siblingsOf(quint32 parent);
    void renumber(quint32 parent);
    QString joinedPath(quint32 uid, QStringView child, bool withChild) const;
    mutable QHash<quint32, int> index_;
    mutable bool indexDirty_ = true;
};

struct ToolButton {
    QString caption, key, tip, desc, tag;
    int image = 0, style = 0, value = 0;
    bool enabled = true, visible = true, separator = false;
};

struct ToolbarData {
    QList<ToolButton> buttons;
    int style = 0, textPlace = 0, border = 0;
    bool wrap = true;
    ImageList images{16};
    int indexOfKey(const QString& key) const;
};

struct TabItem {
    QString caption, tag, tip;
};

struct TabData {
    QList<TabItem> tabs;
    int selected = -1;
    int placement = 0, style = 0;
    bool separators = false;
};

struct Panel {
    QString text;
    int style = 0;       // 0 text, 1 Caps Lock, 2 Num Lock, 3 Insert, 5 time, 6 date, 7 Kana Lock
    int width = 96, minWidth = 10, bevel = 1, autoSize = 0, align = 0;
    // What the panel shows now.
    QString shown() const;
};

struct StatusData {
    QList<Panel> panels = {Panel{}};
};

struct CellFormat {
    int align = -1;
    qint32 back = -1, fore = -1;
    bool bold = false, italic = false, underline = false;
    QString font, picture;
    double size = 0;
};

// A grid: all cells including the fixed row 0 and column 0.
struct GridData {
    int rows = 2, cols = 2;
    QVector<QString> cells = QVector<QString>(4);
    int row = 1, col = 1;          // the current cell
    int rowSel = 1, colSel = 1;    // the other corner of the selection
    QVector<int> widths = {64, 64};
    QVector<int> heights = {18, 18};
    QHash<qint64, CellFormat> formats;

    QString cell(int r, int c) const { return r < rows && c < cols && r >= 0 && c >= 0 ? cells[r * cols + c] : QString(); }
    void setCell(int r, int c, QString text) {
        if (r < rows && c < cols && r >= 0 && c >= 0) cells[r * cols + c] = std::move(text);
    }
    void resize(int newRows, int newCols);
    // Rows r0..r1, columns c0..c1 as a table (items escaped, CR LF between rows).
    QString table(int r0, int c0, int r1, int c1) const;
    static qint64 at(int r, int c) { return qint64(r) << 32 | quint32(c); }
};

struct SliderData {
    int tickFrequency = 1, tickStyle = 0;
};

struct ProgressData {
    int orientation = 0, style = 0;
};

// What changed, for the backend that shows the items.
enum class ItemChange : quint8 {
    Reset,       // everything
    Appended,    // rows (or nodes) added at the end; index: the first new one
    Changed,     // one row, node (index: uid), button, tab, panel or cell changed
    Selection,   // the selected item, tab or current cell
    Settings,    // view, columns, image lists and other settings
};

class ControlItems {
public:
    explicit ControlItems(Kind kind) : kind(kind) {}
    const Kind kind;
    ListViewData list;
    TreeData tree;
    ToolbarData toolbar;
    TabData tabs;
    StatusData status;
    GridData grid;
    SliderData slider;
    ProgressData progress;
};

// Whether a kind keeps its items in ControlItems.
bool hasControlItems(Kind kind);

}  // namespace vks::gui

Q_DECLARE_TYPEINFO(vks::gui::ListRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vks::gui::TreeNode, Q_RELOCATABLE_TYPE);
