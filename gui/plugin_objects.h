// The registry's side of plug-in objects (gui/plugin_objects.cpp).
#pragma once
#include "gui/backend.h"

namespace vks::gui {

class GuiObjects;

// A 拡張オブジェクト goes: its plug-in is destroyed first, while the box it draws in still exists.
void dropPluginOf(GuiObjects& objects, ObjId id);

}  // namespace vks::gui
