// Menus of windows: built line by line (メニュー… and サブメニュー… objects),
// read and changed through "メニューの PATH の WORD", shown as pop-ups, and
// their items' clicks turned into calls of the script's procedures.
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/property_words.h"
#include "language/brackets.h"
#include "language/numbers.h"
#include "language/text_helpers.h"
#include "language/verb_tables.h"

namespace vks::gui {
namespace {

// Entries are numbered from 1 in the order they were built, so entry n sits at menus[n-1]. A
// number out of range gives null.
const MenuRecord* recordOf(const ObjectRecord& w, int entry) {
    return entry >= 1 && entry <= w.menus.size() ? &w.menus[entry - 1] : nullptr;
}

}  // namespace

void GuiObjects::createTopMenu(const QString& titleText) {
    const QString title = e_.evalArg(trimSpaces(titleText));
    const ObjId window = currentWindow();
    ObjectRecord* w = record(window);
    if (!w) return;
    // menuWindowCount_ counts the windows that have menus. menuClick allows procedure names
    // without the window's name only when it is 1.
    if (w->menus.isEmpty()) ++menuWindowCount_;
    MenuRecord m;
    m.entry = int(w->menus.size()) + 1;
    m.isMenu = true;
    m.text = title;
    m.path = title;
    w->menus.append(m);
    // Parent 0 puts the menu on the bar. Entry numbers are the list's length plus one, which keeps
    // the index rule that recordOf relies on.
    backend_->addMenuEntry(window, m.entry, 0, MenuEntryKind::Menu, title);
    // The build goes on in this window's menu, whichever window is current later.
    menuWindow_ = window;
    menuStack_ = {m.entry};
    menuPath_ = {title};
}

void GuiObjects::addMenuLine(const QString& lineText) {
    const QString line = trimSpaces(lineText);
    ObjectRecord* w = record(menuWindow_);
    // Lines before any top menu, after more "＜" than open menus, or after the
    // window went, have nowhere to go: they are dropped.
    if (!w || menuStack_.isEmpty()) return;
    const QChar first = line.isEmpty() ? QChar() : line[0];
    if (first == u'＜' || first == u'<') {
        // One level closed per mark.
        const qsizetype marks = line.count(first);
        for (qsizetype i = 0; i < marks && !menuStack_.isEmpty(); ++i) {
            menuStack_.removeLast();
            menuPath_.removeLast();
        }
        return;
    }
    const int parent = menuStack_.last();
    MenuRecord m;
    m.entry = int(w->menus.size()) + 1;
    if (first == u'＞' || first == u'>') {
        // Evaluating the name can run script code, so the window may be gone afterwards. For that
        // reason its record is looked up again rather than kept from before.
        const QString name = e_.evalArg(line.mid(1));
        if (!alive(menuWindow_)) return;
        w = record(menuWindow_);
        m.isMenu = true;
        m.text = name;
        menuPath_.append(name);
        // The path joins the names of the open menus: ファイル followed by ＞最近 gives ファイルの最近.
        m.path = menuPath_.join(u'の');
        w->menus.append(m);
        backend_->addMenuEntry(menuWindow_, m.entry, parent, MenuEntryKind::Menu, name);
        menuStack_.append(m.entry);
        return;
    }
    // A separator is not evaluated. An item keeps only the text before a tab as its name, so
    // 開く<tab>Ctrl+O under ファイルの最近 gets the path ファイルの最近の開く. The toolkit still gets the whole text.
    const QString text = line == u"-" ? line : e_.evalArg(line);
    if (!alive(menuWindow_)) return;
    w = record(menuWindow_);
    m.text = text.section(u'\t', 0, 0);
    m.path = menuPath_.join(u'の') + u'の' + m.text;
    w->menus.append(m);
    backend_->addMenuEntry(menuWindow_, m.entry, parent, text == u"-" ? MenuEntryKind::Separator : MenuEntryKind::Item,
                           text);
}

QString GuiObjects::menuProperty(bool read, const QString& text, const QString& rawValue, bool quiet) {
    // The text is cut at the last の, so the path may contain の itself: ファイルの開くのチェック gives the path
    // ファイルの開く and the word チェック. The lookup runs in the current window, and the first entry with
    // that path wins.
    const qsizetype last = text.lastIndexOf(u'の');
    if (last < 0) {
        if (!quiet) e_.reportError(QStringLiteral("メニューの項目を指定してください。"), Icon::Information, text);
        return QString();
    }
    const QString path = trimSpaces(text.left(last));
    const QString word = trimSpaces(text.mid(last + 1));
    const ObjId window = currentWindow();
    ObjectRecord* w = record(window);
    int index = -1;
    for (int i = 0; w && i < w->menus.size() && index < 0; ++i) {
        if (w->menus[i].path == path) index = i;
    }
    if (index < 0) {
        if (!quiet) e_.reportError(108, Icon::Information, path);
        return QString();
    }
    const bool known = word == u"チェック" || word == u"有効" || word == u"表示" || word == u"名前";
    if (!known) {
        if (!quiet) e_.reportError(102, Icon::Information, word);
        return QString();
    }
    if (read) {
        const MenuRecord& m = w->menus[index];
        if (word == u"チェック") return yesNoText(m.checked);
        if (word == u"有効") return yesNoText(m.enabled);
        if (word == u"表示") return yesNoText(m.visible);
        // The text shown now (a new name keeps the old one for the click's name).
        return m.shown.isNull() ? m.text : m.shown;
    }
    // The value is evaluated before the change, and the window is checked again because evaluation
    // can remove it. チェック, 有効 and 表示 treat any non-zero number as on; 名前 takes the text.
    const QString value = e_.evalArg(rawValue);
    if (!alive(window)) return QString();
    MenuRecord& m = record(window)->menus[index];
    const bool on = toNumber(value) != 0;
    if (word == u"チェック") {
        m.checked = on;
        backend_->setMenuEntry(window, m.entry, MenuAttr::Checked, on);
    } else if (word == u"有効") {
        m.enabled = on;
        backend_->setMenuEntry(window, m.entry, MenuAttr::Enabled, on);
    } else if (word == u"表示") {
        m.visible = on;
        backend_->setMenuEntry(window, m.entry, MenuAttr::Visible, on);
    } else {
        // Only the shown text changes. The path keeps the built text, so click procedure names
        // stay the same after a rename.
        m.shown = value;
        backend_->setMenuEntry(window, m.entry, MenuAttr::Text, value);
    }
    return QString();
}

void GuiObjects::popupMenu(const QString& name, QPoint screenPos) {
    const ObjId window = currentWindow();
    const ObjectRecord* w = record(window);
    if (!w) return;
    for (const MenuRecord& m : w->menus) {
        // Only menus can open; an item of the same text is passed over.
        if (m.isMenu && m.text == name) {
            backend_->popupMenu(window, m.entry, screenPos);
            return;
        }
    }
}

void GuiObjects::menuClick(ObjId window, int entry) {
    const ObjectRecord* w = record(window);
    if (!w) return;
    const MenuRecord* m = recordOf(*w, entry);
    if (!m || m->isMenu) return;
    const QString path = m->path;
    // The procedure name that starts with the window's name is tried first. The bare path, such as
    // ファイルの開くをクリック, is tried only when that call returns false, exactly one window has menus, and
    // the window still exists.
    if (runProcedure(w->windowName + u'の' + path + QStringLiteral("をクリック"), window)) return;
    if (menuWindowCount_ == 1 && alive(window)) runProcedure(path + QStringLiteral("をクリック"), window);
}

// ---------------------------------------------------------------- ポップアップメニュー

namespace {

void commandPopupMenu(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = guiObjects(e);
    if (!g) return;
    // An optional で part gives the screen point as x, y. With fewer than two values, or none, the
    // mouse cursor's position is used. The menu name may be written in 「」.
    const QString at = extractArg(c.statement, QStringLiteral("で"));
    QPoint pos = g->backend().cursorPos();
    if (!at.isEmpty()) {
        const QStringList xy = e.splitFuncArgs(at, true, 2);
        if (xy.size() >= 2) pos = QPoint(toInt32(toNumber(xy[0])), toInt32(toNumber(xy[1])));
    }
    g->popupMenu(stripPair(trimSpaces(c.statement.arg1), u'「', u'」'), pos);
}
VKS_COMMAND(206, commandPopupMenu);

}  // namespace

}  // namespace vks::gui
