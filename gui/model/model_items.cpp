// Scripted user actions on the items of extended controls, for the headless
// backend: the object model holds the items, these actions report what the
// user did to them as a toolkit would.
#include "gui/control_items.h"
#include "gui/model/model_backend.h"

namespace vks::gui {

// Keeps a control's item list under its object id, replacing any list attached to that id before;
// playItemAction reads it to turn item numbers into the keys the toolkit events carry.
void ModelBackend::attachItems(ObjId id, std::shared_ptr<ControlItems> items) { items_.insert(id, std::move(items)); }

// Returns false only for actions outside the list below, so the caller can try other handling;
// once the action is recognised it returns true, even when a problem is reported or nothing is
// delivered.
bool ModelBackend::playItemAction(const ScriptedEvent& s, ObjId id) {
    static const QStringList actions = {QStringLiteral("item"),   QStringLiteral("column"),  QStringLiteral("checkitem"),
                                        QStringLiteral("expand"), QStringLiteral("collapse"), QStringLiteral("edit"),
                                        QStringLiteral("tab"),    QStringLiteral("button"),  QStringLiteral("slide"),
                                        QStringLiteral("cell"),   QStringLiteral("cellsel")};
    const QString& a = s.action;
    if (!actions.contains(a)) return false;
    const std::shared_ptr<ControlItems> items = items_.value(id);
    // A recognised item action on a control with no items attached is reported as a problem and
    // still counts as handled.
    if (!items) {
        problem(s, QStringLiteral("%1 has no items").arg(s.target));
        return true;
    }
    // The first argument is the item number, counted from 1; a missing or non-numeric argument
    // gives 0.
    const int n = s.args.value(0).toInt();
    UiEvent ev;
    ev.target = id;
    // Passes an event on only while a sink exists and the target still exists, since an earlier
    // handler may have destroyed it; the result is the sink's answer, or false.
    auto deliver = [this](const UiEvent& e) { return sink() && objs_.contains(e.target) ? sink()->deliver(e) : false; };
    // The item as the toolkit names it: a list row from 0, a tree node by its uid.
    qint64 key = n - 1;
    // For a tree, the number is looked up as a node's uid, and 0 means there is no such node;
    // slide and column are exempt because their number is a value or column, not a node.
    if (items->kind == Kind::TreeView) {
        key = items->tree.at(n);
        if (key == 0 && a != u"slide" && a != u"column") {
            problem(s, QStringLiteral("no node %1").arg(n));
            return true;
        }
    }
    ev.key = key;
    if (a == u"item") {
        ev.type = EvType::ItemSelect;
        deliver(ev);
        if (items->kind == Kind::TreeView) {
            ev.type = EvType::NodeClick;
            deliver(ev);
        }
        // After the selection events, the control also gets a left click, as a real click on a row
        // would cause.
        userClick(id, 1, false);
    } else if (a == u"column") {
        ev.type = EvType::ColumnClick;
        deliver(ev);
    } else if (a == u"checkitem") {
        ev.type = EvType::ItemCheck;
        // A nonzero second argument means checked, and it is carried in the button field.
        ev.button = s.args.value(1).toInt() != 0;
        deliver(ev);
    } else if (a == u"expand" || a == u"collapse") {
        ev.type = a == u"expand" ? EvType::Expand : EvType::Collapse;
        deliver(ev);
    } else if (a == u"edit") {
        ev.type = EvType::EditStart;
        // The edit ends only if the sink accepts its start; for example "edit 2 new name" then
        // ends with the text "new name".
        if (!deliver(ev)) return true;
        ev.type = EvType::EditEnd;
        ev.text = s.args.mid(1).join(u' ');
        deliver(ev);
    } else if (a == u"tab" || a == u"button") {
        ev.type = a == u"tab" ? EvType::TabClick : EvType::ButtonClick;
        deliver(ev);
    } else if (a == u"slide") {
        // The range is read before the scroll event is delivered. The value is clamped whichever
        // way round Min and Max are: with Min 10, Max 0 and a slide to 15, Value becomes 10.
        const int lo = props_.get(id, Prop::Min).toInt(), hi = props_.get(id, Prop::Max).toInt();
        ev.type = EvType::Scroll;
        deliver(ev);
        if (objs_.contains(id)) set(id, Prop::Value, std::clamp(n, std::min(lo, hi), std::max(lo, hi)));
    } else {
        // For cell and cellsel, the first two arguments go as x and y.
        ev.type = a == u"cell" ? EvType::CellMove : EvType::SelChange;
        ev.x = n;
        ev.y = s.args.value(1).toInt();
        deliver(ev);
    }
    return true;
}

}  // namespace vks::gui
