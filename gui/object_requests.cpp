// The object side of 追加, 検索, 置き換え and 保存.
#include "engine/vks.h"
#include "media/drawing.h"
#include "gui/extended_words.h"
#include "gui/gui_objects.h"
#include "language/lists.h"
#include "platform/paths.h"

namespace vks::gui {
namespace {

bool isListBox(Kind k) { return k == Kind::List || k == Kind::Combo || k == Kind::EditCombo; }
bool isTextObject(Kind k) { return k == Kind::Text || k == Kind::MultiText || k == Kind::RichText; }

// The elements of a "…の一覧" value: lines when it has line breaks, else the
// list's elements, protected commas restored.
QStringList elementsOf(const QString& value) {
    QStringList parts = value.contains(QStringLiteral("\r\n")) ? value.split(QStringLiteral("\r\n")) : value.split(u',');
    for (QString& p : parts) p = unescapeListItem(p);
    return parts;
}

// One entry into a list box or drop-down list: an item with line breaks adds
// each line and selects the first entry.
void addToList(Backend& b, ObjId id, const QString& item) {
    if (!item.contains(u'\n') && !item.contains(u'\r')) {
        b.addItem(id, item);
        return;
    }
    QString text = item;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n')) text.chop(1);
    const bool enabled = b.get(id, Prop::Enabled).toBool();
    b.set(id, Prop::Enabled, false);
    for (const QString& line : text.split(u'\n')) b.addItem(id, line);
    b.set(id, Prop::Enabled, enabled);
    if (!b.items(id).isEmpty()) b.set(id, Prop::ListIndex, 0);
}

// A text box takes the item at its end; a box of several lines takes it as a new line.
void addToText(Backend& b, ObjId id, Kind kind, const QString& item) {
    QString text = b.get(id, Prop::Text).toString();
    if (kind != Kind::Text && !text.isEmpty() && !text.endsWith(u'\n')) text += QStringLiteral("\r\n");
    b.set(id, Prop::Text, text + item);
}

}  // namespace

ObjectAnswer GuiObjects::addToObject(VKS&, const AddRequest& request) {
    GuiObjects* g = this;
    const ObjId id = g->findObject(request.objectName, false);
    const ObjectRecord* r = g->record(id);
    if (!r) return ObjectAnswer::NoObject;
    const Kind kind = r->kind;
    if (hasControlItems(kind)) return addToControl(*g, id, request) ? ObjectAnswer::Done : ObjectAnswer::OtherKind;
    if (!isListBox(kind) && kind != Kind::Text && kind != Kind::MultiText) return ObjectAnswer::OtherKind;
    Backend& b = g->backend();
    const QStringList items = request.many ? elementsOf(request.items) : QStringList{request.items};
    for (const QString& item : items) {
        if (!g->alive(id)) break;
        if (isListBox(kind)) addToList(b, id, item);
        else addToText(b, id, kind, item);
    }
    return ObjectAnswer::Done;
}

ObjectAnswer GuiObjects::findInObject(VKS&, const QString& name, const QString& sought) {
    GuiObjects* g = this;
    const ObjId id = g->findObject(name, true);
    const ObjectRecord* r = g->record(id);
    if (!r) return ObjectAnswer::NoObject;
    Backend& b = g->backend();
    if (r->kind == Kind::List) {
        // The first entry that begins with the text, whatever the case; none clears the choice.
        const QStringList entries = b.items(id);
        int found = -1;
        for (int i = 0; i < entries.size() && found < 0; ++i) {
            if (entries[i].startsWith(sought, Qt::CaseInsensitive)) found = i;
        }
        b.set(id, Prop::ListIndex, found);
        return ObjectAnswer::Done;
    }
    if (isTextObject(r->kind)) {
        b.showFind(id, sought, QString(), false);
        return ObjectAnswer::Done;
    }
    if (r->kind == Kind::Browser) {
        // A browser opens its search page.
        b.browserAction(id, BrowserAction::Search);
        return ObjectAnswer::Done;
    }
    return ObjectAnswer::OtherKind;
}

ObjectAnswer GuiObjects::replaceInObject(VKS&, const QString& name, const QString& find, const QString& replacement) {
    GuiObjects* g = this;
    const ObjId id = g->findObject(name, true);
    const ObjectRecord* r = g->record(id);
    if (!r) return ObjectAnswer::NoObject;
    if (!isTextObject(r->kind)) return ObjectAnswer::OtherKind;
    g->backend().showFind(id, find, replacement, true);
    return ObjectAnswer::Done;
}

ObjectAnswer GuiObjects::savePicture(VKS&, const QString& name, const QString& file) {
    GuiObjects* g = this;
    // Looked up without side effects: most texts saved are no object at all.
    const ObjId id = g->lookUp(name);
    const ObjectRecord* r = g->record(id);
    if (!r) return ObjectAnswer::NoObject;
    if (r->kind != Kind::Window && r->kind != Kind::Picture && r->kind != Kind::Image) return ObjectAnswer::OtherKind;
    // A picture that cannot be written is passed over without a message.
    const QString path = toNativePath(file);
    if (!path.isEmpty()) draw::saveDrawing(e_, id, path);
    return ObjectAnswer::Done;
}

}  // namespace vks::gui
