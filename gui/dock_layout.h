// Docking (配置): an object that keeps to one edge of the area that holds it.
#pragma once
#include <QSize>

#include "gui/backend.h"

namespace vks::gui {

// The place of an object docked in an area of the given size: 1 along the
// top and 2 along the bottom (full width, its own height), 3 on the left and
// 4 on the right (full height, its own width). Any other value keeps `g`.
Rect dockedRect(int dock, const Rect& g, QSize area);

}  // namespace vks::gui
