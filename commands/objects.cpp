// Commands on script objects and windows: 作る, 消す, 使う, 変え, 閉じる,
// アクティブ, 入力, and the one-object commands 焦点, 最前面, 最背面,
// 再描画, ついて, ついておわり, 移動開始, 挿入, 手前, 戻.
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/kinds.h"
#include "gui/send_keys.h"
#include "gui/x11_desktop.h"
#include "language/brackets.h"
#include "language/numbers.h"
#include "platform/paths.h"

namespace vks {
namespace {

using gui::GuiObjects;
using gui::ObjId;
using gui::Prop;

QString stripBrackets(const QString& text) {
    if (text.size() >= 2 && text.front() == u'「' && text.back() == u'」') return text.mid(1, text.size() - 2);
    return text;
}

// A shortcut: a desktop entry that starts the target, written in one go.
void makeShortcut(Call& c, const QString& source) {
    VKS& e = c.engine;
    QString arguments = QStringLiteral("で");
    extractArgs(c.statement, {&arguments});
    QString path = e.evalArg(c.statement.arg1.mid(7));
    if (!path.toLower().endsWith(QStringLiteral(".lnk"))) path += QStringLiteral(".lnk");
    const QString target = e.evalArg(source);
    const QString args = arguments.isEmpty() ? QString() : e.evalArg(arguments);
    if (!e.gate()) return;
    auto quote = [](const QString& s) {
        QString q = s;
        q.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'`', QStringLiteral("\\`"))
            .replace(u'$', QStringLiteral("\\$")).replace(u'%', QStringLiteral("%%"));
        return u'"' + q + u'"';
    };
    const QString native = toNativePath(target);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2%3\nPath=%4\nIcon=%5\n")
                       .arg(QFileInfo(native).completeBaseName(), quote(native),
                            args.isEmpty() ? QString() : u' ' + QString(args).replace(u'%', QStringLiteral("%%")), toNativePath(folderOf(path)), native);
    QSaveFile file(toNativePath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        e.reportError(QStringLiteral("ショートカットを作成できませんでした。\r\nファイル名が「 」で囲まれているか確認してください。"),
                      Icon::Error);
    }
}

// 作る: objects and windows (with an alias by として or と), folders, shortcuts.
void commandCreate(Call& c) {
    VKS& e = c.engine;
    const QString first = c.statement.arg1;
    if (first.startsWith(u"フォルダ")) {
        const QString folder = e.evalArg(first.mid(4));
        if (!folder.isEmpty() && e.gate()) QDir().mkpath(toNativePath(folder));
        return;
    }
    const QString source = extractArg(c.statement, QStringLiteral("の"));
    if (c.statement.arg1.startsWith(u"ショートカット")) {
        makeShortcut(c, source);
        return;
    }
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    QString alias = extractArg(c.statement, QStringLiteral("として"));
    if (alias.isEmpty()) alias = stripBrackets(extractArg(c.statement, QStringLiteral("と")));
    const ObjId id = g->createObjectByName(c.statement.arg1, true);
    if (!alias.isEmpty() && id && !g->addAlias(g->lastObject() ? g->lastObject() : id, alias))
        e.reportError(alias + QStringLiteral("は、すでに使われています。"), Icon::Error);
    g->backend().processEvents();
}
VKS_COMMAND(3, commandCreate);

// 消す: an object, or entry N of a list ("リスト1の3を消す").
void commandDelete(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    const QString text = c.statement.arg1;
    QString name = text, item;
    GuiObjects::splitAtNo(text, &name, &item);
    if (name == u"タスクトレイ") {
        g->removeTrayIcon();
        return;
    }
    const ObjId id = g->findObject(name, false);
    if (!id) {
        e.reportError(101, Icon::Warning);
        return;
    }
    if (!item.isEmpty()) g->deleteItem(id, toInt32(toNumber(e.evalArg(item))));
    else g->deleteObject(id);
}
VKS_COMMAND(23, commandDelete);

// 使う: find the object, or make it without showing it.
void commandUse(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    if (!g->findObject(c.statement.arg1, true)) g->createObjectByName(c.statement.arg1, false);
}
VKS_COMMAND(9, commandUse);

// 変え: "OBJECT の WORD を VALUE に変え" sets the word, also words that cannot be read.
void commandChange(Call& c) {
    VKS& e = c.engine;
    e.writeProperty(c.statement.arg1, c.statement.arg2);
}
VKS_COMMAND(8, commandChange);

// 閉じる: the window named, or the active window.
void commandClose(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    const ObjId id = c.statement.arg1.isEmpty() ? g->backend().activeWindow() : g->findObject(c.statement.arg1, false);
    if (id) g->closeObject(id, true);
    g->backend().processEvents();
}
VKS_COMMAND(19, commandClose);

// The window of ours whose title is the text, or none.
ObjId windowTitled(GuiObjects& g, const QString& title) {
    for (ObjId w : g.windows()) {
        if (g.backend().get(w, Prop::Caption).toString() == title) return w;
    }
    return 0;
}

// Other programs' windows can be reached on an X11 display only.
void reportNoDesktop(VKS& e) {
    e.reportError(QStringLiteral("この画面では、ほかのプログラムのウィンドウを操作できません。"), Icon::Warning);
}

// Brings a window of ours or of another program to the front: by title, or
// by process number when the target is a number.
enum class Activated { None, Ours, Other };
Activated activateTarget(VKS& e, GuiObjects& g, const QString& target, bool byProcess) {
    if (!byProcess) {
        if (const ObjId w = windowTitled(g, target)) {
            g.backend().activate(w);
            return Activated::Ours;
        }
    }
    switch (gui::activateDesktopWindow(target, byProcess ? target.toLongLong() : 0)) {
    case gui::DesktopResult::Done:
        // Give the window manager a moment to hand over the keyboard.
        g.backend().wait(100, [] { return false; });
        return Activated::Other;
    case gui::DesktopResult::Unsupported:
        reportNoDesktop(e);
        return Activated::None;
    default:
        return Activated::None;
    }
}

// アクティブ: bring the window with that title to the front.
void commandActivate(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    activateTarget(e, *g, e.evalArg(c.statement.arg1), false);
}
VKS_COMMAND(22, commandActivate);

// 入力: keystrokes to the active window (or the window titled by the に argument).
void commandSendKeys(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    const QString keys = e.evalArg(c.statement.arg1);
    QList<gui::UiEvent> events;
    if (!gui::parseSendKeys(keys, &events)) return;
    Activated target = Activated::None;
    if (!c.statement.arg2.isEmpty()) {
        g->backend().processEvents();
        const QString name = e.evalArg(c.statement.arg2);
        bool number = false;
        name.toLongLong(&number);
        target = activateTarget(e, *g, name, number);
        if (target == Activated::None) return;
    }
    // Keys for a window of ours go through the toolkit; for another program,
    // or with none of ours active, to the window that has the keyboard.
    const bool other = target == Activated::Other ||
                       (target == Activated::None && !g->backend().activeWindow() && gui::x11DesktopAvailable());
    if (other) gui::sendDesktopKeys(events);
    else g->backend().sendKeys(events);
    g->backend().processEvents();
}
VKS_COMMAND(20, commandSendKeys);

// ---------------------------------------------------------------- one-object commands

void commandFocus(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) {
        if (const ObjId id = g->findObject(c.statement.arg2, false)) g->backend().focus(id);
    }
}
VKS_COMMAND(200, commandFocus);

