// The window front end, opened on first use: built into the program as a
// library image that is loaded only when a run uses windows.
#pragma once
#include <QString>

#include "gui/qt/qt_module.h"

namespace vks {

// The window front end's entry points; null (and *error set) when it cannot be loaded.
const gui::QtModule* guiModule(QString* error);

}  // namespace vks
