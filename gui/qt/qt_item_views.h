// Real widgets over the items of the extended controls (gui/control_items.h):
// list views, tree views and grids are Qt item views over models that read
// the object model's items directly; toolbars, tab strips, status bars,
// sliders and progress bars are rebuilt from them when they change. What the
// user does comes back as events; the object model changes the items.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "gui/backend.h"

namespace vks::gui {

using EventSender = std::function<bool(const UiEvent&)>;

// Implemented by the widgets of the extended controls.
class ItemShow {
public:
    virtual ~ItemShow() = default;
    virtual void attach(ObjId id, std::shared_ptr<ControlItems> items, EventSender send) = 0;
    virtual void changed(ItemChange change, qint64 index) = 0;
};

// A widget for a kind that keeps ControlItems; null for other kinds.
QWidget* createItemView(Kind kind, QWidget* holder);

}  // namespace vks::gui
