// Opening the web engine module (the program carries its image and opens it
// when a script makes its first browser).
#pragma once
#include <QString>

namespace vks::gui {

struct WebModule;

// The module; null with *error (a sentence a user can read) when this build
// has no web engine or it cannot be opened.
const WebModule* webModule(QString* error);

}  // namespace vks::gui
