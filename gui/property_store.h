// Which typed properties each kind has, their start values, and a store of
// the values set so far. Both backends keep what they cannot ask a widget
// for here, so a value reads back as it was set.
#pragma once
#include <QHash>
#include <QVariant>

#include "gui/backend.h"

namespace vks::gui {

// Whether objects of the kind have the property at all.
bool supports(Kind kind, Prop prop);
// The value a fresh object of the kind starts with.
QVariant defaultValue(Kind kind, Prop prop);

class PropertyStore {
public:
    void add(ObjId id, Kind kind) { entries_.insert(id, Entry{kind, {}}); }
    void remove(ObjId id) { entries_.remove(id); }
    bool contains(ObjId id) const { return entries_.contains(id); }
    Kind kind(ObjId id) const {
        auto it = entries_.constFind(id);
        return it == entries_.constEnd() ? Kind::None : it->kind;
    }
    QVariant get(ObjId id, Prop prop) const {
        auto it = entries_.constFind(id);
        if (it == entries_.constEnd()) return {};
        auto v = it->values.constFind(prop);
        return v == it->values.constEnd() ? defaultValue(it->kind, prop) : *v;
    }
    void set(ObjId id, Prop prop, const QVariant& value) {
        auto it = entries_.find(id);
        if (it != entries_.end()) it->values.insert(prop, value);
    }
    QList<ObjId> ids() const { return entries_.keys(); }

private:
    struct Entry {
        Kind kind;
        QHash<Prop, QVariant> values;
    };
    QHash<ObjId, Entry> entries_;
};

}  // namespace vks::gui
