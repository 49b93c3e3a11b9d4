// The headless backend's menus, notification-area icon and dialogs: kept as
// data, chosen and clicked by the events file, dialogs answered by a line of text.
#include "gui/model/model_backend.h"

namespace vks::gui {

// Entries are kept only for existing windows, and a repeated entry number replaces the old one.
// The built text is frozen here, so a later Text change alters what is shown but not the name a
// script uses for the entry.
void ModelBackend::addMenuEntry(ObjId window, int entry, int parent, MenuEntryKind kind, const QString& text) {
    if (!objs_.contains(window)) return;
    MenuEntryData d;
    d.parent = parent;
    d.kind = kind;
    d.text = text;
    d.built = text;
    menus_[window].insert(entry, d);
}

void ModelBackend::setMenuEntry(ObjId window, int entry, MenuAttr attr, const QVariant& value) {
    auto w = menus_.find(window);
    // An unknown window or entry is ignored.
    if (w == menus_.end() || !w->contains(entry)) return;
    MenuEntryData& d = (*w)[entry];
    switch (attr) {
    case MenuAttr::Checked: d.checked = value.toBool(); break;
    case MenuAttr::Enabled: d.enabled = value.toBool(); break;
    case MenuAttr::Visible: d.visible = value.toBool(); break;
    case MenuAttr::Text: d.text = value.toString(); break;
    }
}

// Walks the parent links from the entry up to the top (parent 0), prepending each built text cut
// at its first tab. The guard ends a looping chain after 1000 steps. For example, File (1, parent
// 0) and "Open\tCtrl+O" (2, parent 1) give "FileのOpen".
QString ModelBackend::menuPath(ObjId window, int entry) const {
    const auto entries = menus_.value(window);
    QStringList names;
    for (int at = entry, guard = 0; at != 0 && entries.contains(at) && guard < 1000; ++guard) {
        names.prepend(entries.value(at).built.section(u'\t', 0, 0));
        at = entries.value(at).parent;
    }
    return names.join(u'の');
}

void ModelBackend::playMenu(const ScriptedEvent& s, ObjId window) {
    // The script's arguments are joined again with spaces and compared against the path of each
    // plain item.
    const QString path = s.args.join(u' ');
    const auto entries = menus_.value(window);
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it->kind != MenuEntryKind::Item || menuPath(window, it.key()) != path) continue;
        // A user reaches an item only through shown, enabled menus.
        for (int at = it.key(), guard = 0; at != 0 && guard < 1000; ++guard) {
            // The walk starts at the item itself; a missing parent reads as a default entry, which
            // is visible and enabled with parent 0, so the walk ends there.
            const MenuEntryData& d = entries[at];
            // The first hidden or disabled entry on the way stops the choice with a problem, and
            // no Menu event is sent.
            if (!d.visible || !d.enabled) return problem(s, QStringLiteral("menu item %1 cannot be chosen").arg(path));
            at = d.parent;
        }
        UiEvent ev;
        ev.target = window;
        ev.type = EvType::Menu;
        ev.key = it.key();
        send(ev);
        return;
    }
    problem(s, QStringLiteral("no menu item %1").arg(path));
}

void ModelBackend::showTrayIcon(ObjId window, const QString& pictureFile, const QString& tip) {
    tray_.shown = true;
    tray_.window = window;
    tray_.picture = pictureFile;
    tray_.tip = tip;
}

void ModelBackend::playTray(const ScriptedEvent& s) {
    if (!tray_.shown) return problem(s, QStringLiteral("no icon in the notification area"));
    // If the icon's window has gone, nothing happens and nothing is reported.
    if (!objs_.contains(tray_.window)) return;
    const QString how = s.args.value(0, QStringLiteral("left")).toLower();
    // "right" maps to 517, "double" to 515, and "left" or anything else to 514.
    const int code = how == u"right" ? 517 : how == u"double" ? 515 : 514;
    // The icon's messages arrive as a mouse move whose x is the message number.
    UiEvent move;
    move.target = tray_.window;
    move.type = EvType::MouseMove;
    move.x = code;
    send(move);
    // A double click sends only the move. The rest is also skipped if the move's handler destroyed
    // the window.
    if (code == 515 || !objs_.contains(tray_.window)) return;
    // The window becomes active, then a right click follows as MouseUp with button 2 and a left
    // one as Click with button 1.
    active_ = tray_.window;
    UiEvent click;
    click.target = tray_.window;
    click.type = code == 517 ? EvType::MouseUp : EvType::Click;
    click.button = code == 517 ? 2 : 1;
    send(click);
}

// With no asker, or an asker that declines, the dialog counts as cancelled; otherwise the typed
// line, trimmed, is the answer.
bool ModelBackend::showDialog(DialogRequest& request) {
    if (!ask_) return false;
    QString line;
    if (!ask_(request.title, &line)) return false;
    request.typed = true;
    request.answer = line.trimmed();
    return true;
}

}  // namespace vks::gui
