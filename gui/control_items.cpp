/*
 * Holds the item data of the extended controls and the operations a script uses on it. List rows
 * get a key index built lazily, on first lookup. Tree nodes lie in an array addressed by uid, and
 * each parent holds its children's uids, with keys as full paths and a 1-based adding-order index
 * rebuilt only when marked dirty. Toolbars find buttons by key, status panels compute what they
 * show, and grids keep their cells row by row in one flat array.
 */
#include "gui/control_items.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <QVarLengthArray>
#include <algorithm>

#include "gui/picture_ref.h"
#include "language/lists.h"

namespace vks::gui {

// The kinds whose items are kept in ControlItems.
bool hasControlItems(Kind kind) {
    switch (kind) {
    case Kind::ListView: case Kind::TreeView: case Kind::Toolbar: case Kind::Tab: case Kind::StatusBar:
    case Kind::Grid: case Kind::Slider: case Kind::Progress:
        return true;
    default:
        return false;
    }
}

// A trimmed, already known picture text returns its 1-based index without checking the file again.
// A new one must name an existing file; it is appended and gets the new size, so a third picture
// gets 3. Empty or missing gives 0.
int ImageList::add(const QString& picture) {
    const QString s = picture.trimmed();
    if (s.isEmpty()) return 0;
    if (const qsizetype at = pictures.indexOf(s); at >= 0) return int(at) + 1;
    const PictureRef ref = parsePictureRef(s);
    if (ref.path.isEmpty() || !QFileInfo(ref.path).isFile()) return 0;
    made = true;
    pictures.append(s);
    return int(pictures.size());
}

// ---------------------------------------------------------------- list views

void ListViewData::append(ListRow row) {
    // Keys are not checked here; duplicates are settled later by indexKeys.
    rows.append(std::move(row));
}

void ListViewData::indexKeys() {
    // Walks only rows not yet indexed. One map lookup both tests and inserts: if the map did not
    // grow, an earlier row holds the key, so this row loses it. For keys a, b, a the third row
    // ends up keyless. Empty keys are skipped.
    for (; keyed_ < rows.size(); ++keyed_) {
        ListRow& r = rows[keyed_];
        if (r.key.isEmpty()) continue;
        // One look-up: a new key takes the place made for it.
        const qsizetype before = keys_.size();
        int& place = keys_[r.key];
        if (keys_.size() == before) r.key.clear();
        else place = int(keyed_);
    }
}

// Not const, because the pending rows are indexed first. A missing key gives -1.
int ListViewData::rowOfKey(const QString& key) {
    indexKeys();
    return keys_.value(key, -1);
}

void ListViewData::appendLine(QStringView line, int large, int small) {
    ListRow r;
    r.large = large;
    r.small = small;
    qsizetype count = 0;
    // Counts separators to reserve room for the sub-items; the count is an upper bound.
    for (QChar c : line) count += c == u',' || c == u'、' || c == u'，';
    if (count) r.sub.reserve(count);
    bool first = true;
    forEachListItem(line, [&](QString item) {
        if (first) r.text = std::move(item);
        else r.sub.append(std::move(item));
        first = false;
    });
    // The row's key is its first item.
    r.key = r.text;
    append(std::move(r));
}

void ListViewData::removeAt(int index) {
    if (index < 0 || index >= rows.size()) return;
    // The rows after it keep the keys they have now; the index is made anew.
    indexKeys();
    rows.removeAt(index);
    if (selected == index) selected = -1;
    else if (selected > index) --selected;
    keys_.clear();
    keyed_ = 0;
}

void ListViewData::clear() {
    rows.clear();
    keys_.clear();
    keyed_ = 0;
    selected = -1;
}

int ListViewData::columnOf(const QString& key) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].key == key) return i;
    }
    return -1;
}

// index must be valid. With 3 columns and one stored sub-item, the result is "text,sub1," with an
// empty last item.
QString ListViewData::rowText(int index) const {
    const ListRow& r = rows[index];
    QString out = escapeListItem(r.text);
    qsizetype n = columns.isEmpty() ? r.sub.size() : columns.size() - 1;
    for (qsizetype i = 0; i < n; ++i) {
        out += u',';
        out += escapeListItem(r.sub.value(i));
    }
    return out;
}

// Missing values become empty; the row's key is left unchanged.
void ListViewData::setRowText(int index, const QStringList& values) {
    ListRow& r = rows[index];
    r.text = values.value(0);
    r.sub = values.mid(1);
}

// ---------------------------------------------------------------- tree views

