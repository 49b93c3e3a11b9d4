// Text search and docking for headless objects.
#include "gui/model/model_backend.h"
#include "gui/dock_layout.h"

namespace vks::gui {

// The search runs case-insensitively from the end of the current selection, and a match becomes
// the new selection: with SelStart 4 and SelLength 3 it starts at 7. No match, an empty search or
// an unknown object leaves everything unchanged.
void ModelBackend::showFind(ObjId id, const QString& find, const QString&, bool) {
    if (!hasObject(id) || find.isEmpty()) return;
    const QString text = get(id, Prop::Text).toString();
    const int from = get(id, Prop::SelStart).toInt() + get(id, Prop::SelLength).toInt();
    const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
    if (at < 0) return;
    set(id, Prop::SelStart, int(at));
    set(id, Prop::SelLength, int(find.size()));
}

Rect ModelBackend::dockedPlace(ObjId id, const Rect& wanted) const {
    const int dock = props_.get(id, Prop::Dock).toInt();
    const ObjId parent = parentOf(id);
    if (dock == 0 || !hasObject(parent)) return wanted;
    // A window's free area is its client size; for any other parent it is the parent's outer width
    // and height.
    const QSize area = kindOf(parent) == Kind::Window ? clientSize(parent) : QSize(geometry(parent).w, geometry(parent).h);
    return dockedRect(dock, wanted, area);
}

void ModelBackend::redock(ObjId parent) {
    for (auto it = objs_.cbegin(); it != objs_.cend(); ++it) {
        // Skips objects belonging to other parents, the parent itself, and objects that are not
        // docked.
        if (it->parent != parent || it.key() == parent || props_.get(it.key(), Prop::Dock).toInt() == 0) continue;
        const ObjId child = it.key();
        const Rect place = dockedPlace(child, it->geometry);
        // Children already in their place are left alone, so the restarts end once a pass moves
        // nothing.
        if (place == it->geometry) continue;
        setGeometry(child, place);
        return redock(parent);  // the table may have changed under the iterator
    }
}

}  // namespace vks::gui
