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

#include "gui/backend.h"

namespace vks::gui {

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

struct ListRow {
    QString text, key;
    QStringList sub;    // sub-items 1, 2, ...
    int large = 0, small = 0;
    bool bold = false, ghost = false, checked = false;
    qint32 color = -1;  // -1: the control's own
    QString tip, tag;
};

struct ListViewData {
    QList<ListColumn> columns;
    QList<ListRow> rows;
    QHash<QString, int> keys;   // key -> row
    int selected = -1;
    int view = 0;               // 0 large icons, 1 small icons, 2 list, 3 details
    bool fullRow = false, gridLines = false, hoverSelect = false, hotTrack = false, flatScroll = false;
    bool headers = true, reorder = false, checkboxes = false, autoEdit = true;
    ImageList large{32}, small{16};

    // Appends a row; a key that exists already leaves the row without one.
    void append(ListRow row);
    void removeAt(int index);
    void clear();
    void reindex();
    int columnOf(const QString& key) const;
    // The row's text and sub-items as list items (escaped), as many sub-items
    // as there are columns after the first (all stored ones without columns).
    QString rowText(int index) const;
    void setRowText(int index, const QStringList& values);
};

struct TreeNode {
    quint32 uid = 0, parent = 0;   // parent 0: a root node
    QList<quint32> children;
    int row = 0;                   // place among its siblings
    QString text, key, tag;
    int image = 0;
    bool bold = false, checked = false, expanded = false, sorted = false;
    qint32 color = -1, back = -1;
};

struct TreeData {
    QHash<quint32, TreeNode> nodes;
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
    const QList<quint32>& siblings(quint32 parent) const;
    void sortChildren(quint32 parent);
    // Whether every ancestor is expanded (the node can be seen).
    bool shown(quint32 uid) const;

private:
    QList<quint32>& siblingsOf(quint32 parent);
    void renumber(quint32 parent);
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
    void setCell(int r, int c, const QString& text) {
        if (r < rows && c < cols && r >= 0 && c >= 0) cells[r * cols + c] = text;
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