void commandToFront(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) {
        if (const ObjId id = g->findObject(c.statement.arg1, true)) g->backend().raise(id);
    }
}
VKS_COMMAND(201, commandToFront);

void commandToBack(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) {
        if (const ObjId id = g->findObject(c.statement.arg1, true)) g->backend().lower(id);
    }
}
VKS_COMMAND(202, commandToBack);

void commandRepaint(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) {
        if (const ObjId id = g->findObject(c.statement.arg1, false)) g->backend().repaint(id);
    }
}
VKS_COMMAND(203, commandRepaint);

// ついて: bare property words now mean this object's.
void commandAbout(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) g->setTopic(g->findObject(c.statement.arg2, false), c.statement.arg2);
}
VKS_COMMAND(204, commandAbout);

void commandAboutEnd(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) g->setTopic(0, QString());
}
VKS_COMMAND(205, commandAboutEnd);

void commandStartMove(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = gui::guiObjects(e)) {
        if (const ObjId id = g->findObject(c.statement.arg1, false)) g->backend().startMove(id);
    }
}
VKS_COMMAND(207, commandStartMove);

// 挿入: the text replaces the selection of a text or rich-text box (or goes in at the caret).
void commandInsert(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    const ObjId id = g->findObject(c.statement.arg2, true);
    const gui::ObjectRecord* r = g->record(id);
    if (r && (r->kind == gui::Kind::Text || r->kind == gui::Kind::MultiText || r->kind == gui::Kind::RichText))
        g->backend().set(id, Prop::SelText, e.evalArg(c.statement.arg1));
}
VKS_COMMAND(208, commandInsert);

// 手前: "常に手前" makes a window topmost; "常に手前にしない" ends it.
void commandTopmost(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    const bool on = c.statement.arg2 == u"常";
    const bool off = c.statement.arg2 == u"常に手前";
    if (!on && !off) return;
    const ObjId id = g->findObject(c.statement.arg1, false);
    const gui::ObjectRecord* r = g->record(id);
    if (r && r->kind == gui::Kind::Window) g->backend().set(id, Prop::Topmost, on);
}
VKS_COMMAND(209, commandTopmost);

// 戻: "元に戻す" undoes the last edit of a text box; a browser goes back ("戻る").
void commandBack(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = gui::guiObjects(e);
    if (!g) return;
    const ObjId id = g->findObject(c.statement.arg1, false);
    const gui::ObjectRecord* r = g->record(id);
    if (!r) return;
    const bool text = r->kind == gui::Kind::Text || r->kind == gui::Kind::MultiText || r->kind == gui::Kind::RichText;
    // "元に戻す" undoes a text object's last edit; otherwise a browser goes back a page.
    if (c.statement.arg2 == u"元") {
        if (text) g->backend().undo(id);
    } else if (r->kind == gui::Kind::Browser) {
        g->backend().browserAction(id, gui::BrowserAction::Back);
    }
}
VKS_COMMAND(210, commandBack);

}  // namespace
}  // namespace vks
