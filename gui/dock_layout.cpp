/*
 * Works out where a docked object sits inside its holding area. It stretches the object across the
 * full width or height along one edge and keeps its own thickness.
 */
#include "gui/dock_layout.h"

namespace vks::gui {

Rect dockedRect(int dock, const Rect& g, QSize area) {
    Rect r = g;
    switch (dock) {
    case 1: r = Rect{0, 0, area.width(), g.h}; break;
    case 2: r = Rect{0, area.height() - g.h, area.width(), g.h}; break;
    case 3: r = Rect{0, 0, g.w, area.height()}; break;
    case 4: r = Rect{area.width() - g.w, 0, g.w, area.height()}; break;
    default: break;
    }
    return r;
}

}  // namespace vks::gui
