// 追加 into the extended controls: list items and columns, tree nodes with
// their folders, toolbar buttons, tabs, status-bar panels and grid rows.
#include <algorithm>

#include "engine/vks.h"
#include "gui/extended_words.h"
#include "language/lists.h"
#include "language/statement.h"

namespace vks::gui {

namespace {

// Returns null when the object is gone or has no item data.
ControlItems* itemsOf(GuiObjects& o, ObjId id) {
    const ObjectRecord* r = o.record(id);
    return r ? r->items.get() : nullptr;
}

// Either line-break character counts, so CR LF, lone LF and lone CR texts are all taken as tables.
bool hasLineBreak(const QString& t) { return t.contains(u'\n') || t.contains(u'\r'); }

// A caption of "-" makes a separator and ignores the picture. A picture that cannot be added to
// the image list (index 0) appends nothing. The tooltip starts as the caption.
void addToolbarButton(GuiObjects& o, ObjId id, ControlItems& items, const QString& caption, const QString& picture) {
    ToolbarData& t = items.toolbar;
    ToolButton b;
    if (caption == u"-") {
        b.separator = true;
    } else {
        if (!picture.trimmed().isEmpty()) {
            b.image = t.images.add(picture);
            if (b.image == 0) return;
        }
        b.caption = caption;
        b.tip = caption;
        // A caption given twice leaves the later button without a key.
        if (t.indexOfKey(caption) < 0) b.key = caption;
    }
    t.buttons.append(b);
    o.backend().itemsChanged(id, ItemChange::Appended, t.buttons.size() - 1);
}

// The listed words make special panels with a fixed style number. Any other text becomes a plain
// text panel.
void addPanel(GuiObjects& o, ObjId id, ControlItems& items, const QString& item) {
    Panel p;
    if (item == u"大文字ロック") p.style = 1;
    else if (item == u"テンキーロック") p.style = 2;
    else if (item == u"インサートキー") p.style = 3;
    else if (item == u"時間") p.style = 5;
    else if (item == u"日付") p.style = 6;
    else if (item == u"カナロック") p.style = 7;
    else p.text = item;
    items.status.panels.append(p);
    o.backend().itemsChanged(id, ItemChange::Appended, items.status.panels.size() - 1);
}

// Writes the list values into the current row from the current column, growing the columns to fit.
// The grid gains one row only when the current row is the last one. For example, with 3 rows,
// current row 2 and column 1, "a,b,c" resizes to 4 rows and at least 4 columns, fills row 2 from
// column 1 to 3, and moves the current cell to row 3.
void addGridRow(GuiObjects& o, ObjId id, ControlItems& items, const QString& item) {
    GridData& g = items.grid;
    const QStringList values = listItems(item);
    const int col = g.col;
    const bool last = g.row == g.rows - 1;
    g.resize(g.rows + (last ? 1 : 0), std::max(g.cols, col + int(values.size())));
    for (int j = 0; j < values.size(); ++j) g.setCell(g.row, col + j, values[j]);
    setCurrentCell(g, col, g.rows - 1);
    o.backend().itemsChanged(id, ItemChange::Reset, 0);
}

}  // namespace

// Reserves one slot per separator plus one, for any of the three comma forms; forEachListItem does
// the actual splitting. Empty text gives an empty list.
QStringList listItems(QStringView text) {
    if (text.isEmpty()) return {};
    qsizetype count = 1;
    for (QChar c : text) count += c == u',' || c == u'、' || c == u'，';
    QStringList parts;
    parts.reserve(count);
    forEachListItem(text, [&parts](QString item) { parts.append(std::move(item)); });
    return parts;
}

// Text without any comma form avoids the splitting pass, but is still unescaped as one item.
QStringList listItems(const QString& text) {
    for (QChar c : text) {
        if (c == u',' || c == u'、' || c == u'，') return listItems(QStringView(text));
    }
    if (text.isEmpty()) return {};
    return {unescapeListItem(text)};  // one value: the text itself, shared
}

// Counts lines exactly as forEachTableLine yields them, so the reserve in addListViewItems matches
// the rows appended.
qsizetype tableLineCount(QStringView text) {
    qsizetype n = 0;
    forEachTableLine(text, [&n](QStringView) { ++n; });
    return n;
}

// Uses one of three modes. Several items with line breaks are table lines, each cut into row and
// sub-items. Several items without line breaks are list items, each row taking its text as key. A
// single item is one line. A picture that fails in the large list aborts the whole add. The
// backend hears of an append only when rows were added, starting at the first new index.
void addListViewItems(GuiObjects& o, ObjId id, const QString& text, const QString& picture, bool several) {
    ControlItems* items = itemsOf(o, id);
    if (!items) return;
    ListViewData& l = items->list;
    int large = 0, small = 0;
    if (!picture.trimmed().isEmpty()) {
        // Both lists take the picture, or neither does.
        large = l.large.add(picture);
        if (large == 0) return;
        small = l.small.add(picture);
    }
    const int first = int(l.rows.size());
    if (several && hasLineBreak(text)) {
        // Each line is cut straight into its row.
        l.rows.reserve(l.rows.size() + tableLineCount(text));
        forEachTableLine(text, [&](QStringView line) { l.appendLine(line, large, small); });
    } else if (several) {
        for (const QString& value : listItems(text)) {
            ListRow r;
            r.text = value;
            r.key = value;
            r.large = large;
            r.small = small;
            l.append(std::move(r));
        }
    } else {
        l.appendLine(text, large, small);
    }
    if (l.rows.size() > first) o.backend().itemsChanged(id, ItemChange::Appended, first);
}

void addTreeNodes(GuiObjects& o, ObjId id, const QString& parentKey, const QString& text, const QString& picture,
                  bool several) {
    ControlItems* items = itemsOf(o, id);
    if (!items) return;
    TreeData& t = items->tree;
    int image = 0;
    if (!picture.trimmed().isEmpty()) {
        image = t.images.add(picture);
        if (image == 0) return;
    }
    const int first = int(t.order.size());
    quint32 parent = 0;
    // A key that is not present gives node 0. Only a single add reports this as an error. With
    // several items, the missing key is still used as a folder prefix below.
    if (!parentKey.isEmpty()) {
        parent = t.keys.value(parentKey);
        if (!parent && !several) {
            o.engine().reportError(108, Icon::Error, parentKey);
            return;
        }
    }
    if (!several) {
        t.add(parent, text, image);
    } else {
        const QString sep = t.separator;
        for (const QString& value : listItems(text)) {
            // Each value is split at its last separator. For example, with separator "\",
            // "a\b\c.txt" has the folders "a\b" and the file "c.txt". The folders "a" and "a\b"
            // are looked up by path or created with image 1, and c.txt goes under "a\b". A value
            // that ends in the separator only makes folders.
            const qsizetype cut = value.lastIndexOf(sep);
            QString folders = cut >= 0 ? value.left(cut) : QString();
            const QString file = cut >= 0 ? value.mid(cut + sep.size()) : value;
            if (!parentKey.isEmpty()) folders = folders.isEmpty() ? parentKey : parentKey + sep + folders;
            quint32 folder = 0;
            if (!folders.isEmpty() && !folders.contains(sep)) {
                // One folder: its name is its path.
                folder = t.keys.value(folders);
                if (!folder) folder = t.add(0, folders, 1);
            } else if (!folders.isEmpty()) {
                QString step;
                for (const QString& name : folders.split(sep)) {
                    step = step.isEmpty() ? name : step + sep + name;
                    quint32 node = t.keys.value(step);
                    if (!node) {
                        node = t.add(folder, name, 1);
                        // A step that could not take its path as key is still the folder.
                    }
                    folder = node;
                }
            }
            if (!file.isEmpty()) t.add(folder, file, image);
        }
    }
    // A few new nodes are shown one by one (in the order made, parents first);
    // many at once are shown anew in one go.
    const qsizetype added = t.order.size() - first;
    // Above 64 new nodes, one Reset is sent instead of one append per node.
    if (added > 64) {
        o.backend().itemsChanged(id, ItemChange::Reset, 0);
    } else {
        for (qsizetype i = first; i < t.order.size(); ++i) o.backend().itemsChanged(id, ItemChange::Appended, t.order[i]);
    }
}

// Returns false only when the object has no item data or is not an extended kind. A request that
// adds nothing still returns true. The items are held in a local shared_ptr so they outlive any
// record change during the backend calls.
bool addToControl(GuiObjects& o, ObjId id, const AddRequest& request) {
    const ObjectRecord* r = o.record(id);
    if (!r || !r->items) return false;
    const std::shared_ptr<ControlItems> items = r->items;
    const QString as = trimSpaces(request.as);
    switch (r->kind) {
    case Kind::ListView: {
        ListViewData& l = items->list;
        if (as == u"カラム" || as == u"見出し") {
            ListColumn k;
            k.text = request.items;
            // A caption already used by a column gives the new column an empty key, so key lookups
            // keep finding the first one.
            k.key = l.columnOf(request.items) < 0 ? request.items : QString();
            k.order = int(l.columns.size());
            l.columns.append(k);
            o.backend().itemsChanged(id, ItemChange::Settings, 0);
        } else if (as == u"大きい絵" || as == u"小さい絵") {
            (as == u"大きい絵" ? l.large : l.small).add(request.items);
            o.backend().itemsChanged(id, ItemChange::Settings, 0);
        } else {
            addListViewItems(o, id, request.items, request.with, request.many);
        }
        return true;
    }
    case Kind::TreeView:
        if (as == u"絵") {
            items->tree.images.add(request.items);
            return true;
        }
        addTreeNodes(o, id, request.position, request.items, request.with, request.many);
        return true;
    case Kind::Toolbar:
        if (request.many) {
            for (const QString& caption : listItems(request.items)) addToolbarButton(o, id, *items, caption, request.with);
        } else {
            addToolbarButton(o, id, *items, request.items, request.with);
        }
        return true;
    case Kind::Tab: {
        // When the host form is used, tab adds are accepted but change nothing.
        if (o.engine().usesHostForm) return true;
        TabData& t = items->tabs;
        const QStringList captions = request.many ? listItems(request.items) : QStringList{request.items};
        for (const QString& caption : captions) t.tabs.append(TabItem{caption, {}, {}});
        // The first tab becomes selected as soon as one exists, if none was selected.
        if (t.selected < 0 && !t.tabs.isEmpty()) t.selected = 0;
        o.backend().itemsChanged(id, ItemChange::Reset, 0);
        return true;
    }
    case Kind::StatusBar:
        if (request.many) {
            for (const QString& item : listItems(request.items)) addPanel(o, id, *items, item);
        } else {
            addPanel(o, id, *items, request.items);
        }
        return true;
    case Kind::Grid:
        if (request.many) {
            GridData& g = items->grid;
            // Several items are written as a table starting at the current cell rather than
            // appended as rows.
            writeTable(g, g.row, g.col, request.items);
            o.backend().itemsChanged(id, ItemChange::Reset, 0);
        } else {
            addGridRow(o, id, *items, request.items);
        }
        return true;
    default:
        return false;
    }
}

// n is 1-based. A list view checks it against its row count, and a tree view's at(n) gives 0 for
// no node. Other kinds, and out-of-range numbers, are ignored without a notification.
void removeControlItem(GuiObjects& o, ObjId id, int n) {
    const ObjectRecord* r = o.record(id);
    if (!r || !r->items) return;
    if (r->kind == Kind::ListView) {
        ListViewData& l = r->items->list;
        if (n < 1 || n > l.rows.size()) return;
        l.removeAt(n - 1);
    } else if (r->kind == Kind::TreeView) {
        TreeData& t = r->items->tree;
        const quint32 uid = t.at(n);
        if (!uid) return;
        t.remove(uid);
    } else {
        return;
    }
    o.backend().itemsChanged(id, ItemChange::Reset, 0);
}

}  // namespace vks::gui
