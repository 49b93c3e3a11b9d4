// Property words of the extended controls and the words that address one
// item inside them: "N番目の", "選択の" or a key and "の" in front of the
// item's word (リストビュー1の「りんご」の内容, ツリービュー1の選択の展開).
#include "gui/extended_words.h"

#include <algorithm>
#include <utility>

#include "engine/vks.h"
#include "gui/kinds.h"
#include "language/brackets.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/statement.h"
#include "language/value_tables.h"

namespace vks::gui {
namespace {

// Some words read as True/False text while flags read through Ctx::flag give 1/0; scripts see the
// two forms separately.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
QString trueFalse(bool on) { return on ? kTrue : kFalse; }
QString num(double n) { return formatNumber(n); }

// Turns UTF-16 literals into a word list whose positions are the stored numbers.
QStringList words(std::initializer_list<const char16_t*> list) {
    QStringList out;
    for (const char16_t* w : list) out.append(QString::fromUtf16(w));
    return out;
}

// A word of a list or a number: the word as written first (some words are
// also names of functions), then its value.
int wordOrNumber(const SetValue& v, const QStringList& list) {
    // For example, a raw 「詳細」 is stripped to 詳細 and found at index 3 of viewWords. Only when the
    // written word is not in the list does the evaluated value decide, through wordToIndex.
    QString raw = trimSpaces(v.raw);
    if (raw.size() >= 2 && raw.front() == u'「' && raw.back() == u'」') raw = raw.mid(1, raw.size() - 2);
    if (const qsizetype at = list.indexOf(raw); at >= 0) return int(at);
    return wordToIndex(v.value, list);
}

QString wordOf(int n, const QStringList& list) { return indexToWord(n, list); }

// State for one read or set. quiet only suppresses unknown-word reports. setting is true for sets.
// Handlers return an empty string for a handled word and nullopt for a word they do not know.
struct Ctx {
    GuiObjects& o;
    VKS& e;
    ObjId id;
    ControlItems& it;
    bool quiet;
    void changed(ItemChange c, qint64 index = 0) { o.backend().itemsChanged(id, c, index); }
    bool setting;
    // An item address names an existing control, so a missing item is
    // reported also on reads that are otherwise quiet. A set is always read
    // first (to tell a property from other text), which has reported it.
    void missing(const QString& address) {
        if (!setting) e.reportError(108, Icon::Error, address);
    }
    // A yes/no setting, read as 1/0.
    std::optional<QString> flag(bool& f, const SetValue* v) {
        if (!v) return QString::number(f ? 1 : 0);
        f = v->on();
        changed(ItemChange::Settings);
        return QString();
    }
    void unknown(const QString& word) {
        if (!quiet) e.reportError(102, Icon::Information, word);
    }
};

// An item address in front of a word: "N番目", "選択" or a key (evaluated).
struct Address {
    enum Form { Number, Selected, Key } form = Key;
    int number = 0;
    QString key, written, word;
};

// Cuts "ADDRESS の WORD" at the first "の" outside 「」; false without one.
bool splitAddress(VKS& e, const QString& text, Address* a) {
    const qsizetype no = findFirstOutside(text, u"の", kListBrackets);
    if (no <= 1) return false;
    a->written = trimSpaces(text.left(no - 1));
    a->word = trimSpaces(text.mid(no));
    if (a->written.endsWith(u"番目")) {
        a->form = Address::Number;
        a->number = toInt32(toNumber(e.evalArg(a->written.chopped(2))));
        a->written = QString::number(a->number);
    } else if (a->written == u"選択") {
        a->form = Address::Selected;
    } else {
        a->form = Address::Key;
        a->key = e.evalArg(a->written);
        a->written = a->key;
    }
    return true;
}

// Tab strips and status bars: "N番目の WORD" only.
bool splitNumbered(VKS& e, const QString& text, int* n, QString* word) {
    const qsizetype at = text.indexOf(u"番目の");
    if (at <= 0) return false;
    *n = toInt32(toNumber(e.evalArg(text.left(at))));
    *word = trimSpaces(text.mid(at + 3));
    return true;
}

// The label-edit words of list and tree views.
std::optional<QString> labelEditWord(Ctx& c, const QString& w, const SetValue* v, bool& autoEdit) {
    if (w == u"ラベル編集") {
        // 1: edited by the user's click; any other number: only by the script.
        if (!v) return QString::number(autoEdit ? 1 : 0);
        autoEdit = v->whole() == 1;
        c.changed(ItemChange::Settings);
        return QString();
    }
    if (w == u"ラベル編集後") return v ? QString() : c.o.labelEditText;
    if (w == u"ラベル編集中止") {
        if (!v) return QString::number(c.o.labelEditCancel);
        c.o.labelEditCancel = v->whole();
        return QString();
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- list views

const QStringList& viewWords() {
    static const QStringList w = words({u"大きいアイコン", u"小さいアイコン", u"一覧", u"詳細"});
    return w;
}
const QStringList& alignWords() {
    static const QStringList w = words({u"左", u"右", u"中央"});
    return w;
}

// Gives a 0-based row or -1. For the selected form it returns l.selected, which is -1 when nothing
// is selected.
int rowOf(Ctx& c, const Address& a) {
    ListViewData& l = c.it.list;
    switch (a.form) {
    case Address::Number: return a.number >= 1 && a.number <= l.rows.size() ? a.number - 1 : -1;
    case Address::Selected: return l.selected;
    case Address::Key: return l.rowOfKey(a.key);
    }
    return -1;
}

// The selected form has no meaning for columns and always gives -1.
int columnOf(Ctx& c, const Address& a) {
    const ListViewData& l = c.it.list;
    if (a.form == Address::Number) return a.number >= 1 && a.number <= l.columns.size() ? a.number - 1 : -1;
    if (a.form == Address::Key) return l.columnOf(a.key);
    return -1;
}

// 順番 and 表示項目 both read the 1-based display order, but only 順番 can be set. For example, with
// orders A0, B1, C2, D3, setting A's 順番 to 3 gives B0, C1, A2, D3.
std::optional<QString> columnWord(Ctx& c, int col, const QString& w, const SetValue* v) {
    ListColumn& k = c.it.list.columns[col];
    if (w == u"順番" || w == u"表示項目") {
        if (!v) return num(k.order + 1);
        if (w == u"順番") {
            // The other columns keep their relative order around the moved one.
            const int to = std::clamp(v->whole() - 1, 0, int(c.it.list.columns.size()) - 1);
            const int from = k.order;
            for (ListColumn& other : c.it.list.columns) {
                if (other.order > from) --other.order;
                if (other.order >= to) ++other.order;
            }
            k.order = to;
            c.changed(ItemChange::Settings);
        }
        return QString();
    }
    if (w == u"内容") {
        if (!v) return k.text;
        k.text = v->value;
    } else if (w == u"幅") {
        if (!v) return num(k.width);
        // A negative width is ignored, but the settings notification is still sent.
        if (v->whole() >= 0) k.width = v->whole();
    } else if (w == u"表示位置") {
        if (!v) return wordOf(k.align, alignWords());
        const int a = wordOrNumber(*v, alignWords());
        // An alignment outside 0 to 2 is ignored, but the word still counts as handled.
        if (a >= 0 && a <= 2) k.align = a;
    } else {
        c.unknown(w);
        return QString();
    }
    c.changed(ItemChange::Settings);
    return QString();
}

std::optional<QString> listItemWord(Ctx& c, const Address& a, const SetValue* v) {
    ListViewData& l = c.it.list;
    QString w = a.word;
    // Column words: "N番目の見出しの幅", "「key」のカラムの内容".
    if (w.startsWith(u"見出しの") || w.startsWith(u"カラムの")) {
        const int col = columnOf(c, a);
        if (col < 0) {
            c.missing(a.written);
            return QString();
        }
        // The four-character "見出しの" or "カラムの" prefix is removed, leaving the column's own word.
        return columnWord(c, col, w.mid(4), v);
    }
    const int row = rowOf(c, a);
    if (row < 0) {
        // Nothing selected reads as no item rather than as a missing word.
        if (a.form == Address::Selected && !v && (w == u"チェック" || w == u"番号" || w == u"内容"))
            return QStringLiteral("0");
        c.missing(a.written);
        return QString();
    }
    ListRow& r = l.rows[row];
    if (w == u"番号") return v ? QString() : num(row + 1);
    if (w == u"内容") {
        if (!v) return r.text;
        r.text = v->value;
    } else if (w == u"チェック") {
        if (!v) return QString::number(r.checked ? 1 : 0);
        r.checked = v->on();
    } else if (w == u"大きいアイコン" || w == u"小さいアイコン") {
        const bool large = w == u"大きいアイコン";
        if (!v) return num(large ? r.large : r.small);
        // A picture that cannot be added (index 0) leaves the row unchanged and sends no
        // notification.
        const int index = (large ? l.large : l.small).add(v->value);
        if (index == 0) return QString();
        (large ? r.large : r.small) = index;
    } else if (w == u"太字") {
        if (!v) return trueFalse(r.look().bold);
        r.editLook().bold = v->on();
    } else if (w == u"色") {
        // A negative colour means none was set, and it reads as 0.
        if (!v) return colorToText(r.look().color < 0 ? 0 : r.look().color);
        r.editLook().color = colorOf(c.e, v->raw);
    } else if (w == u"隠し表示") {
        if (!v) return trueFalse(r.look().ghost);
        r.editLook().ghost = v->on();
    } else if (w == u"ヒント") {
        if (!v) return r.look().tip;
        r.editLook().tip = v->value;
    } else if (w == u"情報") {
        if (!v) return r.look().tag;
        r.editLook().tag = v->value;
    } else if (w == u"全内容") {
        if (!v) return l.rowText(row);
        // The list is split so that its first item becomes the row text and the rest become the
        // sub-items.
        l.setRowText(row, listItems(v->value));
    } else {
        c.unknown(w);
        return QString();
    }
    c.changed(ItemChange::Changed, row);
    return QString();
}

void selectRow(Ctx& c, int row) {
    c.it.list.selected = row;
    c.changed(ItemChange::Selection);
}

// Every row of a list view as ListViewData::rowText gives it, CR LF between
// rows, written into one text.
QString tableText(const ListViewData& l) {
    const qsizetype columns = l.columns.isEmpty() ? -1 : l.columns.size() - 1;
    // Measured first, so that the text is made once (items that need
    // escaping make it grow a little).
    qsizetype size = 0;
    for (const ListRow& r : l.rows) {
        const qsizetype n = columns < 0 ? r.sub.size() : columns;
        size += 2 + r.text.size() + n;
        for (qsizetype k = 0; k < n && k < r.sub.size(); ++k) size += r.sub[k].size();
    }
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < l.rows.size(); ++i) {
        const ListRow& r = l.rows[i];
        if (i) out += kCrLf;
        appendEscapedListItem(out, r.text);
        const qsizetype n = columns < 0 ? r.sub.size() : columns;
        for (qsizetype k = 0; k < n; ++k) {
            out += u',';
            if (k < r.sub.size()) appendEscapedListItem(out, r.sub[k]);
        }
    }
    return out;
}

std::optional<QString> listViewWord(Ctx& c, const QString& w, const SetValue* v) {
    ListViewData& l = c.it.list;
    Address a;
    // Any word with a の outside 「」 is treated as an item address before the view words below are
    // tried.
    if (splitAddress(c.e, w, &a)) return listItemWord(c, a, v);
    auto flag = [&](bool& f) { return c.flag(f, v); };
    if (w == u"見た目" || w == u"スタイル") {
        if (!v) return wordOf(l.view, viewWords());
        const int view = wordOrNumber(*v, viewWords());
        if (view >= 0 && view <= 3) l.view = view;
        c.changed(ItemChange::Settings);
        return QString();
    }
    // Always reads なし; a set is accepted and ignored.
    if (w == u"整列") return v ? QString() : QStringLiteral("なし");
    if (w == u"行全体選択") return flag(l.fullRow);
    if (w == u"補助線") return flag(l.gridLines);
    if (w == u"自動選択") return flag(l.hoverSelect);
    if (w == u"強調表示") return flag(l.hotTrack);
    if (w == u"フラットスクロールバー") return flag(l.flatScroll);
    if (w == u"カラム表示") return flag(l.headers);
    if (w == u"カラム調整") return flag(l.reorder);
    if (w == u"チェックボックス") return flag(l.checkboxes);
    if (auto edit = labelEditWord(c, w, v, l.autoEdit)) return edit;
    if (w == u"内容") {
        if (!v) return l.selected >= 0 ? l.rows[l.selected].text : QStringLiteral("0");
        // The value is first looked up as a key, then as the first row with that text. A value
        // that matches nothing leaves the selection as it was.
        int row = l.rowOfKey(v->value);
        for (int i = 0; row < 0 && i < l.rows.size(); ++i) {
            if (l.rows[i].text == v->value) row = i;
        }
        if (row >= 0) selectRow(c, row);
        return QString();
    }
    if (w == u"番号") {
        // Reads 0 when nothing is selected. Setting 0 clears the selection, and other out-of-range
        // numbers are ignored.
        if (!v) return num(l.selected + 1);
        const int n = v->whole();
        if (n >= 1 && n <= l.rows.size()) selectRow(c, n - 1);
        else if (n == 0) selectRow(c, -1);
        return QString();
    }
    if (w == u"チェック") {
        if (!v) return l.selected >= 0 ? QString::number(l.rows[l.selected].checked ? 1 : 0) : QStringLiteral("0");
        if (l.selected >= 0) {
            l.rows[l.selected].checked = v->on();
            c.changed(ItemChange::Changed, l.selected);
        }
        return QString();
    }
    if (w == u"透明色") {
        if (!v) return QString::number(l.small.mask);
        // Can only be set after one of the image lists has been made; otherwise an information
        // message is reported. A read shows the small list's mask.
        if (!l.large.made && !l.small.made) {
            c.e.reportError(QStringLiteral("画像を追加してから変更してください"), Icon::Information);
            return QString();
        }
        l.large.mask = l.small.mask = colorOf(c.e, v->raw);
        c.changed(ItemChange::Settings);
        return QString();
    }
    if (w == u"全内容") return v ? QString() : l.selected >= 0 ? l.rowText(l.selected) : QStringLiteral("0");
    if (w == u"一覧") {
        if (!v) return tableText(l);
        // The rows are replaced by the new text, which is added as several items, so line breaks
        // make table rows.
        l.clear();
        c.changed(ItemChange::Reset);
        addListViewItems(c.o, c.id, v->value, QString(), true);
        return QString();
    }
    if (w == u"カラム一覧") {
        // The columns are rebuilt in list order, so the display order restarts at 0, 1, 2 and so
        // on.
        if (!v) {
            QStringList out;
            for (const ListColumn& k : l.columns) out.append(escapeListItem(k.text));
            return out.join(u',');
        }
        l.columns.clear();
        for (const QString& text : listItems(v->value)) {
            ListColumn k;
            k.text = text;
            k.key = l.columnOf(text) < 0 ? text : QString();
            k.order = int(l.columns.size());
            l.columns.append(k);
        }
        c.changed(ItemChange::Settings);
        return QString();
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- tree views

quint32 nodeOf(Ctx& c, const Address& a) {
    const TreeData& t = c.it.tree;
    switch (a.form) {
    case Address::Number: return t.at(a.number);
    case Address::Selected: return t.selected;
    case Address::Key: return t.keys.value(a.key);
    }
    return 0;
}

std::optional<QString> nodeWord(Ctx& c, const Address& a, const SetValue* v) {
    TreeData& t = c.it.tree;
    const quint32 uid = nodeOf(c, a);
    const QString& w = a.word;
    // Checks for an existing node rather than just a nonzero id, so a stale selection or key also
    // counts as missing.
    if (!t.nodes.contains(uid)) {
        if (a.form == Address::Selected && !v && (w == u"内容" || w == u"番号" || w == u"チェック"))
            return QStringLiteral("0");
        c.missing(a.written);
        return QString();
    }
    TreeNode& n = t.nodes[uid];
    // Tree yes/no words read as True/False, while the list view's チェック reads 1/0.
    auto yesNo = [&](bool& f) -> std::optional<QString> {
        if (!v) return trueFalse(f);
        f = v->on();
        c.changed(ItemChange::Changed, uid);
        return QString();
    };
    if (w == u"内容") {
        if (!v) return n.text;
        n.text = v->value;
    } else if (w == u"番号") {
        return v ? QString() : num(t.indexOf(uid));
    } else if (w == u"チェック") {
        return yesNo(n.checked);
    } else if (w == u"絵") {
        if (!v) return num(n.image);
        const int index = t.images.add(v->value);
        if (index == 0) return QString();
        n.image = index;
    } else if (w == u"太字") {
        return yesNo(n.bold);
    } else if (w == u"背景" || w == u"色") {
        const qint32 colour = w == u"色" ? n.look().color : n.look().back;
        // When no colour is set, the text colour reads 0 and the background reads 0xFFFFFF.
        if (!v) return colorToText(colour >= 0 ? colour : w == u"色" ? 0 : 0xFFFFFF);
        (w == u"色" ? n.editLook().color : n.editLook().back) = colorOf(c.e, v->raw);
    } else if (w == u"情報") {
        if (!v) return n.look().tag;
        n.editLook().tag = v->value;
    } else if (w == u"パス") {
        return v ? QString() : t.path(uid);
    } else if (w == u"展開") {
        if (!v) return trueFalse(n.expanded);
        n.expanded = v->on();
    } else if (w == u"個数") {
        return v ? QString() : num(n.children.size());
    } else if (w == u"表示") {
        if (!v) return trueFalse(t.shown(uid));
        // Shown: every folder above it opens.
        if (v->on()) {
            for (quint32 p = n.parent; t.nodes.contains(p); p = t.nodes.value(p).parent) {
                t.nodes[p].expanded = true;
                c.changed(ItemChange::Changed, p);
            }
        }
        return QString();
    } else if (w == u"並び替え") {
        if (!v) return trueFalse(n.sorted);
        n.sorted = v->on();
        // Turning sorting on sorts the children once and resets the view. Turning it off only
        // records the flag.
        if (n.sorted) {
            t.sortChildren(uid);
            c.changed(ItemChange::Reset);
            return QString();
        }
    } else if (w == u"親") {
        if (v) return QString();
        // Walks up to the topmost ancestor and returns its path, which is the node's own path when
        // the node is top-level.
        quint32 root = uid;
        while (t.nodes.value(root).parent) root = t.nodes.value(root).parent;
        return t.path(root);
    } else {
        c.unknown(w);
        return QString();
    }
    c.changed(ItemChange::Changed, uid);
    return QString();
}

// Rebuilds every key from the node's path in creation order. A path already taken leaves the later
// node with no key; for example, of two nodes whose path is "a\b", only the first keeps that key.
void rekey(TreeData& t) {
    t.keys.clear();
    for (quint32 uid : t.order) {
        const QString key = t.path(uid);
        TreeNode& n = t.nodes[uid];
        if (t.keys.contains(key)) {
            n.key.clear();
        } else {
            n.key = key;
            t.keys.insert(key, uid);
        }
    }
}

std::optional<QString> treeWord(Ctx& c, const QString& w, const SetValue* v) {
    TreeData& t = c.it.tree;
    Address a;
    if (splitAddress(c.e, w, &a)) return nodeWord(c, a, v);
    auto flag = [&](bool& f) { return c.flag(f, v); };
    if (w == u"内容" || w == u"選択") {
        // Reads the selected node's text, or "0" when none is selected. A set selects by key only,
        // and an unknown key is ignored.
        if (!v) return t.selected ? t.nodes.value(t.selected).text : QStringLiteral("0");
        if (const quint32 uid = t.keys.value(v->value)) {
            t.selected = uid;
            c.changed(ItemChange::Selection);
        }
        return QString();
    }
    if (w == u"チェック") {
        if (!v) return t.selected ? QString::number(t.nodes.value(t.selected).checked ? 1 : 0) : QStringLiteral("0");
        if (t.selected) {
            if (TreeNode* n = t.nodes.find(t.selected)) n->checked = v->on();
            c.changed(ItemChange::Changed, t.selected);
        }
        return QString();
    }
    if (w == u"番号") return v ? QString() : num(t.selected ? t.indexOf(t.selected) : 0);
    if (w == u"一覧") {
        if (!v) {
            // Only node texts are listed, comma-joined in creation order. The reserve allows one
            // comma per node plus the texts.
            qsizetype size = t.order.size();
            for (quint32 uid : t.order) size += t.nodes.value(uid).text.size();
            QString out;
            out.reserve(size);
            bool first = true;
            for (quint32 uid : t.order) {
                if (!std::exchange(first, false)) out += u',';
                if (const TreeNode* node = t.nodes.find(uid)) appendEscapedListItem(out, node->text);
            }
            return out;
        }
        // The tree is cleared and the value added as several items, so texts with the separator
        // build folders again.
        t.clear();
        c.changed(ItemChange::Reset);
        addTreeNodes(c.o, c.id, QString(), v->value, QString(), true);
        return QString();
    }
    if (w == u"強調表示") return flag(t.hotTrack);
    if (w == u"チェックボックス") return flag(t.checkboxes);
    if (w == u"行全体選択") return flag(t.fullRow);
    if (auto edit = labelEditWord(c, w, v, t.autoEdit)) return edit;
    if (w == u"区切り文字") {
        if (!v) return t.separator;
        // An empty separator is ignored. A new one re-keys every node, because keys are paths.
        if (v->value.isEmpty()) return QString();
        t.separator = v->value;
        rekey(t);
        return QString();
    }
    if (w == u"透明色") {
        if (!v) return QString::number(t.images.mask);
        t.images.mask = colorOf(c.e, v->raw);
        c.changed(ItemChange::Settings);
        return QString();
    }
    if (w == u"フォルダアイコン") {
        // Reads as empty. Each picture is tried in a throwaway ImageList, and only one that loads
        // is stored; up to two are taken from the arguments.
        if (!v) return QString();
        // Two picture texts: the closed and the open folder.
        const QStringList pair = c.e.splitFuncArgs(v->raw, true, 2);
        for (int i = 0; i < 2 && i < pair.size(); ++i) {
            const QString picture = pair[i].trimmed();
            if (picture.isEmpty()) continue;
            ImageList probe;
            if (probe.add(picture)) t.images.pictures[i] = picture;
        }
        c.changed(ItemChange::Reset);
        return QString();
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- toolbars

const QStringList& dockWords() {
    // Positions 0 to 4 are the Prop::Dock values. 1 to 4 follow the same order as the cases in
    // dockedRect.
    static const QStringList w = words({u"なし", u"上側", u"下側", u"左側", u"右側"});
    return w;
}

// Gives a 0-based button index or -1; the selected form always gives -1.
int buttonOf(Ctx& c, const Address& a) {
    const ToolbarData& t = c.it.toolbar;
    if (a.form == Address::Number) return a.number >= 1 && a.number <= t.buttons.size() ? a.number - 1 : -1;
    if (a.form == Address::Key) return t.indexOfKey(a.key);
    return -1;
}

// Flags here read 1/0, and チェック and スタイル take any whole number without a range check.
std::optional<QString> buttonWord(Ctx& c, const Address& a, const SetValue* v) {
    ToolbarData& t = c.it.toolbar;
    const int i = buttonOf(c, a);
    if (i < 0) {
        c.missing(a.written);
        return QString();
    }
    ToolButton& b = t.buttons[i];
    const QString& w = a.word;
    auto text = [&](QString& f) -> std::optional<QString> {
        if (!v) return f;
        f = v->value;
        c.changed(ItemChange::Changed, i);
        return QString();
    };
    auto number = [&](int& f) -> std::optional<QString> {
        if (!v) return num(f);
        f = v->whole();
        c.changed(ItemChange::Changed, i);
        return QString();
    };
    auto flag = [&](bool& f) -> std::optional<QString> {
        if (!v) return QString::number(f ? 1 : 0);
        f = v->on();
        c.changed(ItemChange::Changed, i);
        return QString();
    };
    if (w == u"名前") return text(b.caption);
    if (w == u"ヒント") return text(b.tip);
    if (w == u"チェック") return number(b.value);
    if (w == u"スタイル" || w == u"見た目") return number(b.style);
    if (w == u"番号") return v ? QString() : num(i + 1);
    if (w == u"説明") return text(b.desc);
    if (w == u"情報") return text(b.tag);
    if (w == u"有効") return flag(b.enabled);
    if (w == u"表示") return flag(b.visible);
    if (w == u"絵") {
        if (!v) return num(b.image);
        if (const int index = t.images.add(v->value)) {
            b.image = index;
            c.changed(ItemChange::Changed, i);
        }
        return QString();
    }
    c.unknown(w);
    return QString();
}

std::optional<QString> toolbarWord(Ctx& c, const QString& w, const SetValue* v) {
    ToolbarData& t = c.it.toolbar;
    Address a;
    if (splitAddress(c.e, w, &a)) return buttonWord(c, a, v);
    // Values outside the list are ignored, but the settings notification is still sent.
    auto choice = [&](int& f, const QStringList& list) -> std::optional<QString> {
        if (!v) return wordOf(f, list);
        const int n = wordOrNumber(*v, list);
        if (n >= 0 && n < list.size()) f = n;
        c.changed(ItemChange::Settings);
        return QString();
    };
    if (w == u"場所" || w == u"配置") {
        Backend& b = c.o.backend();
        // The dock position is kept by the backend rather than in the toolbar data, and a set
        // sends no item notification.
        if (!v) return wordOf(b.get(c.id, Prop::Dock).toInt(), dockWords());
        const int n = wordOrNumber(*v, dockWords());
        if (n >= 0 && n <= 4) b.set(c.id, Prop::Dock, n);
        return QString();
    }
    if (w == u"見た目" || w == u"スタイル") return choice(t.style, words({u"ボタン", u"フラット"}));
    if (w == u"文字配置") return choice(t.textPlace, words({u"下側", u"右側"}));
    if (w == u"境界線") {
        if (!v) return num(t.border);
        // The border takes any whole number and is not range-checked.
        t.border = v->whole();
        c.changed(ItemChange::Settings);
        return QString();
    }
    if (w == u"折り返し") return c.flag(t.wrap, v);
    if (w == u"透明色") {
        if (!v) return QString::number(t.images.mask);
        t.images.mask = colorOf(c.e, v->raw);
        c.changed(ItemChange::Settings);
        return QString();
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- tab strips

void selectTab(Ctx& c, int index) {
    c.it.tabs.selected = index;
    c.changed(ItemChange::Selection);
}

// "N番目の" words address one tab. An empty word after it, as in "2番目の", means the caption. An N
// outside 1 to the tab count is reported as missing.
std::optional<QString> tabWord(Ctx& c, const QString& w, const SetValue* v) {
    TabData& t = c.it.tabs;
    int n = 0;
    QString item;
    if (splitNumbered(c.e, w, &n, &item)) {
        if (n < 1 || n > t.tabs.size()) {
            c.missing(QString::number(n));
            return QString();
        }
        TabItem& tab = t.tabs[n - 1];
        auto text = [&](QString& f) -> std::optional<QString> {
            if (!v) return f;
            f = v->value;
            c.changed(ItemChange::Changed, n - 1);
            return QString();
        };
        if (item == u"名前" || item == u"内容" || item.isEmpty()) return text(tab.caption);
        if (item == u"情報") return text(tab.tag);
        if (item == u"ヒント") return text(tab.tip);
        if (item == u"番号") return v ? QString() : num(n);
        if (item == u"選択") {
            // Setting 選択 to off does nothing; only setting it on changes the selection.
            if (!v) return trueFalse(t.selected == n - 1);
            if (v->on()) selectTab(c, n - 1);
            return QString();
        }
        c.unknown(item);
        return QString();
    }
    // Reads the selected tab's caption, or empty when none is selected. A set selects the first
    // tab with that caption, and a caption that matches no tab is ignored.
    if (w.isEmpty() || w == u"選択内容" || w == u"選択") {
        if (!v) return t.selected >= 0 && t.selected < t.tabs.size() ? t.tabs[t.selected].caption : QString();
        // Tabs have no keys: the tab of that caption.
        for (int i = 0; i < t.tabs.size(); ++i) {
            if (t.tabs[i].caption == v->value) {
                selectTab(c, i);
                break;
            }
        }
        return QString();
    }
    if (w == u"番号") {
        // Reads 0 when no tab is selected; out-of-range sets are ignored.
        if (!v) return num(t.selected + 1);
        if (v->whole() >= 1 && v->whole() <= t.tabs.size()) selectTab(c, v->whole() - 1);
        return QString();
    }
    auto choice = [&](int& f, const QStringList& list) -> std::optional<QString> {
        if (!v) return wordOf(f, list);
        const int x = wordOrNumber(*v, list);
        if (x >= 0 && x < list.size()) f = x;
        c.changed(ItemChange::Settings);
        return QString();
    };
    if (w == u"配置") return choice(t.placement, words({u"上側", u"下側", u"左側", u"右側"}));
    if (w == u"見た目" || w == u"スタイル") return choice(t.style, words({u"標準", u"ボタン", u"フラット"}));
    if (w == u"区切り線") return c.flag(t.separators, v);
    // Read-only. For example, with geometry 10,20,200,100 and the tabs on top (placement 0), the
    // inner area is 中の横 12, 中の縦 46, 中の幅 196 and 中の高さ 72. Sizes are clamped at 0 but positions are
    // not.
    if (w == u"中の縦" || w == u"中の横" || w == u"中の高さ" || w == u"中の幅") {
        if (v) return QString();
        // The area inside: the strip less its row of tabs (on the side the tabs sit).
        const Rect g = c.o.backend().geometry(c.id);
        constexpr int bar = 24, edge = 2;
        int x = g.x + edge, y = g.y + edge, width = g.w - 2 * edge, height = g.h - 2 * edge;
        switch (t.placement) {
        case 1: height -= bar; break;
        case 2: x += bar; width -= bar; break;
        case 3: width -= bar; break;
        default: y += bar; height -= bar; break;
        }
        if (w == u"中の縦") return num(y);
        if (w == u"中の横") return num(x);
        if (w == u"中の高さ") return num(std::max(0, height));
        return num(std::max(0, width));
    }
    if (w == u"一覧") {
        if (!v) {
            QStringList out;
            for (const TabItem& tab : t.tabs) out.append(escapeListItem(tab.caption));
            return out.join(u',');
        }
        t.tabs.clear();
        for (const QString& caption : listItems(v->value)) t.tabs.append(TabItem{caption, {}, {}});
        // Replacing the tabs selects the first one, or -1 when the list is empty.
        t.selected = t.tabs.isEmpty() ? -1 : 0;
        c.changed(ItemChange::Reset);
        return QString();
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- status bars

std::optional<QString> statusWord(Ctx& c, const QString& w, const SetValue* v) {
    StatusData& s = c.it.status;
    int n = 0;
    QString item;
    if (!splitNumbered(c.e, w, &n, &item)) return std::nullopt;
    if (n < 1 || n > s.panels.size()) {
        c.missing(QString::number(n));
        return QString();
    }
    Panel& p = s.panels[n - 1];
    auto number = [&](int& f, int low) -> std::optional<QString> {
        if (!v) return num(f);
        if (v->whole() >= low) f = v->whole();
        c.changed(ItemChange::Changed, n - 1);
        return QString();
    };
    auto choice = [&](int& f, const QStringList& list) -> std::optional<QString> {
        if (!v) return wordOf(f, list);
        const int x = wordOrNumber(*v, list);
        if (x >= 0 && x < list.size()) f = x;
        c.changed(ItemChange::Changed, n - 1);
        return QString();
    };
    if (item == u"内容") {
        if (!v) return p.shown();
        p.text = v->value;
        c.changed(ItemChange::Changed, n - 1);
        return QString();
    }
    if (item == u"種類") return number(p.style, 0);
    if (item == u"幅") return number(p.width, 0);
    if (item == u"最小幅") return number(p.minWidth, 0);
    if (item == u"立体表示") return number(p.bevel, 0);
    if (item == u"自動調整") return choice(p.autoSize, words({u"標準", u"均等", u"自動"}));
    if (item == u"場所") return choice(p.align, words({u"左側", u"中央", u"右側"}));
    c.unknown(item);
    return QString();
}

// ---------------------------------------------------------------- progress bars and sliders

std::optional<QString> rangeWord(Ctx& c, const QString& w, const SetValue* v) {
    Backend& b = c.o.backend();
    Prop p;
    if (w == u"最大値" || w == u"最高値") p = Prop::Max;
    else if (w == u"最小値" || w == u"最低値") p = Prop::Min;
    else if (w == u"数字") p = Prop::Value;
    else if (c.it.kind == Kind::Slider && w == u"最大幅") p = Prop::LargeChange;
    else if (c.it.kind == Kind::Slider && w == u"最小幅") p = Prop::SmallChange;
    else return std::nullopt;
    if (!v) return num(b.get(c.id, p).toInt());
    int n = v->whole();
    const int lo = b.get(c.id, Prop::Min).toInt(), hi = b.get(c.id, Prop::Max).toInt();
    if (p == Prop::Value) n = std::clamp(n, std::min(lo, hi), std::max(lo, hi));
    if (p == Prop::Max && n < lo) return QString();
    if (p == Prop::Min && n > hi) return QString();
    if ((p == Prop::SmallChange || p == Prop::LargeChange) && n < 1) return QString();
    b.set(c.id, p, n);
    return QString();
}

std::optional<QString> progressWord(Ctx& c, const QString& w, const SetValue* v) {
    // Range words are tried first, so a progress bar's own words are only reached for other text.
    if (auto r = rangeWord(c, w, v)) return r;
    ProgressData& p = c.it.progress;
    auto choice = [&](int& f, const QStringList& list) -> std::optional<QString> {
        if (!v) return wordOf(f, list);
        const int x = wordOrNumber(*v, list);
        if (x >= 0 && x < list.size()) f = x;
        c.changed(ItemChange::Settings);
        return QString();
    };
    if (w == u"方向") return choice(p.orientation, words({u"水平", u"垂直"}));
    if (w == u"見た目" || w == u"スタイル") return choice(p.style, words({u"枠", u"棒"}));
    return std::nullopt;
}

std::optional<QString> sliderWord(Ctx& c, const QString& w, const SetValue* v) {
    if (auto r = rangeWord(c, w, v)) return r;
    SliderData& s = c.it.slider;
    // Negative values are ignored for both words, but the settings notification is still sent.
    if (w == u"目盛間隔" || w == u"目盛位置") {
        int& f = w == u"目盛間隔" ? s.tickFrequency : s.tickStyle;
        if (!v) return num(f);
        if (v->whole() >= 0) f = v->whole();
        c.changed(ItemChange::Settings);
        return QString();
    }
    return std::nullopt;
}

}  // namespace

// Grids are in gui/grid_words.cpp.
std::optional<QString> gridWord(GuiObjects& o, ObjId id, ControlItems& items, const QString& w, const SetValue* v,
                                bool quiet);

namespace {

// Returns nullopt when the object or its items are gone, when the kind has no extended words, or
// when the word is not recognised. An empty string means the word was handled. Ctx::setting
// follows from whether a value was passed.
std::optional<QString> dispatch(GuiObjects& o, ObjId id, const QString& word, const SetValue* v, bool quiet) {
    const ObjectRecord* r = o.record(id);
    if (!r || !r->items) return std::nullopt;
    // The items stay while events of a change run, even when they delete the control.
    const std::shared_ptr<ControlItems> hold = r->items;
    Ctx c{o, o.engine(), id, *hold, quiet, v != nullptr};
    switch (r->kind) {
    case Kind::ListView: return listViewWord(c, word, v);
    case Kind::TreeView: return treeWord(c, word, v);
    case Kind::Toolbar: return toolbarWord(c, word, v);
    case Kind::Tab: return tabWord(c, word, v);
    case Kind::StatusBar: return statusWord(c, word, v);
    case Kind::Progress: return progressWord(c, word, v);
    case Kind::Slider: return sliderWord(c, word, v);
    case Kind::Grid: return gridWord(o, id, *hold, word, v, quiet);
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<QString> readExtended(GuiObjects& o, ObjId id, const QString& word, bool quiet) {
    return dispatch(o, id, word, nullptr, quiet);
}

// Never quiet. It returns true whenever the word is recognised, even when its value is ignored, as
// with an alignment outside 0 to 2.
bool setExtended(GuiObjects& o, ObjId id, const QString& word, const SetValue& v) {
    return dispatch(o, id, word, &v, false).has_value();
}

}  // namespace vks::gui