TreeData::TreeData() {
    // Trees start with two built-in folder pictures, at indexes 1 and 2.
    images.pictures = {QStringLiteral("Folder1"), QStringLiteral("Folder2")};
    images.made = true;
}

// A nonzero parent must exist, because operator[] does not check.
QList<quint32>& TreeData::siblingsOf(quint32 parent) {
    if (parent) return nodes[parent].children;
    return roots;
}

// An unknown parent falls back to the roots.
const QList<quint32>& TreeData::siblings(quint32 parent) const {
    if (const TreeNode* n = parent ? nodes.find(parent) : nullptr) return n->children;
    return roots;
}

void TreeNodes::insert(TreeNode node) {
    // Places between the last node and this one stay empty.
    slots_.resize(qsizetype(node.uid - base_));
    slots_.append(std::move(node));
}

void TreeNodes::remove(quint32 uid) {
    // Blanks the slot; empty slots at the end are dropped.
    if (TreeNode* n = find(uid)) *n = TreeNode();
    // Empty places at the end are let go.
    while (!slots_.isEmpty() && !slots_.last().uid) slots_.removeLast();
}

void TreeNodes::clear(quint32 nextUid) {
    // The array restarts at nextUid, so uids are never reused.
    slots_.clear();
    base_ = nextUid;
}

void TreeData::renumber(quint32 parent) {
    const QList<quint32>& list = siblings(parent);
    for (int i = 0; i < list.size(); ++i) nodes[list[i]].row = i;
}

// An unknown parent makes the node a root. A path already present leaves the new node without a
// key. A sorted parent places the child after any siblings with an equal text and renumbers them.
// Otherwise the child is appended to the sibling list before the table insert, because that insert
// may move the parent node and invalidate the list reference.
quint32 TreeData::add(quint32 parent, const QString& text, int image) {
    const TreeNode* above = parent ? nodes.find(parent) : nullptr;
    if (!above) parent = 0;
    TreeNode n;
    n.uid = nextUid++;
    n.parent = parent;
    n.text = text;
    n.image = image;
    const QString key = parent ? path(parent, text) : text;
    // One look-up: a new key takes the place made for it.
    const qsizetype before = keys.size();
    quint32& place = keys[key];
    if (keys.size() > before) {
        place = n.uid;
        n.key = key;
    }
    const bool sorted = above && above->sorted;
    const quint32 uid = n.uid;
    if (sorted) {
        nodes.insert(std::move(n));
        QList<quint32>& again = siblingsOf(parent);
        // Needs the siblings already in text order.
        auto pos = std::upper_bound(again.begin(), again.end(), text,
                                    [this](const QString& t, quint32 u) { return t < nodes.value(u).text; });
        again.insert(pos, uid);
        renumber(parent);
    } else {
        // The siblings' list lies in the parent's node: the new node goes into the
        // table (which may move the nodes) only after it is appended there.
        QList<quint32>& again = siblingsOf(parent);
        n.row = int(again.size());
        again.append(uid);
        nodes.insert(std::move(n));
    }
    order.append(uid);
    // The index is updated in place only while it is clean; the value is the 1-based position just
    // appended.
    if (!indexDirty_) index_.insert(uid, int(order.size()));
    return uid;
}

void TreeData::remove(quint32 uid) {
    const TreeNode* found = nodes.find(uid);
    if (!found) return;
    // The children are copied, because each recursive removal edits the parent's list.
    const QList<quint32> children = found->children;
    for (quint32 c : children) remove(c);
    // The node is copied before its slot is blanked.
    const TreeNode n = nodes.value(uid);
    nodes.remove(uid);
    if (!n.key.isEmpty()) keys.remove(n.key);
    siblingsOf(n.parent).removeOne(uid);
    renumber(n.parent);
    order.removeOne(uid);
    if (selected == uid) selected = 0;
    // The adding-order index is rebuilt at the next indexOf.
    indexDirty_ = true;
}

void TreeData::clear() {
    nodes.clear(nextUid);
    order.clear();
    roots.clear();
    keys.clear();
    selected = 0;
    index_.clear();
    indexDirty_ = false;
}

// Rebuilds the index lazily; a removed node gives 0.
int TreeData::indexOf(quint32 uid) const {
    if (indexDirty_) {
        index_.clear();
        for (int i = 0; i < order.size(); ++i) index_.insert(order[i], i + 1);
        indexDirty_ = false;
    }
    return index_.value(uid);
}

QString TreeData::path(quint32 uid) const {
    const TreeNode* it = nodes.find(uid);
    if (!it) return QString();
    if (!it->parent) return it->text;  // a root: its text as it is, shared
    return joinedPath(uid, {}, false);
}

