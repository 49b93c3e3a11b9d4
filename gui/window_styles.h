// Window settings shared by both toolkit backends.
#pragma once
#include <QString>

#include "gui/backend.h"

namespace vks::gui {

// Gives a new window the frame of its kind: style 0 plain, 1 fixed, 2
// borderless, 3 tool window, 4 fixed tool window, 5 full screen. Sets the
// style and the caption-button, system-menu and task-bar settings that the
// kind starts with, so that reading them tells the truth.
void applyWindowStyle(Backend& backend, ObjId window, int style);

// Takes an icon reference "FILE" or "FILE,NUMBER" ("，" also separates)
// apart. False when it names no file or the number is negative.
bool splitIconText(const QString& ref, QString* file, int* number);

}  // namespace vks::gui
