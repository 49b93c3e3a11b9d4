// The registry's side of plug-in objects (gui/plugin_objects.cpp).
#pragma once
#include "gui/backend.h"

namespace vks::gui {

class GuiObjects;

// A 拡張オブジェクト goes: its plug-in is destroyed first, while the box it draws in still exists.
void dropPluginOf(GuiObjects& objects, ObjId id);

// The system's own plug-in objects (the image effects' "VKSExtra.EffectPic" and
// "VKSExtra.EffectVisual"): made through the same path as a script's plug-ins
// on first use and kept for the run. False when one cannot be made: the user
// was told why, once a run (a refused security confirmation asks again next time).
bool systemPluginReady(GuiObjects& objects, const QString& classId);
// A statement for one of them (its run_cmd); false when it could not be made or
// did not handle the statement. Failures inside the plug-in are not reported.
bool runSystemPlugin(GuiObjects& objects, const QString& classId, const QString& verb, const QString& noun);

}  // namespace vks::gui