QString TreeData::path(quint32 uid, QStringView child) const { return joinedPath(uid, child, true); }

QString TreeData::joinedPath(quint32 uid, QStringView child, bool withChild) const {
    // Collects the texts from the node up to its root, then writes them in reverse with
    // separators. A root "A" with child "B" and child text "C" gives "A\B\C".
    QVarLengthArray<QStringView, 8> parts;  // from the node up
    if (withChild) parts.append(child);
    qsizetype size = child.size();
    for (const TreeNode* it = nodes.find(uid); it; it = nodes.find(it->parent)) {
        parts.append(it->text);
        size += it->text.size() + separator.size();
        if (!it->parent) break;
    }
    QString out;
    out.reserve(size);
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        out += parts[i];
        if (i) out += separator;
    }
    return out;
}

void TreeData::sortChildren(quint32 parent) {
    QList<quint32>& list = siblingsOf(parent);
    // A stable sort keeps siblings with an equal text in adding order.
    std::stable_sort(list.begin(), list.end(),
                     [this](quint32 a, quint32 b) { return nodes.value(a).text < nodes.value(b).text; });
    renumber(parent);
}

bool TreeData::shown(quint32 uid) const {
    // Any collapsed ancestor hides the node; a node that does not exist is not shown.
    for (quint32 p = nodes.value(uid).parent; p; p = nodes.value(p).parent) {
        if (!nodes.value(p).expanded) return false;
    }
    return nodes.contains(uid);
}

// ---------------------------------------------------------------- toolbars, panels

int ToolbarData::indexOfKey(const QString& key) const {
    // An empty key never matches.
    for (int i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].key.isEmpty() && buttons[i].key == key) return i;
    }
    return -1;
}

QString Panel::shown() const {
    // Styles 5 and 6 read the clock on each call; style 4 and any other style show the text.
    switch (style) {
    case 1: return QStringLiteral("CAPS");
    case 2: return QStringLiteral("NUM");
    case 3: return QStringLiteral("INS");
    case 5: return QTime::currentTime().toString(QStringLiteral("H:mm"));
    case 6: return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    case 7: return QStringLiteral("KANA");
    default: return text;
    }
}

// ---------------------------------------------------------------- grids

void GridData::resize(int newRows, int newCols) {
    // The grid is at least 1×1. Overlapping cells keep their place, so 5×4 to 3×6 keeps rows 0–2
    // and columns 0–3. New widths become 64 and new heights 18. Formats outside the grid are
    // dropped; a format's key holds the row in its high 32 bits. The current cell and the
    // selection are clamped into the grid.
    newRows = std::max(1, newRows);
    newCols = std::max(1, newCols);
    if (newRows == rows && newCols == cols) return;
    QVector<QString> fresh(qsizetype(newRows) * newCols);
    const int keepRows = std::min(rows, newRows), keepCols = std::min(cols, newCols);
    for (int r = 0; r < keepRows; ++r) {
        for (int c = 0; c < keepCols; ++c) fresh[r * newCols + c] = std::move(cells[r * cols + c]);
    }
    cells = std::move(fresh);
    widths.resize(newCols, 64);
    heights.resize(newRows, 18);
    for (auto it = formats.begin(); it != formats.end();) {
        const int r = int(it.key() >> 32), c = int(quint32(it.key()));
        if (r >= newRows || c >= newCols) it = formats.erase(it);
        else ++it;
    }
    rows = newRows;
    cols = newCols;
    row = std::min(row, rows - 1);
    col = std::min(col, cols - 1);
    rowSel = std::min(rowSel, rows - 1);
    colSel = std::min(colSel, cols - 1);
}

QString GridData::table(int r0, int c0, int r1, int c1) const {
    // Measured first, so that the text is made once (items that need
    // escaping make it grow a little).
    qsizetype size = 0;
    // Rows and columns past the grid are clipped. Each row reserves 2 for CR LF and each cell 1
    // for its comma.
    for (int r = r0; r <= r1 && r < rows; ++r) {
        size += 2;
        for (int c = c0; c <= c1 && c < cols; ++c) size += 1 + cells[r * cols + c].size();
    }
    QString out;
    out.reserve(size);
    for (int r = r0; r <= r1 && r < rows; ++r) {
        if (r > r0) out += kCrLf;
        for (int c = c0; c <= c1 && c < cols; ++c) {
            if (c > c0) out += u',';
            appendEscapedListItem(out, cells[r * cols + c]);
        }
    }
    return out;
}

}  // namespace vks::gui
